#pragma once

#include <QString>

#include <memory>

class QMessageBox;

// A start that fails before any window shows: a program started from the
// menu or at login has no terminal to read the reason in, so it is shown in
// a window too.
namespace startFailure {

inline constexpr const char* title = "tallyo cannot start";

// Why the data folder holding the lock `lockPath` keeps the program from
// starting: which folder, and `error`, what the system said.
QString dataFolderText(const QString& lockPath, const QString& error);

// The window that says `text`, to be shown with exec() (the application
// exists; nothing else runs yet).
std::unique_ptr<QMessageBox> box(const QString& text);

} // namespace startFailure
