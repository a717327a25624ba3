/*
 * Makes portal calls over D-Bus whose real answer arrives later, as a Response signal on a request
 * object. request picks a token, works out the object's path from it, listens there and only then
 * sends the call; the method reply merely confirms or corrects that path. A catcher owned by the
 * caller's context holds the callback and runs it at most once, not at all if the context is
 * destroyed first.
 */
#include "platform/linux/Portal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QRandomGenerator>

#include <memory>

namespace portal {

namespace {

// Receives one Response signal of one request object.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    ResponseCatcher(QDBusConnection bus, Done done, QObject* parent)
        : QObject(parent), bus_(std::move(bus)), done_(std::move(done)) {}

    // Moves the subscription to another path. The same path again changes nothing, so the signal
    // is not connected twice.
    void watch(const QString& path) {
        if (path == path_)
            return;
        if (!path_.isEmpty())
            bus_.disconnect(service, path_, requestInterface, QStringLiteral("Response"), this,
                            SLOT(response(uint, QVariantMap)));
        path_ = path;
        bus_.connect(service, path_, requestInterface, QStringLiteral("Response"), this,
                     SLOT(response(uint, QVariantMap)));
    }

    // Reached from the Response signal or from a failed call, whichever comes first; the emptied
    // done_ turns a second arrival away. The callback runs last, from a local copy, because it may
    // destroy the context and this object with it.
    void finish(uint code, const QVariantMap& results) {
        if (!done_)
            return;
        bus_.disconnect(service, path_, requestInterface, QStringLiteral("Response"), this,
                        SLOT(response(uint, QVariantMap)));
        const Done done = std::move(done_);
        done_ = nullptr;
        deleteLater();
        done(code, results);
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results) { finish(code, results); }

private:
    QDBusConnection bus_;
    Done done_;
    QString path_;
};

} // namespace

QString newToken() {
    return QStringLiteral("tallyo%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
}

// The bus name loses its colon and its dots become underscores, as an object path allows neither:
// ":1.42" with token "t1" ends in "/request/1_42/t1".
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(u'.', u'_');
    return objectPath + QStringLiteral("/request/") + sender + u'/' + token;
}

// options is a copy, so the caller's map does not gain the token. It is always sent as the last
// argument, after the given ones.
void request(QDBusConnection bus, const QString& interface, const QString& method,
             const QVariantList& arguments, QVariantMap options, QObject* context, Done done) {
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    auto* catcher = new ResponseCatcher(bus, std::move(done), context);
    // Listening before the call: the response may come before the reply.
    catcher->watch(requestPath(bus, token));
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, method);
    QVariantList all = arguments;
    all << options;
    call.setArguments(all);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), catcher);
    QPointer<ResponseCatcher> guard(catcher);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, catcher, [watcher, guard] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        // The response may have come first and the catcher be gone. If it is only waiting for
        // deletion, its empty done_ makes finish do nothing.
        if (!guard)
            return;
        if (reply.isError())
            guard->finish(ended, {});
        else
            // Older portals make the request object under another name.
            guard->watch(reply.value().path());
    });
}

// Gives 0 when the property can't be read, so done is still called after an error. It is not
// called once context is destroyed.
void version(QDBusConnection bus, const QString& interface, QObject* context,
             std::function<void(uint)> done) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        done(reply.isValid() ? reply.value().variant().toUInt() : 0);
    });
}

// Nothing waits for the reply, so a failed close goes unnoticed here. An empty session is skipped,
// as it is no valid object path.
void closeSession(QDBusConnection bus, const QString& session) {
    if (session.isEmpty())
        return;
    bus.asyncCall(
        QDBusMessage::createMethodCall(service, session, sessionInterface, QStringLiteral("Close")));
}

// Takes a handle sent either as an object path or as a plain string.
QString handleText(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace portal

#include "Portal.moc"
