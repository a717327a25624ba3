#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The reply that tells a later copy its files arrived.
constexpr char ackByte = 'k';

// The same data file reached by another path names the same copy.
QString resolvedPath(const QString& file) {
    const QFileInfo info(file);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// Only local files are taken; anything else in the message is dropped.
QList<QUrl> decodeFiles(const QJsonObject& message) {
    QList<QUrl> files;
    for (const QJsonValue& value : message.value(QStringLiteral("files")).toArray()) {
        // A JSON escape can spell half of a surrogate pair, which names no file.
        const QString text = value.toString();
        if (!text.isValidUtf16())
            continue;
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile())
            files.append(url);
    }
    return files;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFile, const QString& runtimeFolder, QObject* parent)
    : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(resolvedPath(dataFile).toUtf8(), QCryptographicHash::Sha256).toHex();
    base_ = QDir(runtimeFolder).filePath(QStringLiteral("tallyo-") + QString::fromLatin1(hash.left(16)));
    dataLock_.path = resolvedPath(dataFile) + QStringLiteral(".lock");
    // Runs only while connections are open.
    sweep_.setInterval(yieldMs);
    connect(&sweep_, &QTimer::timeout, this, &SingleInstance::sweep);
}

SingleInstance::~SingleInstance() {
    closing_ = true;
    // The open connections go with the server; none reports back here.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>())
        socket->disconnect(this);
    server_.close();
    if (lock_)
        lock_->unlock();
    if (dataLock_.fd >= 0)
        ::close(dataLock_.fd);
}

SingleInstance::DataLockState SingleInstance::lockDataFile() {
    const QString folder = QFileInfo(dataLock_.path).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Never through a link: a lock taken elsewhere would guard nothing here.
    const int fd = ::open(QFile::encodeName(dataLock_.path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        dataLock_.error = error == ELOOP ? QStringLiteral("it is a symbolic link")
                                         : QString::fromLocal8Bit(std::strerror(error));
        return DataLockState::unavailable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        dataLock_.error = QStringLiteral("it is not a plain file");
        return DataLockState::unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return DataLockState::heldElsewhere;
        dataLock_.error = QString::fromLocal8Bit(std::strerror(error));
        return DataLockState::unavailable;
    }
    dataLock_.fd = fd;
    return DataLockState::held;
}

QString SingleInstance::defaultRuntimeFolder() {
    // Qt makes sure the folder belongs to the user and is private to them.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QList<QUrl> SingleInstance::filesFromArguments(const QStringList& arguments, const QString& workingFolder) {
    QList<QUrl> files;
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(u'-'))
            continue;
        // Addresses: only local files are opened.
        if (argument.startsWith(QLatin1StringView("file:")) || argument.contains(QLatin1StringView("://"))) {
            const QUrl url(argument, QUrl::StrictMode);
            if (url.isValid() && url.isLocalFile())
                files.append(url);
            continue;
        }
        files.append(QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument))));
    }
    return files;
}

QByteArray SingleInstance::encodeMessage(const QList<QUrl>& files, const QString& action) {
    QJsonArray list;
    for (const QUrl& url : files)
        list.append(url.toString(QUrl::FullyEncoded));
    QJsonObject object{{QStringLiteral("files"), list}};
    if (!action.isEmpty())
        object.insert(QStringLiteral("action"), action);
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), message.data());
    return message + body;
}

QList<QByteArray> SingleInstance::encodeFileMessages(const QList<QUrl>& files) {
    // Half the bound, far from its edge: the addresses are ASCII (fully
    // encoded), so each takes its length and three bytes of JSON.
    constexpr qint64 budget = maxMessageBytes / 2;
    QList<QByteArray> messages;
    QList<QUrl> batch;
    qint64 size = 0;
    for (const QUrl& url : files) {
        const qint64 cost = url.toString(QUrl::FullyEncoded).size() + 3;
        if (!batch.isEmpty() && size + cost > budget) {
            messages.append(encodeMessage(batch));
            batch.clear();
            size = 0;
        }
        batch.append(url);
        size += cost;
    }
    if (!batch.isEmpty() || messages.isEmpty())
        messages.append(encodeMessage(batch));
    return messages;
}

