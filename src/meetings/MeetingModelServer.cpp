/*
 * Reads and stores the address of a model server in user defaults, and tells whether that address
 * lies on another machine. Reading and writing both pass through parse(), so a stored value that
 * does not parse falls back to the default, and setAddress() refuses bad text before touching the
 * defaults.
 */
#include "meetings/MeetingModelServer.h"

#include "platform/UserDefaults.h"

#include <QHostAddress>

std::optional<QUrl> MeetingModelServer::parse(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // "localhost:8080" fails here: QUrl takes "localhost" as the scheme and leaves the host empty.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QUrl MeetingModelServer::addressIn(const UserDefaults& defaults) {
    const std::optional<QVariant> stored = defaults.object(addressKey());
    if (stored)
        if (const auto url = parse(stored->toString()))
            return *url;
    return QUrl(defaultAddress());
}

QString MeetingModelServer::modelIn(const UserDefaults& defaults) {
    return defaults.object(modelKey()).value_or(QString()).toString();
}

MeetingModelServer::MeetingModelServer(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {}

bool MeetingModelServer::setAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == defaultAddress()) {
        if (defaults_.object(addressKey()))
            defaults_.removeObject(addressKey());
    } else {
        const std::optional<QUrl> url = parse(trimmed);
        if (!url)
            return false;
        defaults_.setObject(addressKey(), url->toString());
    }
    Q_EMIT changed();
    return true;
}

bool MeetingModelServer::remote() const {
    const QString host = address().host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    const QHostAddress ip(host);
    return ip.isNull() || !ip.isLoopback();
}
