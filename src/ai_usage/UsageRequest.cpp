#include "ai_usage/UsageRequest.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThreadStorage>
#include <QTimeZone>
#include <QTimer>

#include <cmath>

QByteArray HttpAnswer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

namespace {

QNetworkAccessManager& threadManager() {
    // One per worker thread: a manager serves the thread it lives on.
    static QThreadStorage<QNetworkAccessManager*> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return *managers.localData();
}

} // namespace

HttpAnswer sendBlocking(QNetworkRequest request, const QByteArray& method, const QByteArray& body,
                        int timeoutMs, const CancelFlag& cancel) {
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = threadManager().sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit.start(timeoutMs);
    QTimer watch;
    if (cancel) {
        QObject::connect(&watch, &QTimer::timeout, reply, [&] {
            if (cancel->load())
                reply->abort();
        });
        watch.start(100);
    }
    if (!reply->isFinished())
        loop.exec();
    HttpAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    answer.headers = reply->rawHeaderPairs();
    answer.body = reply->readAll();
    // An HTTP error status is an answer, not a transport failure.
    if (answer.status == 0 && reply->error() != QNetworkReply::NoError)
        answer.transportError = reply->errorString();
    reply->deleteLater();
    return answer;
}

namespace AIUsageRequest {

FetchResult fetchJSON(const QNetworkRequest& request, const CancelFlag& cancel) {
    const HttpAnswer answer = sendBlocking(request, "GET", {}, fetchTimeoutMs, cancel);
    if (answer.transportError)
        return TransportError{*answer.transportError};
    const int status = answer.status;
    if (status == 401 || status == 403)
        return UsageError{UsageError::Kind::signedOut, std::nullopt, {}};
    if (status == 429)
        return UsageError{
            UsageError::Kind::rateLimited, decimal(QString::fromUtf8(answer.header("Retry-After"))), {}};
    if (status >= 200 && status <= 299) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &error);
        if (error.error != QJsonParseError::NoError)
            return TransportError{error.errorString()};
        if (!doc.isObject())
            return UsageError{UsageError::Kind::message, std::nullopt, QStringLiteral("Unexpected reply")};
        return doc.object();
    }
    return UsageError{UsageError::Kind::message, std::nullopt,
                      QStringLiteral("Couldn't reach the server (") + QString::number(status) + u')'};
}

std::optional<double> decimal(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> number(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    if (value.isString())
        return decimal(value.toString());
    return std::nullopt;
}

std::optional<QDateTime> isoDateTime(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return d.toUTC();
}

std::optional<QDateTime> date(const QJsonValue& value) {
    // The saved accounts keep dates as four-digit-year texts; a later one
    // would make that whole file unreadable, and no service means it.
    const auto written = [](const QDateTime& d) -> std::optional<QDateTime> {
        if (!d.isValid() || d.date().year() > 9999)
            return std::nullopt;
        return d;
    };
    if (value.isString()) {
        const std::optional<QDateTime> d = isoDateTime(value.toString());
        return d ? written(*d) : std::nullopt;
    }
    const auto n = number(value);
    if (!n || *n <= 1e9)
        return std::nullopt;
    const double seconds = *n > 1e12 ? *n / 1000 : *n;
    if (seconds >= 253402300800.0) // 10000-01-01
        return std::nullopt;
    return written(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC));
}

} // namespace AIUsageRequest
