#pragma once

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class QLocalSocket;

#include <memory>
#include <vector>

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
        running,    // this is the running copy; call listen() once the application is made
        handedOver, // another copy runs and has the files now: exit
        failed,     // another copy holds the runtime folder's lock but does not answer
        refused,    // a copy started with another runtime folder holds the data file: out of
                    // reach, and this one must not run beside it
        unlockable, // the lock beside the data file cannot be taken (dataLockError() says
                    // why): running without it could put two copies on one file
    };

    // `runtimeFolder` must be private to the user (mode 0700); by default the
    // XDG runtime folder.
    explicit SingleInstance(const QString& dataFile, const QString& runtimeFolder = defaultRuntimeFolder(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the running copy or hands `files` over. `patienceMs` is how long
    // a later copy waits for a copy that is still starting, or that takes no
    // one's connection: behind others in a queue that moves it waits its
    // turn. Many files go in several messages. Needs no display, nor an
    // application object: a later copy hands over before it opens one.
    Role claim(const QList<QUrl>& files, int patienceMs = 5000);
    // The running copy takes what later copies send from now on; needs the
    // application object. Until then later copies wait for it.
    void listen();

    // Asks the running copy to do one action (a hot key's, by its command
    // name); never becomes the running copy.
    enum class Delivery {
        delivered,  // the running copy took it
        notRunning, // no copy runs with this data file
        noAnswer,   // a copy holds the data file but does not answer
    };
    Delivery sendAction(const QString& action, int patienceMs = 5000);
    // Hands files to the running copy; never becomes it (a start that cannot
    // run, as without a display, still hands over).
    Delivery sendFiles(const QList<QUrl>& files, int patienceMs = 5000);

    // The socket and lock paths of a data file (absolute, symbolic links resolved).
    QString socketPath() const { return base_ + QStringLiteral(".socket"); }
    QString lockPath() const { return base_ + QStringLiteral(".lock"); }
    // The lock beside the data file, and why it could not be taken.
    QString dataLockPath() const { return dataLock_.path; }
    QString dataLockError() const { return dataLock_.error; }

    static QString defaultRuntimeFolder();

    // Files named on a command line: paths taken relative to `workingFolder`,
    // and file:// addresses. Options (beginning with "-") and other addresses
    // are not files.
    static QList<QUrl> filesFromArguments(const QStringList& arguments, const QString& workingFolder);

    // Largest message accepted from another copy.
    static constexpr qint64 maxMessageBytes = 1 << 20;
    // Connections read at once; later ones wait in the socket's queue until
    // one ends, so a flood of them costs no memory. A message is whole at
    // once from a copy that means it: one that is not, `yieldMs` after it
    // was taken, gives its place to one that waits, and none stays open
    // longer than `messageMs`, or `quietMs` without sending. Neither a silent
    // sender nor one that trickles keeps a later copy waiting.
    static constexpr int maxConnections = 8;
    static constexpr int yieldMs = 50;
    static constexpr int quietMs = 500;
    static constexpr int messageMs = 2000;
    int openConnections() const { return int(connections_.size()); }

    // What a later copy sends: the body's length (4 bytes, big-endian), then
    // the body, {"files": [address, ...]}, with "action": name when it asks
    // for one.
    static QByteArray encodeMessage(const QList<QUrl>& files, const QString& action = {});
    // The files in as few messages as keep each within its bound, in order.
    static QList<QByteArray> encodeFileMessages(const QList<QUrl>& files);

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
    void take(QLocalSocket* socket);
    void read(QLocalSocket* socket);
    void drop(QLocalSocket* socket);
    bool makeRoom();
    void sweep();
    bool handOver(const QList<QByteArray>& messages, int patienceMs);
    bool handOver(const QByteArray& message, int patienceMs);
    bool answeredWithin(int ms) const;
    void showAnswering();
    Delivery deliver(const QList<QByteArray>& messages, int patienceMs);

    // An flock on a file beside the data file; released when the descriptor closes.
    struct DataLock {
        QString path;
        int fd = -1;
        QString error;
    };
    enum class DataLockState { held, heldElsewhere, unavailable };
    DataLockState lockDataFile();

    // One open connection and what it has sent so far.
    struct Connection {
        QLocalSocket* socket = nullptr;
        QByteArray received;
        QElapsedTimer heard; // since it last sent anything (or was taken)
        QElapsedTimer opened;
    };
    Connection* find(QLocalSocket* socket);

    QString base_;
    DataLock dataLock_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::vector<Connection> connections_;
    QTimer sweep_;
    QElapsedTimer shown_; // since the socket was last marked as answering
    bool closing_ = false;
};
