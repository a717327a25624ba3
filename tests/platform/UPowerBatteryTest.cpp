#include "platform/linux/UPowerBattery.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QThread>

#include <memory>

// One device as UPower exports it (org.freedesktop.UPower.Device).
class FakeUPowerDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(bool PowerSupply MEMBER powerSupply)
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(uint State MEMBER state)
    Q_PROPERTY(qlonglong TimeToEmpty MEMBER timeToEmpty)
    Q_PROPERTY(qlonglong TimeToFull MEMBER timeToFull)
    Q_PROPERTY(double EnergyFull MEMBER energyFull)
    Q_PROPERTY(double EnergyFullDesign MEMBER energyFullDesign)
    Q_PROPERTY(int ChargeCycles MEMBER chargeCycles)
    Q_PROPERTY(double Temperature MEMBER temperature)
public:
    uint type = 2; // battery
    bool powerSupply = true;
    bool isPresent = true;
    double percentage = 0;
    uint state = 2; // discharging
    // Zero stands for no estimate: the charger test leaves this at 0 and expects secondsToEmpty to
    // be absent, not 0.
    qlonglong timeToEmpty = 0;
    qlonglong timeToFull = 0;
    double energyFull = 0;
    double energyFullDesign = 0;
    int chargeCycles = -1;
    double temperature = 0;
};

// The daemon's own object (org.freedesktop.UPower).
class FakeUPower : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER onBattery)
public:
    bool onBattery = true;
    QList<QDBusObjectPath> devices;
public Q_SLOTS:
    // Being a public slot makes this callable over the bus, through ExportAllSlots at
    // registration.
    QList<QDBusObjectPath> EnumerateDevices() const { return devices; }
};

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString root = QStringLiteral("/org/freedesktop/UPower");
const QString display = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString mouse = QStringLiteral("/org/freedesktop/UPower/devices/mouse_hidpp");
const QString bat0 = QStringLiteral("/org/freedesktop/UPower/devices/battery_BAT0");
const QString ac = QStringLiteral("/org/freedesktop/UPower/devices/line_power_AC");

// Plays UPower on the private session bus of dbus-run-session, from a
// connection and a thread of its own (the battery's calls block the test's
// thread); the battery reads it through the session bus.
class UPowerBatteryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves peer null, which TearDown tests for.
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of the platform_dbus test";
        // QtDBus has to know the list type to marshal the reply of EnumerateDevices.
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        // A named connection is separate from sessionBus(), which the reader uses, so calls really
        // cross the bus. The same name closes it again in TearDown.
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("upower")));
        ASSERT_TRUE(peer->isConnected());
        const auto options = QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots;
        ASSERT_TRUE(peer->registerObject(root, &upower, options));
        ASSERT_TRUE(peer->registerObject(display, &displayDevice, options));
        ASSERT_TRUE(peer->registerObject(mouse, &mouseDevice, options));
        ASSERT_TRUE(peer->registerObject(bat0, &battery, options));
        ASSERT_TRUE(peer->registerObject(ac, &linePower, options));
        mouseDevice.type = 5; // a mouse: powers nothing
        mouseDevice.powerSupply = false;
        mouseDevice.percentage = 10;
        linePower.type = 1;
        // The mains supply reports PowerSupply true as the battery does, so that flag alone does
        // not tell the two apart; Type does.
        linePower.powerSupply = true;
        // The display device is exported but not listed here, so a reader that only enumerates
        // would miss its percentage. The battery comes last, behind two devices that must be
        // passed over.
        upower.devices = {QDBusObjectPath(ac), QDBusObjectPath(mouse), QDBusObjectPath(bat0)};
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skip in SetUp too, and then there is no connection to
        // undo.
        if (!peer)
            return;
        peer->unregisterService(service);
        for (const QString& path : {root, display, mouse, bat0, ac})
            peer->unregisterObject(path);
        // A bus connection closes only when no QDBusConnection object refers to it any more, so
        // this reference goes before the name is dropped.
        peer.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("upower"));
        thread.quit();
        // Destroying a QThread that still runs aborts the program, so its end is awaited. In a
        // test that never called serve() the thread was not started and this returns at once.
        thread.wait();
    }
    // Ends the setup of a test. The objects change thread while this one still owns them, as
    // moveToThread demands, and the service name is claimed last, so a client that finds the name
    // finds the objects being served.
    void serve() {
        for (QObject* object :
             std::initializer_list<QObject*>{&upower, &displayDevice, &mouseDevice, &battery, &linePower})
            object->moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(peer->registerService(service));
    }
    UPowerBattery reader() const { return UPowerBattery(QDBusConnection::sessionBus(), sysfs.path()); }

    // Declared first and so destroyed last, after the objects that were moved to it.
    QThread thread;
    std::unique_ptr<QDBusConnection> peer;
    FakeUPower upower;
    FakeUPowerDevice displayDevice;
    FakeUPowerDevice mouseDevice;
    FakeUPowerDevice battery;
    FakeUPowerDevice linePower;
    TempDir sysfs;
};

