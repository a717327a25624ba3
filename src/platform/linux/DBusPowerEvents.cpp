/*
 * Turns D-Bus signals about the screen saver, the login session and the power profile into
 * PowerEvents signals, and relays sleep and wake-up from a SleepWatcher. Session and profile are
 * handled alike: subscribe to PropertiesChanged, read the current value asynchronously, then pass
 * every value through one setter that drops repeats. The object handed out by
 * PowerEvents::system() is a stand-by that reaches the buses only after the first frame and then
 * forwards the signals of the real one.
 */
#include "platform/linux/DBusPowerEvents.h"

#include "platform/FirstFrame.h"
#include "platform/SleepWatcher.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Session = QStringLiteral("org.freedesktop.login1.Session");
// The one profile name that counts as low power; every other name counts as normal.
const QString powerSaver = QStringLiteral("power-saver");

// The interface is also the key by which profilesPropertiesChanged() finds the service a signal
// belongs to.
struct ProfilesService {
    QString service;
    QString path;
    QString interface;
};

const QList<ProfilesService>& profilesServices() {
    static const QList<ProfilesService> services{
        {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
         QStringLiteral("net.hadess.PowerProfiles")},
        {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
         QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
         QStringLiteral("org.freedesktop.UPower.PowerProfiles")},
    };
    return services;
}

// Calls Get on a property and hands its value to `done` on the main thread.
template <typename Done>
void getProperty(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                 const QString& property, QObject* context, Done done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << interface << property;
    // The watcher is a child of `context`, which is also the receiver of the connection: once the
    // context is destroyed, `done` no longer runs, so it may capture the context's `this`.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        // Deferred, because the watcher is still emitting finished() and is read just below.
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        // An error reply, such as one for a service that is not there, is dropped without calling
        // `done`, and the state stays as it was.
        if (reply.isValid())
            done(reply.value().variant());
    });
}

} // namespace

