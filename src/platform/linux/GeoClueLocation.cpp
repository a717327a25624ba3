/*
 * Answers a position request through a chain of asynchronous D-Bus calls, each started from the
 * reply to the one before. The first request obtains a client, subscribes to its signal, writes
 * two properties and calls Start; once the client's path is held, later requests go straight to
 * Start. The position arrives by signal rather than in Start's reply, and its values are then
 * fetched from the object the signal names. running_ spans the time from request to answer, and
 * finish delivers either a fix or nothing.
 */
#include "platform/linux/GeoClueLocation.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <cmath>

namespace {

const QString service = QStringLiteral("org.freedesktop.GeoClue2");
const QString managerPath = QStringLiteral("/org/freedesktop/GeoClue2/Manager");
const QString managerInterface = QStringLiteral("org.freedesktop.GeoClue2.Manager");
const QString clientInterface = QStringLiteral("org.freedesktop.GeoClue2.Client");
const QString locationInterface = QStringLiteral("org.freedesktop.GeoClue2.Location");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Runs `done` with the reply once the call has been answered (or failed).
template <typename Done>
void callAsync(QDBusConnection& bus, const QDBusMessage& call, QObject* context, Done done) {
    // The watcher is a child of the context, so if that is destroyed first, `done` never runs. A
    // call unanswered after 5000 ms ends as an error reply, which reaches `done` like any other.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        // Deletion is deferred because the watcher is still emitting its signal and its reply is
        // read on the next line.
        watcher->deleteLater();
        done(watcher->reply());
    });
}

QDBusMessage propertyWrite(const QString& path, const QString& name, const QVariant& value) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant; without the QDBusVariant wrapper the bare type would
    // be sent and the signature would not match.
    call << clientInterface << name << QVariant::fromValue(QDBusVariant(value));
    return call;
}

} // namespace

GeoClueLocation::GeoClueLocation(QDBusConnection bus, QObject* parent) : Location(parent), bus_(std::move(bus)) {}

Location& Location::system() {
    static GeoClueLocation location(QDBusConnection::systemBus());
    return location;
}

void GeoClueLocation::requestAuthorization() {
    // Starting a client is what makes GeoClue's agent ask the user; the
    // position that follows finds nobody waiting.
    requestOnce();
}

void GeoClueLocation::requestOnce() {
    // A request made while another is under way starts nothing new.
    if (running_)
        return;
    if (!bus_.isConnected()) {
        // Here finish is called before requestOnce returns; the other failures come later, from a
        // reply.
        failed();
        return;
    }
    // Set before the first call goes out, so that a request arriving during the setup does not ask
    // for a second client.
    running_ = true;
    if (!client_.isEmpty()) {
        startClient();
        return;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, managerPath, managerInterface, QStringLiteral("GetClient"));
    callAsync(bus_, call, this, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            failed();
            return;
        }
        client_ = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        if (client_.isEmpty()) {
            failed();
            return;
        }
        // Subscribed before Start, so the first position cannot be signalled before there is a
        // slot to receive it.
        bus_.connect(service, client_, clientInterface, QStringLiteral("LocationUpdated"), this,
                     SLOT(locationUpdated(QDBusObjectPath, QDBusObjectPath)));
        // The desktop id must be in place before Start; the accuracy asks
        // for the best the machine has (Wi-Fi or GPS rather than the address).
        callAsync(bus_, propertyWrite(client_, QStringLiteral("DesktopId"), QString::fromLatin1(desktopId)), this,
                  [this](const QDBusMessage& set) {
                      if (set.type() != QDBusMessage::ReplyMessage) {
                          failed();
                          return;
                      }
                      // The reply to this write is not looked at: a refused accuracy still leads
                      // to Start, whereas a refused desktop id ends the request.
                      callAsync(bus_,
                                propertyWrite(client_, QStringLiteral("RequestedAccuracyLevel"),
                                            QVariant::fromValue(exactAccuracy)),
                                this, [this](const QDBusMessage&) { startClient(); });
                  });
    });
}

// A successful reply ends nothing, as the request then waits for locationUpdated; only an error
// finishes it here.
void GeoClueLocation::startClient() {
    const QDBusMessage call = QDBusMessage::createMethodCall(service, client_, clientInterface, QStringLiteral("Start"));
    callAsync(bus_, call, this, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage)
            failed(); // refused by the agent, or no service
    });
}

void GeoClueLocation::stopClient() {
    // Cleared before the empty-path check, so a request that failed before it had a client also
    // lets the next one begin.
    running_ = false;
    if (client_.isEmpty())
        return;
    // Nobody waits for the reply to Stop.
    bus_.asyncCall(QDBusMessage::createMethodCall(service, client_, clientInterface, QStringLiteral("Stop")));
}

void GeoClueLocation::failed() {
    stopClient();
    finish(std::nullopt);
}

void GeoClueLocation::locationUpdated(const QDBusObjectPath&, const QDBusObjectPath& now) {
    // A signal can still be delivered after the client was told to stop; it is dropped here.
    if (!running_)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, now.path(), propertiesInterface, QStringLiteral("GetAll"));
    call << locationInterface;
    callAsync(bus_, call, this, [this](const QDBusMessage& reply) {
        // Stopped before the reply is examined, so the client does not keep running when the
        // position cannot be read.
        stopClient();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            finish(std::nullopt);
            return;
        }
        // The property map arrives as a still marshalled D-Bus argument, which qdbus_cast unpacks.
        const QVariantMap values = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        bool latOk = false;
        bool lonOk = false;
        bool accOk = false;
        const double lat = values.value(QStringLiteral("Latitude")).toDouble(&latOk);
        const double lon = values.value(QStringLiteral("Longitude")).toDouble(&lonOk);
        const double accuracy = values.value(QStringLiteral("Accuracy")).toDouble(&accOk);
        // A position off the globe is no position.
        if (!latOk || !lonOk || !accOk || !(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180)) {
            // The negated comparisons bring NaN here too, since NaN <= 90 is false; a latitude of
            // 90.5 is rejected the same way, while exactly 90 passes.
            finish(std::nullopt);
            return;
        }
        finish(Fix{lat, lon, accuracy});
    });
}
