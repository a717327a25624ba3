#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The program as an installed package: its identifier and the information
// file installed beside it.
namespace Bundle {

// "app.tallyo.mac": the name of the program's own defaults domain.
QString identifier();

// The information file of an installed program: "tallyo-info.json" in the
// program's folder, else "../share/tallyo/info.json" from it. Nothing when
// neither exists or the file is not a JSON object (the program then runs from
// a build tree, not an installation).
std::optional<QJsonObject> info();
// The same, looked up from a given program folder.
std::optional<QJsonObject> infoFromFolder(const QString& programFolder);
// The contents of an information file: nothing unless they are a JSON object.
std::optional<QJsonObject> parseInfo(const QByteArray& contents);
// The version this program was built as ("0.1"), installed or not.
QString buildVersion();

// The folder of the files the program reads at run time (Backdrop's
// recordings, the information file): "../share/tallyo" from the program's
// folder in an installation, else the program's folder itself (a build
// folder, where they are made beside the program).
QString resourceFolder();
QString resourceFolderFrom(const QString& programFolder);

} // namespace Bundle