SingleInstance::Reading SingleInstance::readMessage(const QByteArray& received) {
    if (received.size() < 4)
        return {};
    const qint64 length = qFromBigEndian<quint32>(received.constData());
    if (length > maxMessageBytes || received.size() > 4 + length)
        return {Reading::State::invalid, {}, {}};
    if (received.size() < 4 + length)
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(received.mid(4));
    const QJsonObject object = doc.object();
    const QString action = object.value(QStringLiteral("action")).toString();
    return {Reading::State::complete, decodeFiles(object), action.isValidUtf16() ? action : QString()};
}

SingleInstance::Role SingleInstance::claim(const QList<QUrl>& files, int patienceMs) {
    const QString folder = QFileInfo(lockPath()).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    lock_ = std::make_unique<QLockFile>(lockPath());
    // Only a dead holder makes the lock stale, never its age.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            lock_.reset();
            return handOver(encodeFileMessages(files), patienceMs) ? Role::handedOver : Role::failed;
        }
        // The runtime folder cannot hold a lock: the one beside the data file
        // still guards it.
        std::fprintf(stderr, "tallyo: cannot lock %s\n", qPrintable(lockPath()));
        lock_.reset();
    }
    // No copy runs with this runtime folder; one may run with another.
    const DataLockState state = lockDataFile();
    if (state == DataLockState::held)
        return Role::running;
    if (lock_)
        lock_->unlock();
    lock_.reset();
    return state == DataLockState::heldElsewhere ? Role::refused : Role::unlockable;
}

void SingleInstance::listen() {
    // A socket left by a copy that crashed.
    QLocalServer::removeServer(socketPath());
    // The socket is the user's alone from the moment it is bound, inside the
    // private runtime folder. (Qt's own option for that binds it in a
    // temporary folder of a random name and moves it: seeding the random
    // generator took most of a millisecond of every start.)
    const mode_t mask = ::umask(0077);
    const bool listening = server_.listen(socketPath());
    ::umask(mask);
    if (listening) {
        shown_.start();
        connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    else
        std::fprintf(stderr, "tallyo: cannot listen on %s\n", qPrintable(socketPath()));
}

SingleInstance::Delivery SingleInstance::sendAction(const QString& action, int patienceMs) {
    return deliver({encodeMessage({}, action)}, patienceMs);
}

SingleInstance::Delivery SingleInstance::sendFiles(const QList<QUrl>& files, int patienceMs) {
    return deliver(encodeFileMessages(files), patienceMs);
}

SingleInstance::Delivery SingleInstance::deliver(const QList<QByteArray>& messages, int patienceMs) {
    QLockFile probe(lockPath());
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        // Nobody holds the data file; the probe's lock goes with it.
        probe.unlock();
        return Delivery::notRunning;
    }
    if (probe.error() != QLockFile::LockFailedError && !QFileInfo::exists(socketPath()))
        return Delivery::notRunning;
    return handOver(messages, patienceMs) ? Delivery::delivered : Delivery::noAnswer;
}

bool SingleInstance::handOver(const QList<QByteArray>& messages, int patienceMs) {
    for (const QByteArray& message : messages) {
        if (!handOver(message, patienceMs))
            return false;
    }
    return true;
}

// The running copy marks its socket each time it takes a later copy's
// connection; one that waits its turn in a long queue knows from it that
// the queue still moves.
void SingleInstance::showAnswering() {
    if (shown_.isValid() && shown_.elapsed() < 100)
        return;
    ::utimensat(AT_FDCWD, QFile::encodeName(socketPath()).constData(), nullptr, 0);
    shown_.start();
}

bool SingleInstance::answeredWithin(int ms) const {
    struct stat info {};
    if (::stat(QFile::encodeName(socketPath()).constData(), &info) != 0)
        return false;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 ago = (qint64(now.tv_sec) - info.st_mtim.tv_sec) * 1000 +
                       (qint64(now.tv_nsec) - info.st_mtim.tv_nsec) / 1'000'000;
    return ago < ms;
}

