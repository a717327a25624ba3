#pragma once

#include "platform/Dialogs.h"

class QWidget;

// Qt's file dialogs and message boxes, asked over the program's window after
// bringing it to the front.
class QtDialogs final : public Dialogs {
public:
    std::optional<QString> saveFile(const QString& suggestedName, const FileType& type) override;
    std::optional<QString> openFile(const FileType& type) override;
    bool confirm(const Confirmation& question) override;

    // The name filter for a file type: "JSON (*.json)".
    static QString nameFilter(const FileType& type);

private:
    // The window the question belongs to, raised and activated; may be none.
    static QWidget* activateProgram();
};
