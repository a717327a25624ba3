#include "remote/TelegramAPI.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QTimeZone>
#include <QUuid>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

std::optional<QJsonObject> objectOf(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// A JSON number that is a whole signed 64-bit value.
std::optional<qint64> integerOf(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9.0e18)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> stringOf(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"https" || url.scheme() == u"http");
}

// `url` with `path` after its own path, less any final "/".
QUrl joined(QUrl url, const QString& path) {
    QString own = url.path();
    while (own.endsWith(QLatin1Char('/')))
        own.chop(1);
    url.setPath(own + path);
    return url;
}

void later(std::function<void()> run) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(run));
}

} // namespace

std::optional<TelegramAPI::Update> TelegramAPI::Update::fromJson(const QJsonObject& json) {
    const auto id = integerOf(json.value(u"update_id"));
    const QJsonValue message = json.value(u"message");
    if (!id || !message.isObject())
        return std::nullopt;
    const QJsonObject m = message.toObject();
    const QJsonValue chatValue = m.value(u"chat");
    if (!chatValue.isObject())
        return std::nullopt;
    const QJsonObject chat = chatValue.toObject();
    const auto chatID = integerOf(chat.value(u"id"));
    if (!chatID)
        return std::nullopt;
    Update u;
    u.updateID = *id;
    u.chatID = *chatID;
    u.text = stringOf(m.value(u"text"));
    const QJsonObject from = m.value(u"from").toObject();
    // A blank name names nobody: the next one is taken.
    const auto nameOf = [](const QJsonValue& v) -> std::optional<QString> {
        std::optional<QString> name = stringOf(v);
        if (name && name->trimmed().isEmpty())
            name.reset();
        return name;
    };
    if (const auto name = nameOf(from.value(u"first_name")))
        u.senderName = *name;
    else if (const auto chatName = nameOf(chat.value(u"first_name")))
        u.senderName = *chatName;
    else if (const auto user = nameOf(from.value(u"username")))
        u.senderName = QLatin1Char('@') + *user;
    else
        u.senderName = QStringLiteral("Chat ") + QString::number(*chatID);
    if (const auto date = integerOf(m.value(u"date")))
        u.date = QDateTime::fromSecsSinceEpoch(*date, Qt::UTC);
    return u;
}

TelegramAPI::PollOutcome TelegramAPI::PollOutcome::fromBody(const QByteArray& body) {
    PollOutcome outcome;
    const auto json = objectOf(body);
    if (!json)
        return outcome;
    if (json->value(u"ok") != QJsonValue(true)) {
        outcome.kind = Kind::refused;
        outcome.description = stringOf(json->value(u"description")).value_or(QStringLiteral("Telegram error"));
        return outcome;
    }
    outcome.kind = Kind::updates;
    for (const QJsonValue& item : json->value(u"result").toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject object = item.toObject();
        if (const auto id = integerOf(object.value(u"update_id")))
            outcome.highestID = std::max(outcome.highestID.value_or(*id), *id);
        if (auto update = Update::fromJson(object))
            outcome.updates.append(std::move(*update));
    }
    return outcome;
}

TelegramAPI::Me TelegramAPI::Me::fromBody(const QByteArray& body) {
    Me me;
    const auto json = objectOf(body);
    if (!json)
        return me;
    if (json->value(u"ok") != QJsonValue(true)) {
        me.refused = true;
        return me;
    }
    if (const auto name = stringOf(json->value(u"result").toObject().value(u"username")))
        me.bot = QLatin1Char('@') + *name;
    return me;
}

std::optional<TelegramAPI::IPInfo> TelegramAPI::IPInfo::fromBody(const QByteArray& body) {
    const auto json = objectOf(body);
    if (!json)
        return std::nullopt;
    IPInfo info;
    QStringList place;
    for (const char* key : {"city", "region", "country_name"})
        if (const auto part = stringOf(json->value(QLatin1String(key))))
            place.append(*part);
    info.place = place.join(QStringLiteral(", "));
    info.ip = stringOf(json->value(u"ip")).value_or(QStringLiteral("unknown"));
    info.org = stringOf(json->value(u"org"));
    // A coordinate off the globe is no position, whatever the service says.
    const auto coordinate = [&json](QStringView key, double bound) -> std::optional<double> {
        const QJsonValue value = json->value(key);
        if (!value.isDouble() || !(std::fabs(value.toDouble()) <= bound))
            return std::nullopt;
        return value.toDouble();
    };
    info.lat = coordinate(u"latitude", 90);
    info.lon = coordinate(u"longitude", 180);
    return info;
}

