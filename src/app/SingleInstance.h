#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// One running copy per data file, so two copies never write one file. The
// running copy holds a lock and listens on a local socket named after the data
// file in the user's runtime folder; a later start with the same data file
// hands its opened files to it and exits. It also holds a lock beside the data
// file itself, so a copy started with another runtime folder (another login,
// sudo -u, a cron job) cannot reach it but does not run beside it either.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        running,    // this is the running copy; files handed over arrive by filesOpened
        handedOver, // another copy runs and has the files now: exit
        failed,     // another copy holds the data file but does not answer (or runs
                    // with another runtime folder, out of reach)
    };

    // `runtimeFolder` must be private to the user (mode 0700); by default the
    // XDG runtime folder.
    explicit SingleInstance(const QString& dataFile, const QString& runtimeFolder = defaultRuntimeFolder(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy or hands `files` over. `patienceMs` is how long
    // a later copy waits for a copy that is still starting.
    Role claim(const QList<QUrl>& files, int patienceMs = 5000);

    // Asks the running copy to do one action (a hot key's, by its command
    // name); never becomes the running copy.
    enum class Delivery {
        delivered,  // the running copy took it
        notRunning, // no copy runs with this data file
        noAnswer,   // a copy holds the data file but does not answer
    };
    Delivery sendAction(const QString& action, int patienceMs = 5000);

    // The socket and lock paths of a data file (absolute, symbolic links resolved).
    QString socketPath() const { return base_ + QStringLiteral(".socket"); }
    QString lockPath() const { return base_ + QStringLiteral(".lock"); }
    // The lock beside the data file.
    QString dataLockPath() const { return dataLock_.path; }

    static QString defaultRuntimeFolder();

    // Files named on a command line: paths taken relative to `workingFolder`,
    // and file:// addresses. Options (beginning with "-") and other addresses
    // are not files.
    static QList<QUrl> filesFromArguments(const QStringList& arguments, const QString& workingFolder);

    // Largest message accepted from another copy.
    static constexpr qint64 maxMessageBytes = 1 << 20;
    // Connections read at once; later ones wait in the socket's queue until
    // one ends, so a flood of them costs no memory.
    static constexpr int maxConnections = 8;
    int openConnections() const { return connections_; }

    // What a later copy sends: the body's length (4 bytes, big-endian), then
    // the body, {"files": [address, ...]}, with "action": name when it asks
    // for one.
    static QByteArray encodeMessage(const QList<QUrl>& files, const QString& action = {});

    // What the bytes received so far on one connection amount to.
    struct Reading {
        enum class State {
            incomplete, // wait for more
            complete,   // exactly one message
            invalid,    // too long, or more than one message: drop the connection
        };
        State state = State::incomplete;
        QList<QUrl> files; // complete: the local files it names, in order
        QString action;    // complete: the action asked for, or empty
    };
    static Reading readMessage(const QByteArray& received);

Q_SIGNALS:
    // Files another copy was started with, in its order.
    void filesOpened(const QList<QUrl>& files);
    // An action another copy asked for (its name as sent; not checked here).
    void actionRequested(const QString& action);

private:
    void acceptConnections();
    bool handOver(const QByteArray& message, int patienceMs);

    // An flock on a file beside the data file; released when the descriptor closes.
    struct DataLock {
        QString path;
        int fd = -1;
    };
    enum class DataLockState { held, heldElsewhere, unavailable };
    DataLockState lockDataFile();

    QString base_;
    DataLock dataLock_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    int connections_ = 0;
    bool closing_ = false;
};
