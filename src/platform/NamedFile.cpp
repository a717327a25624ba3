#include "platform/NamedFile.h"

#include <QFile>

#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace namedFile {

bool open(QFile& file, const QString& path, qint64 maxBytes) {
    // Non-blocking, so a FIFO with no writer opens at once and is refused
    // below rather than holding the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> read(const QString& path, qint64 maxBytes) {
    QFile file;
    if (!open(file, path, maxBytes))
        return std::nullopt;
    // Read to the end rather than to the size the file reports: a file of
    // /proc says 0 and one of /sys a page, whatever they hold. The file may
    // also grow after the check; never read past the bound.
    const qint64 limit = maxBytes < std::numeric_limits<qint64>::max() ? maxBytes + 1 : maxBytes;
    qint64 chunk = std::min(std::max<qint64>(file.size() + 1, 4096), limit);
    QByteArray bytes;
    for (;;) {
        const qint64 have = bytes.size();
        const qint64 want = std::min(chunk, limit - have);
        if (want <= 0)
            break;
        bytes.resize(qsizetype(have + want));
        const qint64 got = file.read(bytes.data() + have, want);
        if (got < 0)
            return std::nullopt;
        bytes.resize(qsizetype(have + got));
        if (got == 0)
            break;
        // A short read is mostly the end: look for it with a page, not more.
        chunk = got < want ? 4096 : std::min<qint64>(chunk * 2, qint64(64) << 20);
    }
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

} // namespace namedFile
