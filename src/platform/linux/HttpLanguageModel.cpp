#include "platform/linux/HttpLanguageModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// One request to the model server over a socket of its own. (Qt's HTTP
// client reads a reply on a thread of its own as fast as the server sends
// it, past its read buffer and past an abort, so no bound held there.) Read
// here, a reply is taken only as fast as it is looked at: past its bound,
// its deadline or a silence it is given up, and the rest is never read. No
// redirect is followed: the address is the user's, and a server there that
// redirects would have the transcript posted wherever it names.
class Exchange final : public QObject {
public:
    enum class Failure { none, unreachable, cutOff, tooLong, late };
    struct Result {
        Failure failure = Failure::none;
        int status = 0;
        QByteArray body;
    };
    struct Limits {
        qint64 bodyBytes = 0;
        int deadlineMs = 0; // the whole exchange
        int silenceMs = 0;  // between two reads
        bool headOnly = false; // done once the status is in
    };
    using Finished = std::function<void(const Result&)>;

    static void start(QObject* owner, const QUrl& url, const QByteArray& method, const QByteArray& body,
                      const Limits& limits, Finished finished) {
        new Exchange(owner, url, method, body, limits, std::move(finished));
    }

private:
    // A reply's head past this is no HTTP server's.
    static constexpr qsizetype maxHeadBytes = 64 * 1024;
    static constexpr qint64 bufferBytes = 64 * 1024;

