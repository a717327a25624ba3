/*
 * Moves items into the home trash, and measures and empties that trash along with the user's trash
 * folders on mounted volumes. trashFolders builds the list that size and empty walk, always with
 * the home trash first, and reads the mount table afresh on each call. Moving is narrower: it
 * takes only items on the home trash's file system and returns false for others. Emptying works on
 * each folder's files and info subfolders as a pair, joined by item name.
 */
#include "platform/DiskUsage.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>

#include <mntent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

FreedesktopTrash::FreedesktopTrash(const QString& dataHome, unsigned uid, bool volumes, QString mounts)
    : home_(dataHome + QStringLiteral("/Trash")), uid_(uid), volumes_(volumes), mounts_(std::move(mounts)) {}

bool FreedesktopTrash::moveToTrash(const QString& path) {
    // QFile::moveToTrash falls back to folders relative to the working
    // directory when it cannot make the trash, and looks for another
    // volume's trash for a file elsewhere: so the home trash is made first,
    // and only what lies on its file system is handed over.
    for (const char* sub : {"/files", "/info"})
        if (!QDir().mkpath(home_ + QString::fromLatin1(sub)))
            return false;
    // mkpath leaves the mode to the umask, so the folder is narrowed to its owner here, on every
    // call.
    QFile::setPermissions(home_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    struct stat item, trash;
    // The item is examined with lstat, so a link is judged by where it lies and not by its target.
    // The trash uses stat, because a linked trash folder stores its files on the target's device.
    if (lstat(QFile::encodeName(path).constData(), &item) != 0 ||
        stat(QFile::encodeName(home_ + QStringLiteral("/files")).constData(), &trash) != 0 ||
        item.st_dev != trash.st_dev)
        return false;
    return QFile::moveToTrash(path);
}

QStringList FreedesktopTrash::trashFolders() const {
    QStringList out{home_};
    if (!volumes_)
        return out;
    // getmntent_r undoes the table's octal escapes (space, tab, newline,
    // backslash).
    FILE* table = setmntent(QFile::encodeName(mounts_).constData(), "r");
    if (!table)
        return out;
    const auto close = qScopeGuard([table] { endmntent(table); });
    // A mount point can appear in the table more than once; without this set its trash would be
    // counted twice.
    QSet<QString> seen{home_};
    const QString id = QString::number(uid_);
    mntent entry{};
    std::vector<char> buffer(8192);
    while (getmntent_r(table, &entry, buffer.data(), int(buffer.size()))) {
        // The root mount becomes an empty prefix, which gives "/.Trash" rather than "//.Trash".
        QString top = QFile::decodeName(entry.mnt_dir);
        if (top == u"/")
            top.clear();
        // $topdir/.Trash/$uid when .Trash is a real sticky folder, else $topdir/.Trash-$uid.
        const QString shared = top + QStringLiteral("/.Trash");
        struct stat st;
        // For uid 1000 and a volume at /mnt/usb these are /mnt/usb/.Trash/1000, if the shared
        // folder qualifies, then /mnt/usb/.Trash-1000.
        QStringList candidates;
        if (lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            (st.st_mode & S_ISVTX))
            candidates << shared + u'/' + id;
        candidates << top + QStringLiteral("/.Trash-") + id;
        for (const QString& c : candidates) {
            if (seen.contains(c))
                continue;
            // lstat makes a symbolic link fail the folder test, and the owner test keeps out a
            // folder that belongs to another user.
            if (lstat(QFile::encodeName(c).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
                st.st_uid == uid_) {
                out << c;
                seen.insert(c);
            }
        }
    }
    return out;
}

std::optional<qint64> FreedesktopTrash::size() {
    const QFileInfo home(home_);
    // An unreadable home trash has an unknown size, while one that does not exist yet counts as 0.
    if (home.exists() && !QDir(home_).isReadable())
        return std::nullopt;
    qint64 total = 0;
    for (const QString& folder : trashFolders())
        if (QFileInfo::exists(folder))
            total += allocatedSize(folder);
    return total;
}

Trash::Emptied FreedesktopTrash::empty() {
    Emptied result;
    const QDir homeFiles(home_ + QStringLiteral("/files"));
    // Describes the home trash alone: a missing files folder counts as listed, since there is
    // nothing in it to list.
    result.listed = !QFileInfo::exists(homeFiles.path()) || homeFiles.isReadable();
    for (const QString& folder : trashFolders()) {
        const QDir files(folder + QStringLiteral("/files"));
        const QDir info(folder + QStringLiteral("/info"));
        if (files.exists()) {
            // The System flag brings in broken links, FIFOs and sockets, which would otherwise be
            // left out of the listing.
            const QFileInfoList entries =
                files.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& entry : entries) {
                const QString path = entry.absoluteFilePath();
                // Measured before the removal, as afterwards there is nothing left to measure.
                const qint64 bytes = allocatedSize(path);
                bool gone;
                // isDir follows links, so without the second test a link to a folder would have
                // its target's contents deleted.
                if (entry.isDir() && !entry.isSymLink())
                    gone = QDir(path).removeRecursively();
                else
                    gone = QFile::remove(path);
                // An item that something else removed in the meantime counts as gone. Links are
                // excluded because exists follows them and reports false for a broken link that is
                // still there.
                if (!gone && !QFileInfo::exists(path) && !entry.isSymLink())
                    gone = true;
                // If a folder of 10 MiB keeps 4 MiB that would not go, 6 MiB is added to removed
                // and failed rises by one; its info file stays.
                if (gone) {
                    result.removed += bytes;
                    QFile::remove(info.filePath(entry.fileName() + QStringLiteral(".trashinfo")));
                } else {
                    // What is left of a folder that could not all go.
                    result.removed += bytes - allocatedSize(path);
                    result.failed += 1;
                }
            }
        }
        // Info files whose item is gone say nothing any more.
        if (info.exists())
            for (const QFileInfo& i :
                 info.entryInfoList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
                // The suffix is 10 characters long, so "a.txt.trashinfo" gives "a.txt".
                const QString name = i.fileName().chopped(10);
                if (!QFileInfo::exists(files.filePath(name)) && !QFileInfo(files.filePath(name)).isSymLink())
                    QFile::remove(i.absoluteFilePath());
            }
        if (result.failed == 0)
            QFile::remove(folder + QStringLiteral("/directorysizes"));
    }
    return result;
}

Trash& Trash::system() {
    static FreedesktopTrash trash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                  getuid());
    return trash;
}
