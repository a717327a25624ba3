#pragma once

#include "support/LocalHttpServer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The Bot API on 127.0.0.1 for one bot: it knows one token, queues updates
// and answers getUpdates from the offset asked for, records what was sent,
// and can be told to refuse, drop or delay.
class BotServer {
public:
    static constexpr const char* token = "123456:ABC-def_ghi";

    struct Sent {
        QString method; // "sendMessage", "sendPhoto"
        QString chatID;
        QString text;   // the text, or the photo's caption
        QByteArray photo;
        bool operator==(const Sent&) const = default;
    };

    BotServer() {
        server.listen();
        server.setHandler([this](const HttpRequest& r) { return answer(r); });
    }

    QUrl url() const { return server.url(); }

    // A chat message from `chatID` (positive: a person's own chat).
    QJsonObject message(qint64 chatID, const QString& text, const QString& name = QStringLiteral("Ann"),
                        qint64 date = 0) {
        QJsonObject chat{{"id", double(chatID)}, {"type", chatID > 0 ? "private" : "group"}};
        QJsonObject m{{"message_id", double(nextID)}, {"chat", chat}, {"from", QJsonObject{{"first_name", name}}},
                      {"text", text}};
        if (date)
            m.insert("date", double(date));
        return QJsonObject{{"update_id", double(nextID++)}, {"message", m}};
    }
    void queue(const QJsonObject& update) { updates.append(update); }
    void queueMessage(qint64 chatID, const QString& text, const QString& name = QStringLiteral("Ann"),
                      qint64 date = 0) {
        queue(message(chatID, text, name, date));
    }

    // How many requests of a method were made.
    int count(const QString& method) const {
        int n = 0;
        for (const HttpRequest& r : server.requests())
            if (r.path.endsWith(QByteArray("/" + method.toLatin1())))
                ++n;
        return n;
    }
    QList<HttpRequest> requestsOf(const QString& method) const {
        QList<HttpRequest> list;
        for (const HttpRequest& r : server.requests())
            if (r.path.endsWith(QByteArray("/" + method.toLatin1())))
                list.append(r);
        return list;
    }
    QStringList texts() const {
        QStringList list;
        for (const Sent& s : sent)
            list.append(s.text);
        return list;
    }

    static HttpResponse dropped() {
        HttpResponse r;
        r.drop = true;
        return r;
    }

    LocalHttpServer server;
    QJsonArray updates;
    QList<Sent> sent;
    qint64 nextID = 100;
    // A long poll with nothing to deliver is held this long.
    int holdMs = 50;
    // Answers put before the normal ones, per method, taken in turn.
    QHash<QString, QList<HttpResponse>> scripted;
    bool photoAccepted = true;
    bool messagesAccepted = true;
    std::optional<QByteArray> ipAnswer = QByteArray(
        R"({"ip":"203.0.113.7","city":"Lyon","region":"Auvergne-Rhône-Alpes","country_name":"France",)"
        R"("org":"AS3215 Orange","latitude":45.75,"longitude":4.85})");

private:
    HttpResponse answer(const HttpRequest& r) {
        if (r.path == "/json/")
            return ipAnswer ? HttpResponse::json(*ipAnswer) : dropped();
        const QByteArray prefix = QByteArray("/bot") + token + "/";
        const QString method = QString::fromLatin1(r.path.mid(r.path.lastIndexOf('/') + 1));
        if (auto it = scripted.find(method); it != scripted.end() && !it->isEmpty())
            return it->takeFirst();
        if (!r.path.startsWith(prefix))
            return HttpResponse::json(R"({"ok":false,"error_code":401,"description":"Unauthorized"})", 401);
        if (method == u"getMe")
            return HttpResponse::json(R"({"ok":true,"result":{"id":1,"is_bot":true,"username":"tallyo_test_bot"}})");
        if (method == u"deleteWebhook")
            return HttpResponse::json(R"({"ok":true,"result":true})");
        if (method == u"getUpdates") {
            const qint64 offset = r.query.queryItemValue("offset").toLongLong();
            QJsonArray result;
            QJsonArray kept;
            for (const QJsonValue& u : updates) {
                if (qint64(u.toObject().value("update_id").toDouble()) >= offset) {
                    result.append(u);
                    kept.append(u);
                }
            }
            updates = kept; // the API forgets what an offset confirmed
            HttpResponse response =
                HttpResponse::json(QJsonDocument(QJsonObject{{"ok", true}, {"result", result}}).toJson());
            if (result.isEmpty() && r.query.queryItemValue("timeout") != u"0")
                response.delayMs = holdMs;
            return response;
        }
        if (method == u"sendMessage") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            sent.append({method, body.value("chat_id").toString(), body.value("text").toString(), {}});
            return HttpResponse::json(messagesAccepted ? R"({"ok":true})" : R"({"ok":false,"description":"Bad"})");
        }
        if (method == u"sendPhoto") {
            sent.append(photoOf(r));
            return HttpResponse::json(photoAccepted ? R"({"ok":true})" : R"({"ok":false,"description":"Too big"})");
        }
        return HttpResponse::json(R"({"ok":false,"description":"Not Found"})", 404);
    }

    // The parts of a multipart body by name.
    static Sent photoOf(const HttpRequest& r) {
        Sent s{"sendPhoto", {}, {}, {}};
        const QByteArray type = r.header("content-type");
        const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
        for (const QByteArray& part : splitParts(r.body, boundary)) {
            const qsizetype headEnd = part.indexOf("\r\n\r\n");
            const QByteArray head = part.left(headEnd);
            const QByteArray value = part.mid(headEnd + 4);
            if (head.contains("name=\"chat_id\""))
                s.chatID = QString::fromUtf8(value);
            else if (head.contains("name=\"caption\""))
                s.text = QString::fromUtf8(value);
            else if (head.contains("name=\"photo\""))
                s.photo = value;
        }
        return s;
    }
    static QList<QByteArray> splitParts(const QByteArray& body, const QByteArray& boundary) {
        QList<QByteArray> parts;
        qsizetype at = body.indexOf(boundary);
        while (at >= 0) {
            const qsizetype start = at + boundary.size() + 2; // past CR LF
            const qsizetype next = body.indexOf(QByteArray("\r\n" + boundary), start);
            if (next < 0)
                break;
            parts.append(body.mid(start, next - start));
            at = next + 2;
        }
        return parts;
    }
};