bool SingleInstance::handOver(const QByteArray& message, int patienceMs) {
    // A later copy hands over before it makes its application (it may have
    // no display); the socket's waits still need an event dispatcher.
    static int coreArgc = 1;
    static char coreName[] = "tallyo";
    static char* coreArgv[] = {coreName, nullptr};
    std::unique_ptr<QCoreApplication> core;
    if (!QCoreApplication::instance())
        core = std::make_unique<QCoreApplication>(coreArgc, coreArgv);
    QElapsedTimer elapsed;
    elapsed.start();
    // Patience runs out only once the running copy has also taken no one's
    // connection for as long: a caller in a long queue waits its turn.
    const auto patient = [&] { return elapsed.elapsed() < patienceMs || answeredWithin(patienceMs); };
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(std::max(1, std::min(1000, patienceMs - int(elapsed.elapsed()))))) {
            socket.write(message);
            while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState && patient())
                socket.waitForBytesWritten(100);
            // The running copy answers once it has taken the files.
            while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState && patient())
                socket.waitForReadyRead(100);
            if (socket.bytesAvailable() >= 1)
                return socket.read(1) == QByteArray(1, ackByte);
            if (socket.state() == QLocalSocket::ConnectedState)
                return false;
            // Closed unread: the running copy made room for others; it took nothing.
        }
        // The running copy may not be listening yet, or its queue is full.
        QThread::msleep(50);
    } while (patient());
    return false;
}

SingleInstance::Connection* SingleInstance::find(QLocalSocket* socket) {
    const auto it = std::find_if(connections_.begin(), connections_.end(),
                                 [socket](const Connection& c) { return c.socket == socket; });
    return it == connections_.end() ? nullptr : &*it;
}

void SingleInstance::acceptConnections() {
    while (server_.hasPendingConnections()) {
        if (int(connections_.size()) >= maxConnections && !makeRoom())
            return; // the sweep tries again
        take(server_.nextPendingConnection());
    }
}

// The one taken longest ago, its message still not whole, gives its place
// to one that waits.
bool SingleInstance::makeRoom() {
    Connection* slowest = nullptr;
    for (Connection& c : connections_) {
        if (c.opened.elapsed() >= yieldMs && (!slowest || c.opened.elapsed() > slowest->opened.elapsed()))
            slowest = &c;
    }
    if (!slowest)
        return false;
    drop(slowest->socket);
    return true;
}

void SingleInstance::take(QLocalSocket* socket) {
    if (!socket)
        return;
    // Qt's own buffer stays small; a message is gathered below, up to its bound.
    socket->setReadBufferSize(64 * 1024);
    Connection connection;
    connection.socket = socket;
    connection.heard.start();
    connection.opened.start();
    connections_.push_back(std::move(connection));
    showAnswering();
    if (!sweep_.isActive())
        sweep_.start();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    // One that waited in the queue may have written, or gone, meanwhile.
    if (socket->bytesAvailable() > 0)
        read(socket);
    if (find(socket) && socket->state() == QLocalSocket::UnconnectedState)
        drop(socket);
}

void SingleInstance::read(QLocalSocket* socket) {
    Connection* connection = find(socket);
    if (!connection)
        return;
    const QByteArray bytes = socket->readAll();
    if (!bytes.isEmpty()) {
        connection->received.append(bytes);
        connection->heard.start();
    }
    const Reading reading = readMessage(connection->received);
    if (reading.state == Reading::State::invalid) {
        drop(socket);
        return;
    }
    if (reading.state == Reading::State::incomplete)
        return;
    // Taken: its place is free for the next.
    connections_.erase(connections_.begin() + (connection - connections_.data()));
    socket->disconnect(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->write(QByteArray(1, ackByte));
    socket->flush();
    socket->disconnectFromServer();
    if (socket->state() == QLocalSocket::UnconnectedState)
        socket->deleteLater();
    if (!closing_)
        QTimer::singleShot(0, this, &SingleInstance::acceptConnections);
    if (!reading.files.isEmpty() || reading.action.isEmpty())
        Q_EMIT filesOpened(reading.files);
    if (!reading.action.isEmpty())
        Q_EMIT actionRequested(reading.action);
}

void SingleInstance::drop(QLocalSocket* socket) {
    Connection* connection = find(socket);
    if (!connection)
        return;
    connections_.erase(connections_.begin() + (connection - connections_.data()));
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (!closing_)
        QTimer::singleShot(0, this, &SingleInstance::acceptConnections);
}

// Drops the connections that went quiet or took too long, and lets in those
// that waited for their places.
void SingleInstance::sweep() {
    std::vector<QLocalSocket*> ended;
    for (const Connection& c : connections_) {
        if (c.heard.elapsed() >= quietMs || c.opened.elapsed() >= messageMs)
            ended.push_back(c.socket);
    }
    for (QLocalSocket* socket : ended)
        drop(socket);
    acceptConnections();
    if (connections_.empty())
        sweep_.stop();
}