    Exchange(QObject* owner, const QUrl& url, const QByteArray& method, const QByteArray& body,
             const Limits& limits, Finished finished)
        : QObject(owner), limits_(limits), finished_(std::move(finished)) {
        const bool secure = url.scheme() == QStringLiteral("https");
        socket_ = secure ? new QSslSocket(this) : new QTcpSocket(this);
        // Qt's buffer stays small, so the socket is read no faster than here.
        socket_->setReadBufferSize(bufferBytes);
        QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
        if (host.contains(':'))
            host = '[' + host + ']';
        const int port = url.port(secure ? 443 : 80);
        QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        request_ = method + ' ' + target + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(port) +
                   "\r\nAccept: application/json\r\nConnection: close\r\n";
        if (!body.isEmpty() || method == "POST")
            request_ += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\n";
        request_ += "\r\n" + body;

        connect(socket_, &QAbstractSocket::connected, this, [this] { socket_->write(request_); });
        connect(socket_, &QIODevice::readyRead, this, &Exchange::read);
        connect(socket_, &QAbstractSocket::disconnected, this, &Exchange::closed);
        connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                return closed();
            fail(connected_ ? Failure::cutOff : Failure::unreachable);
        });
        connect(socket_, &QAbstractSocket::connected, this, [this] { connected_ = true; });
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, [this] { fail(Failure::late); });
        deadline_.start(limits_.deadlineMs);
        silence_.setSingleShot(true);
        connect(&silence_, &QTimer::timeout, this,
                [this] { fail(result_.status == 0 && !connected_ ? Failure::unreachable : Failure::late); });
        silence_.start(limits_.silenceMs);
        // Answered later, never from within the call that asks.
        QTimer::singleShot(0, this, [this, secure, host = url.host(), port] {
            if (secure)
                static_cast<QSslSocket*>(socket_)->connectToHostEncrypted(host, quint16(port));
            else
                socket_->connectToHost(host, quint16(port));
        });
    }

    void read() {
        if (done_)
            return;
        silence_.start(limits_.silenceMs);
        pending_ += socket_->readAll();
        if (!headRead_) {
            const qsizetype end = pending_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (pending_.size() > maxHeadBytes)
                    fail(Failure::cutOff);
                return;
            }
            if (!readHead(pending_.left(end)))
                return fail(Failure::cutOff);
            pending_.remove(0, end + 4);
            headRead_ = true;
            if (limits_.headOnly)
                return finish();
            if (length_ > limits_.bodyBytes)
                return fail(Failure::tooLong);
        }
        readBody();
    }

    bool readHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        bool ok = false;
        result_.status = status.size() >= 2 && status[0].startsWith("HTTP/1.") ? status[1].toInt(&ok) : 0;
        if (!ok || result_.status < 100 || result_.status > 999) {
            result_.status = 0;
            return false;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                chunked_ = true;
            } else if (name == "content-length") {
                length_ = value.toLongLong(&ok);
                if (!ok || length_ < 0)
                    return false;
            }
        }
        if (chunked_)
            length_ = -1;
        return true;
    }

    void readBody() {
        if (!chunked_) {
            // Anything past the announced length is no part of the body.
            const QByteArray piece = length_ >= 0 ? pending_.left(length_ - result_.body.size()) : pending_;
            pending_.clear();
            if (!take(piece))
                return;
            if (length_ >= 0 && result_.body.size() >= length_) {
                result_.body.truncate(length_);
                finish();
            }
            return;
        }
        // Chunks: a size line in hex, its bytes and a line end; size 0 ends them.
        while (!done_) {
            if (chunkLeft_ > 0) {
                const QByteArray piece = pending_.left(qsizetype(std::min<qint64>(chunkLeft_, pending_.size())));
                if (!take(piece))
                    return;
                pending_.remove(0, piece.size());
                chunkLeft_ -= piece.size();
                if (chunkLeft_ > 0)
                    return;
                chunkLeft_ = -2; // its line end
            }
            const qsizetype end = pending_.indexOf("\r\n");
            if (end < 0) {
                if (pending_.size() > 1024)
                    fail(Failure::cutOff);
                return;
            }
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 2);
            if (chunkLeft_ == -2) {
                chunkLeft_ = 0;
                if (!line.isEmpty())
                    return fail(Failure::cutOff);
                continue;
            }
            if (lastChunk_) {
                if (line.isEmpty())
                    finish(); // after the trailers, if any
                continue;
            }
            bool ok = false;
            const qint64 size = line.split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return fail(Failure::cutOff);
            if (size > limits_.bodyBytes - result_.body.size())
                return fail(Failure::tooLong);
            if (size == 0)
                lastChunk_ = true;
            chunkLeft_ = size;
        }
    }

    bool take(const QByteArray& bytes) {
        if (result_.body.size() + bytes.size() > limits_.bodyBytes) {
            fail(Failure::tooLong);
            return false;
        }
        result_.body += bytes;
        return true;
    }

    void closed() {
        if (done_)
            return;
        if (socket_->bytesAvailable() > 0)
            read();
        if (done_)
            return;
        // Without a length, the end of the connection is the end of the body.
        if (headRead_ && !chunked_ && length_ < 0)
            return finish();
        fail(connected_ && (headRead_ || !pending_.isEmpty()) ? Failure::cutOff : Failure::unreachable);
    }

    void fail(Failure failure) {
        result_.failure = failure;
        finish();
    }

    void finish() {
        if (done_)
            return;
        done_ = true;
        deadline_.stop();
        silence_.stop();
        socket_->disconnect(this);
        socket_->abort();
        const Finished finished = std::move(finished_);
        const Result result = std::move(result_);
        deleteLater();
        finished(result);
    }

    Limits limits_;
    Finished finished_;
    QTcpSocket* socket_ = nullptr;
    QByteArray request_;
    QTimer deadline_;
    QTimer silence_;
    QByteArray pending_;
    Result result_;
    qint64 length_ = -1; // the announced length; -1 to the end or in chunks
    qint64 chunkLeft_ = 0;
    bool chunked_ = false;
    bool lastChunk_ = false;
    bool headRead_ = false;
    bool connected_ = false;
    bool done_ = false;
};

bool redirected(int status) {
    return status >= 300 && status < 400;
}

} // namespace

HttpLanguageModel::HttpLanguageModel(std::function<QUrl()> address, std::function<QString()> model,
                                     QObject* parent)
    : LanguageModel(parent), address_(std::move(address)), model_(std::move(model)) {}

