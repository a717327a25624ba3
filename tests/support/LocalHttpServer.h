#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// One request as the server read it.
struct HttpRequest {
    QByteArray method;
    QByteArray path; // without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// One answer. `drop` closes the connection without answering; `delayMs`
// answers later (a slow server).
struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool drop = false;

    static HttpResponse json(const QByteArray& body, int status = 200) {
        return {status, {{"Content-Type", "application/json"}}, body};
    }
};

// An answer that stays open: the test writes its body piece by piece
// (chunked), then ends it or drops the connection.
class HttpStream : public QObject {
    Q_OBJECT
public:
    explicit HttpStream(QTcpSocket* socket, QObject* parent = nullptr);
    void begin(int status = 200, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    void write(const QByteArray& data);
    void end();  // the last chunk, the connection kept
    void drop(); // cut, as a broken connection
    bool isOpen() const;

Q_SIGNALS:
    void closed(); // by either side

private:
    QPointer<QTcpSocket> socket_;
};

// A small HTTP/1.1 server on 127.0.0.1 for tests that play a web service.
// Answers come from the handler, on the thread that owns the server (the
// test's), so the test must let its event loop run while the client waits.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Returns true when it takes the request as a stream (kept open).
    using StreamHandler = std::function<bool(const HttpRequest&, HttpStream*)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Listens on a free port of 127.0.0.1 (or `port`); false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:PORT" with `path` appended.
    QUrl url(const QString& path = {}) const;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    void setStreamHandler(StreamHandler handler) { streamHandler_ = std::move(handler); }

    // Every request answered or streamed so far, in arrival order.
    const QList<HttpRequest>& requests() const { return requests_; }
    // Closes every open connection (streams included), as a restart would.
    void dropAll();

Q_SIGNALS:
    void requestReceived(const HttpRequest& request);

private:
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);

    QTcpServer server_;
    Handler handler_;
    StreamHandler streamHandler_;
    QList<HttpRequest> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};
