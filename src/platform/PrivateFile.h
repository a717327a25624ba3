#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QFile;
class QSaveFile;

// Files of the data and config folders hold the user's own things (tasks,
// notes, chats, who may drive the phone remote), so they are readable by the
// user alone from their first byte, whatever the umask, and a file left wider
// by an earlier run is tightened when it is next written.
namespace privateFile {

inline constexpr QFileDevice::Permissions fileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions folderMode = fileMode | QFileDevice::ExeOwner;

// Opens an atomic write and gives its new file `mode` before anything is
// written; the old file's mode goes with it on commit.
bool open(QSaveFile& file, QFileDevice::Permissions mode = fileMode);
// Opens a plain file for writing (`mode` among the open flags), created
// owner-only when missing and tightened when it is there.
bool open(QFile& file, QIODeviceBase::OpenMode mode);
// Replaces `path` atomically with `bytes`; false when it was not replaced.
bool writeAtomically(const QString& path, const QByteArray& bytes);
// Creates the folder with any missing parents; each folder it creates is
// owner-only, folders already there are left as they are.
bool makeFolder(const QString& path);
// Tightens an existing file to owner-only (a copy or a file another writer
// keeps); true when the file is owner-only afterwards.
bool tighten(const QString& path);
// Makes sure `path` exists owner-only, so a writer that keeps the mode it
// finds (as settings files do) writes it owner-only from the start.
bool prepare(const QString& path);

} // namespace privateFile
