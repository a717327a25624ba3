#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// Reading freedesktop.org desktop entry files (.desktop).
namespace desktopFile {

// The keys of the [Desktop Entry] group, values as written (escapes kept);
// later duplicates win, as in most readers.
QHash<QString, QString> entryKeys(const QByteArray& bytes);

// Undoes the escapes of a string-typed value (\s \n \t \r \\); any other
// backslash pair is kept for the Exec quoting rules.
QString unescape(const QString& value);

} // namespace desktopFile
