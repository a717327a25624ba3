#pragma once

#include "disk/DiskTypes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>

#include <sys/stat.h>
#include <utime.h>

namespace diskTesting {

// Writes `bytes` bytes of `fill` at `path`, making its folders.
inline QString writeFile(const QString& path, qint64 bytes, char fill = 'x') {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const QByteArray block(65536, fill);
    qint64 left = bytes;
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, block.size());
        f.write(block.constData(), n);
        left -= n;
    }
    return path;
}

// Sets the access and modification times to `seconds` since 1970.
inline void setTimes(const QString& path, qint64 seconds) {
    struct utimbuf t {
        time_t(seconds), time_t(seconds)
    };
    utime(QFile::encodeName(path).constData(), &t);
}

inline qint64 allocated(const QString& path) {
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_blocks) * 512;
}

// Runs the event loop until `done` holds or five seconds pass.
inline bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline QStringList paths(const QList<DiskItem>& items) {
    QStringList out;
    for (const DiskItem& i : items)
        out << i.path;
    return out;
}

} // namespace diskTesting

#include <fcntl.h>
#include <unistd.h>

namespace diskTesting {

// A file of `bytes` allocated bytes without writing them (fast for big ones).
inline QString allocateFile(const QString& path, qint64 bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return {};
    const int rc = posix_fallocate(fd, 0, off_t(bytes));
    ::close(fd);
    return rc == 0 ? path : QString();
}

} // namespace diskTesting
