/*
 * Creates files and folders that only their owner may use, and narrows files found wider. Both
 * open() overloads settle the mode before handing the file back for writing, and writeAtomically()
 * and prepare() build on them; prepare() also uses makeFolder() for the parents and tighten() for
 * a path already there. Failures come back as false.
 */
#include "platform/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace privateFile {

namespace {

const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                        QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

bool open(QSaveFile& file, QFileDevice::Permissions mode) {
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The new file was made with the umask's mode or the old file's; no byte
    // reaches it before it is the owner's alone.
    if (!file.setPermissions(mode)) {
        file.cancelWriting();
        return false;
    }
    return true;
}

bool open(QFile& file, QIODeviceBase::OpenMode mode) {
    if (!file.open(mode, fileMode))
        return false;
    // The mode passed to open() counts only for a file it creates; one already there keeps its own
    // and is narrowed here.
    if ((file.permissions() & others) && !file.setPermissions(fileMode)) {
        file.close();
        return false;
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!open(file))
        return false;
    // A short write leaves the old file untouched, because only commit() replaces it.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool makeFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Climbs to the nearest existing ancestor, collecting parents first: with only /a there,
    // /a/b/c gives {/a/b, /a/b/c}. The root is its own parent, which ends the climb.
    for (QString at = target; !QFileInfo(at).exists(); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    for (const QString& folder : std::as_const(missing)) {
        // Another writer may make one meanwhile; that one stays as it was made.
        if (!QDir().mkdir(folder, folderMode) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(target).isDir();
}

bool tighten(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const QFileDevice::Permissions now = info.permissions();
    if (!(now & others))
        return true;
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Owner bits already set are kept, so an executable file at 0755 becomes 0700, while one at
    // 0644 becomes 0600.
    return QFile::setPermissions(path, (now & owner) | (info.isDir() ? folderMode : fileMode));
}

bool prepare(const QString& path) {
    if (QFileInfo::exists(path))
        return tighten(path);
    if (!makeFolder(QFileInfo(path).path()))
        return false;
    // NewOnly creates the file empty and never truncates one that appeared since the check above.
    QFile file(path);
    return open(file, QIODevice::WriteOnly | QIODevice::NewOnly) || QFileInfo::exists(path);
}

} // namespace privateFile
