#include "platform/linux/GeoClueLocation.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include <memory>

namespace {

const QString clientPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1");
const QString locationPath = QStringLiteral("/org/freedesktop/GeoClue2/Client/1/Location/1");

} // namespace

// GeoClue's manager: one client for everyone.
class FakeGeoClueManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Manager")
public:
    int clients = 0;
public Q_SLOTS:
    QDBusObjectPath GetClient() {
        ++clients;
        return QDBusObjectPath(clientPath);
    }
};

// The client: started, it reports one location soon after, unless the agent
// refuses the program.
class FakeGeoClueClient : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(QString DesktopId READ desktopId WRITE setDesktopId)
    Q_PROPERTY(uint RequestedAccuracyLevel READ accuracyLevel WRITE setAccuracyLevel)
public:
    QString desktopId() const { return desktop; }
    void setDesktopId(const QString& id) { desktop = id; }
    uint accuracyLevel() const { return level; }
    void setAccuracyLevel(uint l) { level = l; }

    QString desktop;
    uint level = 0;
    bool refuse = false;
    bool silent = false;
    int starts = 0;
    int stops = 0;
    QDBusConnection* bus = nullptr;

public Q_SLOTS:
    void Start(const QDBusMessage& call) {
        ++starts;
        if (refuse || desktop.isEmpty()) {
            bus->send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                            QStringLiteral("refused by the agent")));
            return;
        }
        bus->send(call.createReply());
        if (silent)
            return;
        QTimer::singleShot(20, this, [this] {
            QDBusMessage signal = QDBusMessage::createSignal(clientPath, QStringLiteral("org.freedesktop.GeoClue2.Client"),
                                                             QStringLiteral("LocationUpdated"));
            signal << QVariant::fromValue(QDBusObjectPath("/")) << QVariant::fromValue(QDBusObjectPath(locationPath));
            bus->send(signal);
        });
    }
    void Stop() { ++stops; }
};

class FakeGeoClueLocation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Location")
    Q_PROPERTY(double Latitude READ latitude)
    Q_PROPERTY(double Longitude READ longitude)
    Q_PROPERTY(double Accuracy READ accuracy)
public:
    double latitude() const { return lat; }
    double longitude() const { return lon; }
    double lat = 48.8584;
    double lon = 2.2945;
    double accuracy() const { return 35.8; }
};

namespace {

using widgettest::spinUntil;
using Fix = Location::Fix;

// Plays GeoClue on the private session bus of the remote_geoclue test, from
// a connection of its own.
class GeoClueLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of the remote_geoclue test";
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("geoclue")));
        ASSERT_TRUE(peer->isConnected());
        client.bus = peer.get();
        ASSERT_TRUE(peer->registerService(QStringLiteral("org.freedesktop.GeoClue2")));
        ASSERT_TRUE(peer->registerObject(QStringLiteral("/org/freedesktop/GeoClue2/Manager"), &manager,
                                         QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(peer->registerObject(clientPath, &client,
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(peer->registerObject(locationPath, &place, QDBusConnection::ExportAllProperties));
    }
    void TearDown() override {
        if (!peer)
            return;
        peer->unregisterService(QStringLiteral("org.freedesktop.GeoClue2"));
        peer.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("geoclue"));
    }

    std::unique_ptr<QDBusConnection> peer;
    FakeGeoClueManager manager;
    FakeGeoClueClient client;
    FakeGeoClueLocation place;
    QList<std::optional<Fix>> answers;
    Location::Done record() {
        return [this](std::optional<Fix> f) { answers.append(f); };
    }
};

TEST_F(GeoClueLocationTest, OnePositionFromAStartedClientThatIsStoppedAgain) {
    GeoClueLocation location(QDBusConnection::sessionBus());
    location.fetch(5, record());
    location.fetch(5, record());
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers, (QList<std::optional<Fix>>{Fix{48.8584, 2.2945, 35.8}, Fix{48.8584, 2.2945, 35.8}}));
    EXPECT_EQ(client.desktop, "tallyo");
    EXPECT_EQ(client.level, GeoClueLocation::exactAccuracy);
    EXPECT_EQ(client.starts, 1);
    ASSERT_TRUE(spinUntil([&] { return client.stops == 1; }));
    // The next request reuses the client.
    location.fetch(5, record());
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 3; }, 5000));
    EXPECT_EQ(manager.clients, 1);
    EXPECT_EQ(client.starts, 2);
}

TEST_F(GeoClueLocationTest, ARefusalOrSilenceAnswersNothing) {
    client.refuse = true;
    GeoClueLocation location(QDBusConnection::sessionBus());
    location.fetch(5, record());
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }, 5000));
    EXPECT_EQ(answers[0], std::nullopt);

    client.refuse = false;
    client.silent = true;
    location.fetch(0.3, record());
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers[1], std::nullopt);
}

TEST_F(GeoClueLocationTest, APositionOffTheGlobeAnswersNothing) {
    GeoClueLocation location(QDBusConnection::sessionBus());
    for (const auto& [lat, lon] : {std::pair{1e64, 2.0}, {-90.5, 2.0}, {45.0, 180.5}, {45.0, -1e300}}) {
        place.lat = lat;
        place.lon = lon;
        answers.clear();
        location.fetch(5, record());
        ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }, 5000));
        EXPECT_EQ(answers[0], std::nullopt) << lat << " " << lon;
    }
    place.lat = -90;
    place.lon = 180;
    answers.clear();
    location.fetch(5, record());
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }, 5000));
    EXPECT_EQ(answers[0], (Fix{-90, 180, 35.8}));
}

TEST_F(GeoClueLocationTest, NoServiceAnswersNothing) {
    peer->unregisterService(QStringLiteral("org.freedesktop.GeoClue2"));
    GeoClueLocation location(QDBusConnection::sessionBus());
    location.fetch(5, record());
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 1; }, 6000));
    EXPECT_EQ(answers[0], std::nullopt);
}

} // namespace

#include "GeoClueLocationTest.moc"