// Either bus may be missing: its block is skipped and the other sources still work. Sleep and
// wake-up come from `sleep` and need neither connection here. A given `sessionPath` is used as it
// is, without asking logind.
DBusPowerEvents::DBusPowerEvents(QDBusConnection sessionBus, QDBusConnection systemBus, SleepWatcher& sleep,
                                 std::optional<QString> sessionPath, QObject* parent)
    : PowerEvents(parent), session_(std::move(sessionBus)), system_(std::move(systemBus)) {
    connect(&sleep, &SleepWatcher::willSleep, this, &PowerEvents::systemWillSleep);
    connect(&sleep, &SleepWatcher::didWake, this, &PowerEvents::systemDidWake);

    if (session_.isConnected()) {
        const struct {
            const char* service;
            const char* path;
        } savers[] = {
            {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
            {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
            {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
        };
        for (const auto& saver : savers) {
            const QString service = QString::fromLatin1(saver.service);
            // The service name is passed a second time as the interface, since the two are spelled
            // alike for these savers.
            session_.connect(service, QString::fromLatin1(saver.path), service,
                             QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
        }
    }
    if (system_.isConnected()) {
        watchProfiles();
        if (sessionPath) {
            sessionPath_ = *sessionPath;
            watchSession();
        } else {
            QDBusMessage call = QDBusMessage::createMethodCall(
                login1, QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
            call << QStringLiteral("auto");
            // The session's path is known only when the reply arrives, so watchSession() has to
            // wait for it; until then no session change is seen.
            auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
            connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
                watcher->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                if (!reply.isValid())
                    return; // not in a login session
                sessionPath_ = reply.value().path();
                watchSession();
            });
        }
    }
}

// Relayed as it comes, with no earlier state to compare with, unlike the session and the profile.
void DBusPowerEvents::screenSaverActiveChanged(bool active) {
    if (active)
        Q_EMIT screensDidSleep();
    else
        Q_EMIT screensDidWake();
}

void DBusPowerEvents::watchSession() {
    // Subscribing comes before reading, so that a change between the two still arrives as a
    // signal.
    system_.connect(login1, sessionPath_, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readSessionActive();
}

void DBusPowerEvents::readSessionActive() {
    getProperty(system_, login1, sessionPath_, login1Session, QStringLiteral("Active"), this,
                [this](const QVariant& value) {
                    // A value of another type is ignored; toBool() would turn it into a session
                    // state nobody reported.
                    if (value.typeId() == QMetaType::Bool)
                        setSessionActive(value.toBool());
                });
}

void DBusPowerEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                               const QStringList& invalidated) {
    // PropertiesChanged covers all interfaces of the object, so those of other interfaces are
    // filtered out.
    if (interface != login1Session)
        return;
    const auto active = changed.constFind(QStringLiteral("Active"));
    // The signal either carries the new value or only names the property as invalidated; in the
    // second case it has to be read again.
    if (active != changed.constEnd() && active->typeId() == QMetaType::Bool)
        setSessionActive(active->toBool());
    else if (invalidated.contains(QStringLiteral("Active")))
        readSessionActive();
}

void DBusPowerEvents::setSessionActive(bool active) {
    // The first reading only tells where we start.
    const bool announce = sessionActive_.has_value() && *sessionActive_ != active;
    // Stored even when nothing is announced, so the next reading has something to compare with.
    // Readings of true, true, false, true announce nothing, nothing, resigned, became active.
    sessionActive_ = active;
    if (!announce)
        return;
    if (active)
        Q_EMIT sessionDidBecomeActive();
    else
        Q_EMIT sessionDidResignActive();
}

void DBusPowerEvents::watchProfiles() {
    for (const ProfilesService& service : profilesServices()) {
        // As with the session, the subscription comes before the first read.
        system_.connect(service.service, service.path, propertiesInterface,
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(profilesPropertiesChanged(QString, QVariantMap, QStringList)));
        readProfile(service.service, service.path, service.interface);
    }
}

void DBusPowerEvents::readProfile(const QString& service, const QString& path, const QString& interface) {
    getProperty(system_, service, path, interface, QStringLiteral("ActiveProfile"), this,
                [this](const QVariant& value) {
                    if (value.typeId() == QMetaType::QString)
                        setProfile(value.toString());
                });
}

void DBusPowerEvents::profilesPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                const QStringList& invalidated) {
    // The signal names only its interface; the table gives back the service and path that a new
    // read needs.
    for (const ProfilesService& service : profilesServices()) {
        if (service.interface != interface)
            continue;
        const auto profile = changed.constFind(QStringLiteral("ActiveProfile"));
        if (profile != changed.constEnd() && profile->typeId() == QMetaType::QString)
            setProfile(profile->toString());
        else if (invalidated.contains(QStringLiteral("ActiveProfile")))
            readProfile(service.service, service.path, service.interface);
    }
}

void DBusPowerEvents::setProfile(const QString& profile) {
    // Only crossing the power-saver line counts: "balanced" to "performance" emits nothing,
    // "performance" to "power-saver" emits once. When both services report the same change, the
    // second report finds the mode already set and stops here.
    const bool lowPower = profile == powerSaver;
    if (lowPower == lowPower_)
        return;
    lowPower_ = lowPower;
    Q_EMIT lowPowerModeChanged();
}

namespace {

// Connecting to the buses waits for their answers: it is done once the
// first frame is on screen, and the real events are relayed from then on.
class FirstFramePowerEvents final : public PowerEvents {
public:
    FirstFramePowerEvents() {
        // The callback may outlive this object, so it holds a guarded pointer and does nothing
        // once the object is gone.
        QPointer<FirstFramePowerEvents> self(this);
        whenFirstFrameShown([self] {
            if (self)
                self->connectBuses();
        });
    }

    // Reads as false until the buses are connected; lowPowerModeChanged() follows if the first
    // profile read changes the mode.
    bool lowPowerMode() const override { return events_ && events_->lowPowerMode(); }

private:
    void connectBuses() {
        // Owned through the parent. Its property reads are answered through the event loop, so the
        // relays connected below are in place before the first answer is handled.
        events_ = new DBusPowerEvents(QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
                                      SleepWatcher::system(), std::nullopt, this);
        // The listed signals share one member pointer type, which lets a single loop connect each
        // to the same signal of this object. A signal left out of the list would not reach users
        // of system().
        for (const auto signal :
             {&PowerEvents::screensDidSleep, &PowerEvents::screensDidWake,
              &PowerEvents::sessionDidResignActive, &PowerEvents::sessionDidBecomeActive,
              &PowerEvents::systemWillSleep, &PowerEvents::systemDidWake, &PowerEvents::lowPowerModeChanged})
            connect(events_, signal, this, signal);
    }

    DBusPowerEvents* events_ = nullptr;
};

} // namespace

PowerEvents& PowerEvents::system() {
    // Lives as long as the process, past the application object.
    static auto* events = new FirstFramePowerEvents();
    // The first call only registers the wait for the first frame, so it does not block on a bus.
    return *events;
}
