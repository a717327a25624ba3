#include "apps/ProgramIdentity.h"

#include "platform/NamedFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

#include <sys/stat.h>

bool ProgramIdentity::isLauncher(const QString& executable) {
    static const QRegularExpression launchers(QStringLiteral(
        R"(^(sh|bash|dash|zsh|fish|ksh|csh|tcsh|env|flatpak|snap|xdg-open|gio|gjs|java|mono|wine(64)?|)"
        R"(node(js)?|electron\d*|python[\d.]*|perl[\d.]*|ruby[\d.]*|lua[\d.]*|php[\d.]*|tclsh[\d.]*|wish[\d.]*)$)"));
    return launchers.match(QFileInfo(executable).fileName()).hasMatch();
}

bool ProgramIdentity::runs(const ProcessImage& process, const QString& executable) {
    if (executable.isEmpty() || isLauncher(executable))
        return false;
    if (process.executable == executable)
        return true;
    struct stat st {};
    if (::stat(QFile::encodeName(executable).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A hard link, or the file a symbolic link leads to.
    if (quint64(st.st_dev) == process.device && quint64(st.st_ino) == process.inode)
        return true;
    // A copy under another name holds the same bytes.
    if (qint64(st.st_size) != process.size || process.contentPath.isEmpty())
        return false;
    const FileKey mine{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                       qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    const FileKey theirs{process.device, process.inode, process.size, process.modifiedNs};
    const std::optional<QByteArray> a = digest(mine, executable);
    if (!a)
        return false;
    const std::optional<QByteArray> b = digest(theirs, process.contentPath);
    return b && *a == *b;
}

std::optional<QByteArray> ProgramIdentity::digest(const FileKey& key, const QString& path) {
    if (const auto it = digests_.constFind(key); it != digests_.constEnd())
        return *it;
    // Hashed as it streams, so any size will do; only a FIFO or a device is refused.
    QFile file;
    if (!namedFile::open(file, path, std::numeric_limits<qint64>::max()))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    // A few programs are ever compared; an old version's digest is dropped
    // with the rest now and then.
    if (digests_.size() >= 64)
        digests_.clear();
    const QByteArray result = hash.result();
    digests_.insert(key, result);
    return result;
}