QUrl HttpLanguageModel::endpoint(const QString& path) const {
    QUrl url = address_();
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

void HttpLanguageModel::checkAvailability(std::function<void(Availability)> done) {
    // Only the status counts: the body, of whatever size, is never read.
    Exchange::Limits limits;
    limits.deadlineMs = availabilityDeadlineMs;
    limits.silenceMs = 3000;
    limits.headOnly = true;
    Exchange::start(this, endpoint(QStringLiteral("/v1/models")), "GET", {}, limits,
                    [done = std::move(done)](const Exchange::Result& result) {
                        if (result.failure == Exchange::Failure::none && result.status >= 200 &&
                            result.status < 300) {
                            done(Availability::available);
                        } else if (result.status == 503) {
                            done(Availability::notReady); // the server is still loading its model
                        } else if (result.failure == Exchange::Failure::unreachable) {
                            done(Availability::notEnabled); // nothing answers at the address
                        } else {
                            done(Availability::unavailable);
                        }
                    });
}

void HttpLanguageModel::respond(const QString& instructions, const QString& prompt,
                                const std::optional<QJsonObject>& schema, Done done) {
    QJsonArray messages{QJsonObject{{"role", "system"}, {"content", instructions}}};
    QJsonObject body{{"stream", false}};
    if (const QString model = model_(); !model.isEmpty())
        body.insert("model", model);
    if (schema) {
        // The schema goes into the conversation too, as the model is asked to
        // follow it, and into the response format that enforces it.
        messages.append(QJsonObject{
            {"role", "system"},
            {"content", QString(QStringLiteral("Answer with one JSON object of this schema:\n") +
                                QString::fromUtf8(QJsonDocument(*schema).toJson(QJsonDocument::Compact)))}});
        body.insert("response_format",
                    QJsonObject{{"type", "json_schema"},
                                {"json_schema",
                                 QJsonObject{{"name", "answer"}, {"strict", true}, {"schema", *schema}}}});
    }
    messages.append(QJsonObject{{"role", "user"}, {"content", prompt}});
    body.insert("messages", messages);
    const bool structured = schema.has_value();
    // A reply is read whole before it is parsed: one that announces or grows
    // past any answer's size is cut off where it is read rather than held.
    Exchange::Limits limits;
    limits.bodyBytes = maxReplyBytes;
    limits.deadlineMs = answerDeadlineMs_;
    limits.silenceMs = 300000; // a model may think long before it answers
    Exchange::start(
        this, endpoint(QStringLiteral("/v1/chat/completions")), "POST",
        QJsonDocument(body).toJson(QJsonDocument::Compact), limits,
        [structured, done = std::move(done)](const Exchange::Result& result) {
            Answer answer;
            switch (result.failure) {
            case Exchange::Failure::tooLong:
                answer.error = QStringLiteral("The local model server's answer was too long");
                return done(answer);
            case Exchange::Failure::late:
                answer.error = QStringLiteral("The local model server took too long to answer");
                return done(answer);
            case Exchange::Failure::unreachable:
            case Exchange::Failure::cutOff:
                answer.error = QStringLiteral("The local model server isn't answering");
                return done(answer);
            case Exchange::Failure::none:
                break;
            }
            if (redirected(result.status)) {
                answer.error =
                    QStringLiteral("The local model server sent it to another address, which isn't followed");
                return done(answer);
            }
            if (result.status < 200 || result.status >= 300) {
                answer.error = QString(QStringLiteral("The local model server answered ") +
                                       QString::number(result.status));
                return done(answer);
            }
            done(readAnswer(result.body, structured));
        });
}

LanguageModel::Answer HttpLanguageModel::readAnswer(const QByteArray& bytes, bool structured) {
    Answer answer;
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QJsonArray choices = object.value("choices").toArray();
    const QJsonValue content =
        choices.isEmpty() ? QJsonValue()
                          : choices.first().toObject().value("message").toObject().value("content");
    if (!content.isString()) {
        answer.error = QStringLiteral("The model's answer could not be read");
        return answer;
    }
    answer.text = content.toString();
    if (structured) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer.text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            answer.error = QStringLiteral("The model's answer could not be read");
            return answer;
        }
        answer.object = document.object();
    }
    answer.ok = true;
    return answer;
}

std::unique_ptr<LanguageModel> LanguageModel::overHttp(std::function<QUrl()> address,
                                                       std::function<QString()> model) {
    return std::make_unique<HttpLanguageModel>(std::move(address), std::move(model));
}
