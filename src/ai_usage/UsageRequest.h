#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

class QDateTime;

// The usage services' own failure of a request.
struct UsageError {
    enum class Kind { rateLimited, message, signedOut };
    Kind kind = Kind::message;
    std::optional<double> retryAfter; // rateLimited
    QString text;                     // message
    bool operator==(const UsageError&) const = default;
};

// A failure below HTTP: the network, a time-out, a body that is not JSON. The
// text is the system's description.
struct TransportError {
    QString description;
};

using FetchResult = std::variant<QJsonObject, UsageError, TransportError>;

// One answer as it came (the Messages probe reads it itself).
struct HttpAnswer {
    int status = 0; // 0: no HTTP answer
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::optional<QString> transportError;
    QByteArray header(const QByteArray& name) const;
};

// Set when the requests under way should end now (the program quits).
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// Sends the request and waits for the whole answer on the calling thread,
// which must not be the main thread (it spins an event loop of its own).
// Bounded by `timeoutMs`, and ended early once `cancel` is set. The
// request's headers are never logged.
HttpAnswer sendBlocking(QNetworkRequest request, const QByteArray& method, const QByteArray& body,
                        int timeoutMs, const CancelFlag& cancel = {});

namespace AIUsageRequest {

inline constexpr int fetchTimeoutMs = 15'000;

// GET with a 15 s limit, whatever the caller's; the status mapped to a
// UsageError, a 2xx body decoded as a JSON object.
FetchResult fetchJSON(const QNetworkRequest& request, const CancelFlag& cancel = {});

// Loosely typed JSON values: numbers that may come as text, times that may
// come as ISO 8601 text or Unix time.
std::optional<double> number(const QJsonValue& value);
std::optional<QDateTime> date(const QJsonValue& value);
// ISO 8601 with or without a fraction of a second, "Z" or a numeric offset.
std::optional<QDateTime> isoDateTime(const QString& text);
// A whole text read as a floating-point number.
std::optional<double> decimal(const QString& text);

} // namespace AIUsageRequest
