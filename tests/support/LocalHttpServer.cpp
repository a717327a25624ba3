/*
 * Serves HTTP on the loopback address for tests. Bytes from each socket collect in pending_ until
 * read() can cut out a whole request, which is recorded, announced by requestReceived() and passed
 * to answer(). There the stream handler has first refusal, then the plain handler supplies a
 * response. An HttpStream sends its body in chunks, with begin() first, then write() as often as
 * needed, then end(). Closing a socket removes its buffer, which read() relies on to notice that
 * the connection has gone.
 */
#include "support/LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Ends after the last header without the blank line, so callers can add their own length or
// encoding header and must then close the head themselves.
QByteArray head(int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out;
}

} // namespace

HttpStream::HttpStream(QTcpSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
    connect(socket, &QTcpSocket::disconnected, this, &HttpStream::closed);
}

bool HttpStream::isOpen() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void HttpStream::begin(int status, const QList<QPair<QByteArray, QByteArray>>& headers) {
    if (!isOpen())
        return;
    // The body is chunked because its length is not known yet, so `headers` should not carry a
    // Content-Length.
    socket_->write(head(status, headers) + "Transfer-Encoding: chunked\r\n\r\n");
    socket_->flush();
}

void HttpStream::write(const QByteArray& data) {
    // Empty data is skipped because a chunk of size zero would end the body.
    if (!isOpen() || data.isEmpty())
        return;
    // The chunk size is in hexadecimal: 26 bytes go out as "1a", the data, and a line end after
    // each.
    socket_->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    socket_->flush();
}

void HttpStream::end() {
    if (!isOpen())
        return;
    // The zero chunk ends the body but leaves the connection open for another request.
    socket_->write("0\r\n\r\n");
    socket_->flush();
}

void HttpStream::drop() {
    if (socket_)
        socket_->abort();
}

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent) {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // Makes the socket a child of the server, which is how dropAll() finds it.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LocalHttpServer::~LocalHttpServer() {
    // Done here while pending_ still exists, since each abort runs the disconnected slot that
    // removes a buffer.
    dropAll();
}

// With port 0 the system picks a free port, which port() and url() then report.
bool LocalHttpServer::listen(quint16 port) {
    return server_.listen(QHostAddress::LocalHost, port);
}

quint16 LocalHttpServer::port() const {
    return server_.serverPort();
}

QUrl LocalHttpServer::url(const QString& path) const {
    // The path goes in last, so a percent sequence in it such as "%20" is not taken for a
    // placeholder. It must begin with a slash.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LocalHttpServer::dropAll() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>())
        socket->abort();
}

void LocalHttpServer::read(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    // Several requests may wait on one kept-alive connection.
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // The head is not complete yet; the bytes stay in pending_ and the next readyRead adds to
        // them.
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 2) {
            socket->abort();
            return;
        }
        HttpRequest request;
        request.method = first[0];
        const QByteArray target = first[1];
        const qsizetype mark = target.indexOf('?');
        // For "GET /a?b=1 HTTP/1.1" the path becomes "/a" and the query "b=1".
        request.path = mark < 0 ? target : target.left(mark);
        if (mark >= 0)
            request.query = QUrlQuery(QString::fromUtf8(target.mid(mark + 1)));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Names are stored in lower case, so lookups such as "content-length" match whatever
            // case the client used. Lines without a name before the colon are skipped.
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.header("content-length").toLongLong();
        // Waits for the whole body: with the head ending at 50 and a length of 10, 64 bytes are
        // needed, the 4 being the blank line's. Until then nothing is removed, and the head is
        // parsed again on the next call.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // Removed before the request is announced or answered, so the buffer then starts at the
        // next request.
        buffer.remove(0, end + 4 + length);
        requests_.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request);
        // A slot or handler may have closed the connection, which removes the entry that `buffer`
        // refers to; going round again would use a dangling reference.
        if (!pending_.contains(socket))
            return;
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const HttpRequest& request) {
    if (streamHandler_) {
        // The socket is the stream's parent, so a stream the handler accepts lives no longer than
        // its connection. When the handler returns false the stream is deleted, so it must not
        // keep the pointer.
        auto* stream = new HttpStream(socket, socket);
        if (streamHandler_(request, stream))
            return;
        delete stream;
    }
    const HttpResponse response = handler_ ? handler_(request) : HttpResponse{404, {}, {}};
    const QPointer<QTcpSocket> guard(socket);
    const auto send = [guard, response] {
        if (!guard)
            return;
        // Closes the connection without sending a byte, after the delay if one is set.
        if (response.drop) {
            guard->abort();
            return;
        }
        QList<QPair<QByteArray, QByteArray>> headers = response.headers;
        headers.append({"Content-Length", QByteArray::number(response.body.size())});
        guard->write(head(response.status, headers) + "\r\n" + response.body);
        guard->flush();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, send);
    else
        send();
}