TEST_F(UPowerBatteryTest, ALaptopBatteryOnACharger) {
    displayDevice.percentage = 66.5;
    displayDevice.state = 1; // charging
    displayDevice.timeToFull = 2400;
    battery.percentage = 60; // the display device speaks for all batteries
    battery.energyFull = 45.25;
    battery.energyFullDesign = 57.0;
    battery.chargeCycles = 212;
    battery.temperature = 31.5;
    upower.onBattery = false;
    sysfs.write("ADP1/type", "Mains\n");
    sysfs.write("ADP1/online", "1\n");
    // The kernel gives power in microwatts, so 65000000 is read as 65.0 W. The wattage comes from
    // this folder even though UPower answers for the rest.
    sysfs.write("ADP1/power_now", "65000000\n");
    serve();

    const auto r = reader().read();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->percentage, 66.5);
    EXPECT_TRUE(r->charging);
    EXPECT_TRUE(r->externalPower);
    EXPECT_EQ(r->secondsToFull, 2400);
    EXPECT_EQ(r->secondsToEmpty, std::nullopt);
    EXPECT_EQ(r->unit, BatteryReading::Unit::milliwattHours);
    // UPower gives energy in watt hours and the reading is in milliwatt hours: 45.25 becomes 45250
    // and 57.0 becomes 57000.
    EXPECT_EQ(r->fullCapacity, 45250);
    EXPECT_EQ(r->designCapacity, 57000);
    EXPECT_EQ(r->cycles, 212);
    EXPECT_EQ(r->temperature, 31.5);
    EXPECT_EQ(r->chargerWatts, 65.0);
}

TEST_F(UPowerBatteryTest, UnknownFiguresStayAbsent) {
    displayDevice.percentage = 40;
    displayDevice.timeToEmpty = 5400;
    battery.energyFull = 40;
    serve();
    const auto r = reader().read();
    ASSERT_TRUE(r);
    // Follows from OnBattery, which this test leaves at true; the charger test sets it to false
    // and gets external power.
    EXPECT_FALSE(r->externalPower);
    EXPECT_EQ(r->secondsToEmpty, 5400);
    EXPECT_EQ(r->designCapacity, std::nullopt);
    EXPECT_EQ(r->cycles, std::nullopt);      // -1: not known
    EXPECT_EQ(r->temperature, std::nullopt); // 0: not known
    EXPECT_EQ(r->chargerWatts, std::nullopt);
}

TEST_F(UPowerBatteryTest, ADesktopHasNoReadingEvenWhenTheKernelListsAPeripheral) {
    upower.devices = {QDBusObjectPath(ac), QDBusObjectPath(mouse)};
    displayDevice.type = 0;
    displayDevice.isPresent = false;
    sysfs.write("BAT9/type", "Battery\n"); // not what UPower says: UPower wins
    sysfs.write("BAT9/capacity", "12\n");
    serve();
    EXPECT_EQ(reader().read(), std::nullopt);
}

// serve() is not called, so nobody owns the service name although the objects are registered on
// the peer connection.
TEST_F(UPowerBatteryTest, WithoutUPowerTheKernelsSuppliesAnswer) {
    sysfs.write("BAT0/type", "Battery\n");
    sysfs.write("BAT0/capacity", "77\n");
    const auto r = reader().read();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->percentage, 77);
}

} // namespace

#include "UPowerBatteryTest.moc"
