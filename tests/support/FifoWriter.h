#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

// A FIFO at `path` whose writer waits for a reader and then writes `bytes`.
// A reader that opens it blocking gets the bytes (so a reader that should
// have refused it is caught by what it read, not by hanging); one that never
// opens it leaves the writer waiting until the end, where we open it ourselves.
class FifoWriter {
public:
    FifoWriter(const QString& path, QByteArray bytes)
        : path_(QFile::encodeName(path)), releaseAt_(path_) {
        ok_ = ::mkfifo(path_.constData(), 0600) == 0;
        if (!ok_)
            return;
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            // A reader that let go at once makes the write fail, not end the program.
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
            const int fd = ::open(path_.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            [[maybe_unused]] const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
        });
    }
    ~FifoWriter() {
        if (!ok_)
            return;
        const int fd = ::open(releaseAt_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer_.join();
        if (fd >= 0)
            ::close(fd);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

    bool made() const { return ok_; }
    // The code under test moved the FIFO here (a file it kept aside unread).
    void movedTo(const QString& path) { releaseAt_ = QFile::encodeName(path); }

private:
    QByteArray path_;
    QByteArray releaseAt_;
    bool ok_ = false;
    std::thread writer_;
};
