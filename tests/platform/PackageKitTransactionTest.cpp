#include "platform/AppSources.h"
#include "platform/linux/PackageKitTransaction.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "support/X11Client.h"

// PackageKit's daemon object: it makes one transaction, or (stalled) never
// answers at all.
class FakePackageKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit")
public:
    bool answers = true;
public Q_SLOTS:
    QDBusObjectPath CreateTransaction() {
        if (!answers)
            setDelayedReply(true); // and never replies
        return QDBusObjectPath(QStringLiteral("/1"));
    }
};

// The transaction: GetUpdates lists its packages and finishes, or (stalled)
// takes the call and never finishes, as a PackageKit stuck on a mirror does.
class FakeTransaction : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Transaction")
public:
    QDBusConnection* bus = nullptr;
    bool finishes = true;
    int calls = 0;
public Q_SLOTS:
    void GetUpdates(qulonglong) {
        ++calls;
        if (!finishes)
            return;
        const QString path = QStringLiteral("/1");
        const QString interface = QStringLiteral("org.freedesktop.PackageKit.Transaction");
        QDBusMessage package = QDBusMessage::createSignal(path, interface, QStringLiteral("Package"));
        package << uint(11) << QStringLiteral("hello;2.12-1;amd64;debian") << QStringLiteral("greets");
        bus->send(package);
        QDBusMessage finished = QDBusMessage::createSignal(path, interface, QStringLiteral("Finished"));
        finished << uint(PackageKitTransaction::exitSuccess) << uint(40);
        bus->send(finished);
    }
};

namespace {

// Plays PackageKit on the private bus of dbus-run-session, which the
// packages read as the system bus; the packages' calls run on a worker, as
// the tools run them.
class PackageKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private bus of the platform_packagekit test";
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("packagekit")));
        ASSERT_TRUE(peer->isConnected());
        transaction.bus = peer.get();
        ASSERT_TRUE(peer->registerObject(QStringLiteral("/org/freedesktop/PackageKit"), &daemon,
                                         QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer->registerObject(QStringLiteral("/1"), &transaction, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer->registerService(PackageKitTransaction::packageKit));
    }
    void TearDown() override {
        if (worker.joinable()) {
            PackageKitTransaction::stopAll();
            worker.join();
        }
        PackageKitTransaction::allowAgain();
        if (peer) {
            peer->unregisterService(PackageKitTransaction::packageKit);
            QDBusConnection::disconnectFromBus(QStringLiteral("packagekit"));
        }
    }

    // Asks for the updates on a worker; `done` once it has its answer.
    void checkForUpdates() {
        worker = std::thread([this] {
            result = Packages::system().updates();
            done = true;
        });
    }

    std::unique_ptr<QDBusConnection> peer;
    FakePackageKit daemon;
    FakeTransaction transaction;
    std::thread worker;
    std::optional<QList<PackageUpdate>> result;
    std::atomic<bool> done = false;
};

TEST_F(PackageKitTest, UpdatesAreListedWhenTheTransactionFinishes) {
    checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return done.load(); }, 20000));
    worker.join();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->size(), 1);
    EXPECT_EQ(result->front().name, QStringLiteral("hello"));
    EXPECT_EQ(result->front().available, QStringLiteral("2.12-1"));
}

// The quit waits for the workers: a transaction that never finishes, or a
// PackageKit that never answers, gives up at once when stopped, and no
// later one waits.
TEST_F(PackageKitTest, AStopEndsAWaitThatWouldNeverEnd) {
    for (const bool answering : {true, false}) {
        SCOPED_TRACE(answering ? "never finishes" : "never answers");
        daemon.answers = answering;
        transaction.finishes = false;
        done = false;
        checkForUpdates();
        if (answering)
            ASSERT_TRUE(waitUntil([&] { return transaction.calls > 0; }, 20000));
        else
            waitUntil([] { return false; }, 500);
        ASSERT_FALSE(done.load());
        QElapsedTimer stopping;
        stopping.start();
        PackageKitTransaction::stopAll();
        ASSERT_TRUE(waitUntil([&] { return done.load(); }, 2000)) << "still waiting after the stop";
        EXPECT_LT(stopping.elapsed(), 1000);
        worker.join();
        EXPECT_FALSE(result.has_value());

        // Nothing starts once stopped.
        transaction.calls = 0;
        done = false;
        checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return done.load(); }, 1000));
        worker.join();
        EXPECT_EQ(transaction.calls, 0);
        PackageKitTransaction::allowAgain();
    }
}

} // namespace

#include "PackageKitTransactionTest.moc"
