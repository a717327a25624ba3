/*
 * Starts a dbus-daemon for the test and checks how LogindSleepWatcher turns PrepareForSleep
 * signals into willSleep and didWake. The fixture hands out named connections to that bus, so one
 * process can be logind, another sender and the watcher at once. The remaining tests cover a
 * connection that does not exist and a system bus that cannot be reached.
 */
#include "platform/linux/LogindSleepWatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>

#include <functional>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");

// Built with logind's own path, interface and member, so the sender is the only thing that differs
// between the two connections. The argument is true before sleep and false after waking.
QDBusMessage prepareForSleep(bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    return signal;
}

bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A bus of our own, standing in for the system bus, on which the test plays
// logind and an impostor.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        // --nofork keeps the daemon as the direct child, so that kill() in TearDown reaches it.
        // --print-address makes it write its address to standard output, where SetUp reads it as
        // the first line.
        daemon_.setArguments(
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        daemon_.start();
        if (!daemon_.waitForStarted(5000))
            GTEST_SKIP() << "dbus-daemon cannot be started";
        ASSERT_TRUE(waitFor([this] { return daemon_.canReadLine(); }));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
    }
    // Also runs when SetUp skipped the test, with no names to disconnect. Qt keeps connections by
    // name for the whole process, so they must be dropped here or they would outlive the fixture.
    void TearDown() override {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

    QProcess daemon_;
    QString address_;
    QStringList names_;
};

TEST_F(PrivateBus, PrepareForSleepFromLogindBecomesSleepAndWake) {
    QDBusConnection logind = connect(QStringLiteral("logind"));
    QDBusConnection impostor = connect(QStringLiteral("impostor"));
    ASSERT_TRUE(logind.isConnected());
    // Owning this name is what makes the connection logind to the others on the bus.
    ASSERT_TRUE(logind.registerService(login1));

    LogindSleepWatcher watcher(connect(QStringLiteral("watcher")));
    ASSERT_TRUE(watcher.isListening());
    QStringList events;
    QObject::connect(&watcher, &SleepWatcher::willSleep, [&] { events << QStringLiteral("sleep"); });
    QObject::connect(&watcher, &SleepWatcher::didWake, [&] { events << QStringLiteral("wake"); });

    // Anyone may send the signal; only logind's counts. The round trip makes
    // sure the bus has delivered the impostor's signal before logind's.
    ASSERT_TRUE(impostor.send(prepareForSleep(true)));
    impostor.interface()->isServiceRegistered(login1);

    ASSERT_TRUE(logind.send(prepareForSleep(true)));
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    ASSERT_TRUE(logind.send(prepareForSleep(false)));
    ASSERT_TRUE(waitFor([&] { return events.size() >= 2; }));
    // Had the impostor's signal counted, the list would begin with two sleeps and not match.
    EXPECT_EQ(events, (QStringList{QStringLiteral("sleep"), QStringLiteral("wake")}));
}

TEST(LogindSleepWatcher, SilentWithoutABus) {
    // A QDBusConnection made from a name that was never connected is a disconnected one.
    LogindSleepWatcher watcher(QDBusConnection(QStringLiteral("tallyo-no-such-connection")));
    EXPECT_FALSE(watcher.isListening());
}

TEST(LogindSleepWatcher, SystemWatcherStartsWithoutASystemBus) {
    // Set before the first call to system() in this test, so that the bus address leads to a
    // socket that does not exist.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tallyo-test-system-bus");
    SleepWatcher& watcher = SleepWatcher::system();
    EXPECT_EQ(&watcher, &SleepWatcher::system());
}

} // namespace
