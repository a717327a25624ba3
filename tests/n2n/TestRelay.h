#pragma once

#include "support/LocalHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <functional>

// A relay on 127.0.0.1 speaking the publish-and-subscribe protocol the
// messaging service uses: POST /<topic> stores a body and streams it to every
// subscriber of that topic; GET /<a,b>/json?since=… replays the stored
// messages from the cursor on, then stays open. Event times come from a
// counter the test can move. Header-only, so the program's black-box test
// can host it too.
class TestRelay {
public:
    struct Stored {
        qint64 time;
        QString topic;
        QString message;
    };

    TestRelay() {
        server.setHandler([this](const HttpRequest& request) { return handle(request); });
        server.setStreamHandler([this](const HttpRequest& request, HttpStream* stream) {
            return subscribe(request, stream);
        });
    }

    bool listen(quint16 port = 0) { return server.listen(port); }
    QUrl url() const { return server.url(); }

    // Answers for the next POSTs (200 once the list is empty); a predicate
    // on the body can refuse chosen ones instead.
    QList<int> postStatuses;
    std::function<bool(const QString& topic, const QString& body)> refuse;
    // Status codes for the next subscriptions (200 once the list is empty).
    QList<int> subscribeStatuses;

    qint64 clock = 1772442000;
    QList<Stored> history;
    QList<QStringList> subscriptions; // the topic lists, in order
    QStringList sinces;               // the "since" of each subscription
    int posts = 0;

    QList<Stored> messagesFor(const QString& topic) const {
        QList<Stored> out;
        for (const Stored& s : history) {
            if (s.topic == topic)
                out << s;
        }
        return out;
    }

    // Sends a raw line to every open subscription (other event kinds, junk).
    void broadcastLine(const QByteArray& line) {
        for (const Open& open : std::as_const(open_)) {
            if (open.stream)
                open.stream->write(line + '\n');
        }
    }
    void dropStreams() {
        for (const Open& open : std::as_const(open_)) {
            if (open.stream)
                open.stream->drop();
        }
        open_.clear();
    }
    int openStreams() const {
        int count = 0;
        for (const Open& open : open_)
            count += open.stream && open.stream->isOpen() ? 1 : 0;
        return count;
    }

    LocalHttpServer server;

private:
    struct Open {
        QPointer<HttpStream> stream;
        QStringList topics;
    };

    static QByteArray eventLine(const Stored& s) {
        return QJsonDocument(QJsonObject{{"id", QString::number(s.time)},
                                         {"time", double(s.time)},
                                         {"event", "message"},
                                         {"topic", s.topic},
                                         {"message", s.message}})
                   .toJson(QJsonDocument::Compact) +
               '\n';
    }

    HttpResponse handle(const HttpRequest& request) {
        if (request.method != "POST")
            return {404, {}, "not found"};
        ++posts;
        const QString topic = QString::fromUtf8(request.path.mid(1));
        const QString body = QString::fromUtf8(request.body);
        int status = postStatuses.isEmpty() ? 200 : postStatuses.takeFirst();
        if (refuse && refuse(topic, body))
            status = 413;
        if (status != 200)
            return {status, {}, "{}"};
        const Stored stored{++clock, topic, body};
        history << stored;
        for (const Open& open : std::as_const(open_)) {
            if (open.stream && open.topics.contains(topic))
                open.stream->write(eventLine(stored));
        }
        return HttpResponse::json("{}");
    }

    bool subscribe(const HttpRequest& request, HttpStream* stream) {
        if (request.method != "GET" || !request.path.endsWith("/json"))
            return false;
        const QString path = QString::fromUtf8(request.path);
        const QStringList topics = path.mid(1, path.size() - 6).split(QLatin1Char(','));
        subscriptions << topics;
        const QString since = request.query.queryItemValue(QStringLiteral("since"));
        sinces << since;
        const int status = subscribeStatuses.isEmpty() ? 200 : subscribeStatuses.takeFirst();
        if (status != 200) {
            stream->begin(status);
            stream->end();
            return true;
        }
        stream->begin(200, {{"Content-Type", "application/x-ndjson"}});
        stream->write(QJsonDocument(QJsonObject{{"time", double(clock)}, {"event", "open"}})
                          .toJson(QJsonDocument::Compact) +
                      '\n');
        bool ok = false;
        const qint64 from = since.toLongLong(&ok);
        for (const Stored& s : std::as_const(history)) {
            if (topics.contains(s.topic) && (!ok || s.time >= from))
                stream->write(eventLine(s));
        }
        open_ << Open{stream, topics};
        return true;
    }

    QList<Open> open_;
};
