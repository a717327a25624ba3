#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class QObject;

// The desktop portal's request and session handles, which every portal
// interface shares: a call names a token, the portal answers later by a
// Response signal on the request object made from the caller's bus name and
// that token.
namespace portal {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString objectPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// The response codes of a request.
enum Response : uint { success = 0, cancelled = 1, ended = 2 };

// A token no earlier call of this process used.
QString newToken();
// The request object the portal makes for `token` from `bus`.
QString requestPath(const QDBusConnection& bus, const QString& token);

using Done = std::function<void(uint response, const QVariantMap& results)>;
// Calls `method` of `interface` with `arguments` followed by `options` (to
// which a handle_token is added) and hands the request's response to `done`
// on the main thread, once; a call the portal refuses gives `ended` with no
// results. Nothing arrives once `context` is gone.
void request(QDBusConnection bus, const QString& interface, const QString& method,
             const QVariantList& arguments, QVariantMap options, QObject* context, Done done);

// Whether the portal offers `interface` (reads its "version"); `done` gets
// the version, 0 when it does not.
void version(QDBusConnection bus, const QString& interface, QObject* context, std::function<void(uint)> done);

// Ends a session; an unknown one is ignored.
void closeSession(QDBusConnection bus, const QString& session);

// A session handle in a response's results: an object path or its text.
QString handleText(const QVariant& value);

} // namespace portal
