/*
 * Drives DBusPowerEvents over a real message bus and checks which of its signals come out, and in
 * what order. The fixture's peer connection owns the service names and exports the fake objects,
 * while the watcher listens on Qt's default session connection, so the messages between them pass
 * through the bus daemon. A test calls watch(), sends D-Bus signals, runs the event loop through
 * waitFor() or settle(), and then compares the labels gathered in seen. Machine sleep goes around
 * the bus, straight through FakeSleepWatcher.
 */
#include "platform/linux/DBusPowerEvents.h"
#include "support/FakeSleepWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace {

// An object path cannot hold every id as it is, so logind escapes a leading digit as an underscore
// and its hex code: session 1 becomes _31.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString profilesPath = QStringLiteral("/net/hadess/PowerProfiles");

// Polls for up to five seconds. The condition is tested before any event is handled, so one that
// already holds returns at once. The fakes live in this thread too, so this loop also lets them
// answer property reads.
bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending; the pause keeps the loop from
        // spinning.
        QThread::msleep(2);
    }
    return true;
}

} // namespace

// The login session as logind exports it.
class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Active READ active)
public:
    bool active() const { return activeValue; }
    // Answers property reads only. Changes are announced by hand through propertiesChanged(),
    // which leaves this value as it is.
    bool activeValue = true;
};

// power-profiles-daemon's object.
class FakePowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile READ activeProfile)
public:
    QString activeProfile() const { return profile; }
    // Must be set before watch() if a test wants another profile to be found by the first reading.
    QString profile = QStringLiteral("balanced");
};

namespace {

// Plays the screen saver, logind and power-profiles-daemon on the private
// session bus of dbus-run-session, from a connection of its own.
class DBusPowerEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns from SetUp() with peer still null, and TearDown() runs all the same,
        // hence its check.
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of the platform_dbus test";
        // A connection with its own name gets its own unique address on the bus, so the watcher
        // sees the fakes as another program.
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer")));
        ASSERT_TRUE(peer->isConnected());
        // Names and objects are in place before a test calls watch(), so the watcher's first
        // readings find them. Registering fails if another connection already owns a name.
        for (const char* name :
             {"org.freedesktop.ScreenSaver", "org.freedesktop.login1", "net.hadess.PowerProfiles"})
            ASSERT_TRUE(peer->registerService(QString::fromLatin1(name))) << name;
        ASSERT_TRUE(peer->registerObject(sessionPath, &session, QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(peer->registerObject(profilesPath, &profiles, QDBusConnection::ExportAllProperties));
    }
    void TearDown() override {
        if (!peer)
            return;
        peer->unregisterObject(sessionPath);
        peer->unregisterObject(profilesPath);
        for (const char* name :
             {"org.freedesktop.ScreenSaver", "org.freedesktop.login1", "net.hadess.PowerProfiles"})
            peer->unregisterService(QString::fromLatin1(name));
        // The handle goes first, because disconnectFromBus() closes the connection only once no
        // QDBusConnection refers to it. Left open, it would be handed out again for "peer" in the
        // next SetUp().
        peer.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
    }

    // Both bus arguments are the private session bus, since the fake logind is registered there
    // too. The slots are connected after construction, so a signal emitted inside the constructor
    // would not be recorded. They write to seen, so the watcher must not outlive the fixture.
    std::unique_ptr<DBusPowerEvents> watch() {
        auto events = std::make_unique<DBusPowerEvents>(QDBusConnection::sessionBus(),
                                                        QDBusConnection::sessionBus(), sleep, sessionPath);
        for (auto [signal, name] : {std::pair{&PowerEvents::screensDidSleep, "screensSleep"},
                                    {&PowerEvents::screensDidWake, "screensWake"},
                                    {&PowerEvents::sessionDidResignActive, "sessionResign"},
                                    {&PowerEvents::sessionDidBecomeActive, "sessionActive"},
                                    {&PowerEvents::systemWillSleep, "sleep"},
                                    {&PowerEvents::systemDidWake, "wake"},
                                    {&PowerEvents::lowPowerModeChanged, "lowPower"}}) {
            const QString label = QString::fromLatin1(name);
            QObject::connect(events.get(), signal, [this, label] { seen << label; });
        }
        return events;
    }

    // The signal names no destination, so the bus passes it to whoever subscribed, and the
    // connection in from decides which sender they see. Success here means that the message was
    // queued, not that it has arrived.
    void send(QDBusConnection& from, const QString& path, const QString& interface, const QString& member,
              const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createSignal(path, interface, member);
        message.setArguments(arguments);
        ASSERT_TRUE(from.send(message));
    }
    void propertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed) {
        // The empty list is the signal's third argument, the properties that changed without their
        // new value being sent.
        send(*peer, path, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("PropertiesChanged"), {interface, changed, QStringList()});
    }