TelegramAPI::Addresses TelegramAPI::Addresses::defaults() {
    return {QUrl(QStringLiteral("https://api.telegram.org")), QUrl(QStringLiteral("https://ipapi.co")),
            QStringLiteral("www.google.com")};
}

TelegramAPI::Addresses TelegramAPI::Addresses::from(const UserDefaults& defaults) {
    Addresses a = Addresses::defaults();
    const auto read = [&defaults](const char* key, QUrl& into) {
        const auto v = defaults.object(QString::fromLatin1(key));
        const QUrl url = v ? QUrl(v->toString()) : QUrl();
        if (isWebAddress(url))
            into = url;
    };
    read("remote.botAPIAddress", a.botAPI);
    read("remote.ipLookupAddress", a.ipLookup);
    if (const auto host = defaults.object(QStringLiteral("remote.mapHost"))) {
        const QString text = host->toString();
        if (!text.isEmpty() && QUrl(QStringLiteral("https://") + text + QStringLiteral("/maps")).host() == text)
            a.mapHost = text;
    }
    return a;
}

TelegramAPI::TelegramAPI(QNetworkAccessManager& network, Addresses addresses)
    : network_(network), addresses_(std::move(addresses)) {}

bool TelegramAPI::isValidToken(const QString& token) {
    // Anchored at both ends: "$" alone would let a final line break through.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+:[A-Za-z0-9_-]+")));
    return form.match(token).hasMatch();
}

QUrl TelegramAPI::base(const QString& token) const {
    if (!isValidToken(token) || !isWebAddress(addresses_.botAPI))
        return {};
    return joined(addresses_.botAPI, QStringLiteral("/bot") + token);
}

namespace {

QUrl methodURL(const QUrl& base, const char* method) {
    if (!base.isValid())
        return {};
    QUrl url = base;
    url.setPath(base.path() + QLatin1Char('/') + QLatin1String(method));
    return url;
}

QNetworkRequest requestFor(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return request;
}

} // namespace

QNetworkReply* TelegramAPI::send(QNetworkReply* reply, std::function<void(std::optional<QByteArray>)> done) {
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
        reply->deleteLater();
        // An HTTP error status still carries the API's JSON answer.
        const bool transport = reply->error() != QNetworkReply::NoError &&
                               reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull();
        if (transport || reply->error() == QNetworkReply::OperationCanceledError ||
            reply->error() == QNetworkReply::TimeoutError) {
            done(std::nullopt);
            return;
        }
        done(reply->readAll());
    });
    return reply;
}

bool TelegramAPI::okOf(const std::optional<QByteArray>& body) {
    if (!body)
        return false;
    const auto json = objectOf(*body);
    return json && json->value(u"ok").isBool() && json->value(u"ok").toBool();
}

QNetworkReply* TelegramAPI::getMe(const QString& token, std::function<void(Me)> done) {
    const QUrl url = methodURL(base(token), "getMe");
    if (!url.isValid()) {
        later([done] { done(Me{}); });
        return nullptr;
    }
    return send(network_.get(requestFor(url, requestTimeoutMs)), [done](std::optional<QByteArray> body) {
        done(body ? Me::fromBody(*body) : Me{});
    });
}

QNetworkReply* TelegramAPI::deleteWebhook(const QString& token, std::function<void(bool)> done) {
    const QUrl url = methodURL(base(token), "deleteWebhook");
    if (!url.isValid()) {
        later([done] { done(false); });
        return nullptr;
    }
    return send(network_.post(requestFor(url, requestTimeoutMs), QByteArray()),
                [done](std::optional<QByteArray> body) { done(okOf(body)); });
}

