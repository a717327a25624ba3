#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Files a user or another program names (an invite handed to the running
// copy, a document chosen in a dialog) may be anything: a FIFO or a device
// would block the whole program in open() or read(), a huge file would fill
// its memory. These take only a regular file of at most `maxBytes`.
namespace namedFile {

// Opens `path` for reading without waiting on it; false (and `file` closed)
// when it is no regular file, is larger than `maxBytes`, or cannot be opened.
bool open(QFile& file, const QString& path, qint64 maxBytes);
// The whole file, or nothing on the same grounds. Read to its end, so a
// file of /proc or /sys (which reports 0 bytes or a page) comes whole.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

} // namespace namedFile