    // Lets the events of a round trip to the bus arrive.
    void settle() {
        QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
        // The bus handles one connection's messages in order, so this reply means that the peer's
        // earlier signals have been routed. The second call's reply then reaches the watcher's
        // connection behind them, and the loop below delivers what is queued. Tests use this where
        // nothing is expected and there is no condition to wait for.
        peer->call(ping);
        QDBusConnection::sessionBus().call(ping);
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    std::unique_ptr<QDBusConnection> peer;
    FakeLogindSession session;
    FakePowerProfiles profiles;
    FakeSleepWatcher sleep;
    QStringList seen;
};

TEST_F(DBusPowerEventsTest, TheScreenSaverSleepsAndWakesTheScreens) {
    auto events = watch();
    send(*peer, QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
         QStringLiteral("ActiveChanged"), {true});
    ASSERT_TRUE(waitFor([&] { return seen.size() == 1; }));
    // Switched on at one path and off at the other, so the test passes only if both paths are
    // heard.
    send(*peer, QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
         QStringLiteral("ActiveChanged"), {false});
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("screensSleep"), QStringLiteral("screensWake")}));
}

TEST_F(DBusPowerEventsTest, OnlyTheServicesOwnSignalsCount) {
    auto events = watch();
    QDBusConnection stranger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
    ASSERT_TRUE(stranger.isConnected());
    // Path, interface and member match the real signal; only the sender differs, as this
    // connection owns none of the service names.
    send(stranger, QStringLiteral("/org/freedesktop/ScreenSaver"),
         QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), {true});
    QDBusMessage fake = QDBusMessage::createSignal(
        sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // Active starts as true, so accepting this false would add sessionResign to seen.
    fake << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("Active"), false}}
         << QStringList();
    stranger.send(fake);
    settle();
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(DBusPowerEventsTest, TheSessionLosingAndRegainingTheSeat) {
    auto events = watch();
    settle(); // the first reading of Active only tells where we start
    EXPECT_TRUE(seen.isEmpty());
    propertiesChanged(sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                      {{QStringLiteral("Active"), false}});
    ASSERT_TRUE(waitFor([&] { return seen.size() == 1; }));
    // Active is false already, so this must add nothing. If it counted, seen would reach two
    // entries as sessionResign twice and the comparison below would fail.
    propertiesChanged(sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                      {{QStringLiteral("Active"), false}, {QStringLiteral("IdleHint"), true}});
    propertiesChanged(sessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                      {{QStringLiteral("Active"), true}});
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("sessionResign"), QStringLiteral("sessionActive")}));
}

TEST_F(DBusPowerEventsTest, ThePowerSaverProfileIsLowPowerMode) {
    profiles.profile = QStringLiteral("power-saver");
    auto events = watch();
    ASSERT_TRUE(waitFor([&] { return events->lowPowerMode(); })); // read at start
    propertiesChanged(profilesPath, QStringLiteral("net.hadess.PowerProfiles"),
                      {{QStringLiteral("ActiveProfile"), QStringLiteral("balanced")}});
    ASSERT_TRUE(waitFor([&] { return !events->lowPowerMode(); }));
    // Another profile that is not power saving switches nothing.
    propertiesChanged(profilesPath, QStringLiteral("net.hadess.PowerProfiles"),
                      {{QStringLiteral("ActiveProfile"), QStringLiteral("performance")}});
    settle();
    // One entry for power-saver found at the start and one for the switch to balanced; performance
    // adds none. Unlike Active, the first reading of the profile is reported when it turns the
    // mode on.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("lowPower"), QStringLiteral("lowPower")}));
}

TEST_F(DBusPowerEventsTest, TheMachineSleepingComesFromTheSleepWatcher) {
    auto events = watch();
    // No event loop runs here: both signals must be emitted within these calls.
    sleep.sleep();
    sleep.wake();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));
}

// Uses no fixture, so it runs without the private bus as well. A QDBusConnection made from an
// unknown name is simply not connected.
TEST(DBusPowerEvents, NoBusesAreNoEvents) {
    FakeSleepWatcher sleep;
    const QDBusConnection none(QStringLiteral("no such connection"));
    DBusPowerEvents events(none, none, sleep);
    EXPECT_FALSE(events.lowPowerMode());
    EXPECT_TRUE(events.sessionPath().isEmpty());
}

} // namespace

#include "DBusPowerEventsTest.moc"