QNetworkReply* TelegramAPI::getUpdates(const QString& token, qint64 offset, qint64 timeout,
                                       std::function<void(PollOutcome)> done) {
    QUrl url = methodURL(base(token), "getUpdates");
    if (!url.isValid()) {
        later([done] { done(PollOutcome{}); });
        return nullptr;
    }
    // "allowed_updates" is the JSON array ["message"], written without spaces.
    url.setQuery(QStringLiteral("timeout=") + QString::number(timeout) + QStringLiteral("&offset=") +
                     QString::number(offset) + QStringLiteral("&allowed_updates=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("[\"message\"]"))),
                 QUrl::StrictMode);
    return send(network_.get(requestFor(url, int(timeout * 1000) + pollMarginMs)),
                [done](std::optional<QByteArray> body) { done(body ? PollOutcome::fromBody(*body) : PollOutcome{}); });
}

QNetworkReply* TelegramAPI::sendMessage(const QString& token, const QString& chatID, const QString& text,
                                        std::function<void(bool)> done) {
    const QUrl url = methodURL(base(token), "sendMessage");
    if (!url.isValid()) {
        later([done] { done(false); });
        return nullptr;
    }
    QNetworkRequest request = requestFor(url, requestTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("chat_id"), chatID}, {QStringLiteral("text"), text}})
            .toJson(QJsonDocument::Compact);
    return send(network_.post(request, body), [done](std::optional<QByteArray> answer) { done(okOf(answer)); });
}

QByteArray TelegramAPI::photoBody(const QByteArray& boundary, const QString& chatID, const QString& caption,
                                  const QByteArray& jpeg) {
    QByteArray body;
    const auto field = [&](const char* name, const QString& value) {
        body += "--" + boundary + "\r\n";
        body += QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    };
    field("chat_id", chatID);
    field("caption", caption);
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"photo\"; filename=\"snap.jpg\"\r\n";
    body += "Content-Type: image/jpeg\r\n\r\n";
    body += jpeg;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

QNetworkReply* TelegramAPI::sendPhoto(const QString& token, const QString& chatID, const QByteArray& jpeg,
                                      const QString& caption, std::function<void(bool)> done) {
    const QUrl url = methodURL(base(token), "sendPhoto");
    if (!url.isValid()) {
        later([done] { done(false); });
        return nullptr;
    }
    const QByteArray boundary = "JorvBoundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    QNetworkRequest request = requestFor(url, requestTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(QByteArray("multipart/form-data; boundary=") + boundary));
    return send(network_.post(request, photoBody(boundary, chatID, caption, jpeg)),
                [done](std::optional<QByteArray> answer) { done(okOf(answer)); });
}

QNetworkReply* TelegramAPI::ipInfo(std::function<void(std::optional<IPInfo>)> done) {
    if (!isWebAddress(addresses_.ipLookup)) {
        later([done] { done(std::nullopt); });
        return nullptr;
    }
    QNetworkRequest request = requestFor(joined(addresses_.ipLookup, QStringLiteral("/json/")), ipLookupTimeoutMs);
    request.setRawHeader("User-Agent", "tallyo/1.0");
    return send(network_.get(request),
                [done](std::optional<QByteArray> body) { done(body ? IPInfo::fromBody(*body) : std::nullopt); });
}

QString TelegramAPI::number(double value) {
    char buffer[64];
    const bool tiny = value != 0 && std::fabs(value) < 0.0001;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                tiny ? std::chars_format::scientific : std::chars_format::fixed);
    // A huge value has more digits than the buffer holds when written out.
    if (result.ec != std::errc())
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (result.ec != std::errc())
        return {};
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!tiny && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && std::isfinite(value))
        text += QStringLiteral(".0");
    return text;
}

QString TelegramAPI::mapLink(double lat, double lon) const {
    return QStringLiteral("https://") + addresses_.mapHost + QStringLiteral("/maps?q=") + number(lat) +
           QLatin1Char(',') + number(lon);
}
