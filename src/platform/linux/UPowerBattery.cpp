/*
 * Builds one battery reading from UPower over D-Bus, with the kernel's supplies filling in. read()
 * asks for the manager's properties first and turns to sysfs when they do not come. It then looks
 * for a display device and a laptop battery, lets each replace the other, and fills the reading
 * from both. Every request blocks, and no reply is kept between reads.
 */
#include "platform/linux/UPowerBattery.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <cmath>

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString rootPath = QStringLiteral("/org/freedesktop/UPower");
const QString displayPath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
constexpr int timeoutMs = 2000;

// UPower's device types and states.
constexpr uint typeBattery = 2;
constexpr uint stateCharging = 1;
constexpr uint stateFull = 4;
constexpr uint statePendingCharge = 5;

// A missing Type reads as 0 and is refused, while a missing PowerSupply or IsPresent counts as
// true. PowerSupply leaves out batteries that do not power the machine, such as a wireless
// mouse's.
bool isLaptopBattery(const QVariantMap& device) {
    return device.value(QStringLiteral("Type")).toUInt() == typeBattery &&
           device.value(QStringLiteral("PowerSupply"), true).toBool() &&
           device.value(QStringLiteral("IsPresent"), true).toBool();
}

// A missing key gives an invalid variant, whose conversion fails; zero, which UPower reports for
// an unknown time, is dropped too.
std::optional<double> positiveNumber(const QVariantMap& device, const char* key) {
    const QVariant value = device.value(QString::fromLatin1(key));
    bool ok = false;
    const double n = value.toDouble(&ok);
    return ok && n > 0 ? std::optional<double>(n) : std::nullopt;
}

std::optional<qint64> wattHoursAsMilli(const QVariantMap& device, const char* key) {
    const auto wh = positiveNumber(device, key);
    // UPower gives energy in watt-hours: 50.12 becomes 50120.
    return wh ? std::optional<qint64>(std::llround(*wh * 1000.0)) : std::nullopt;
}

} // namespace

UPowerBattery::UPowerBattery(QDBusConnection bus, QString sysfsRoot)
    : bus_(std::move(bus)), sysfs_(std::move(sysfsRoot)) {}

std::optional<QVariantMap> UPowerBattery::properties(const QString& path, const QString& interface) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << interface;
    const QDBusReply<QVariantMap> reply = bus_.call(call, QDBus::Block, timeoutMs);
    // Invalid on an error, a timeout or a reply of another type.
    if (!reply.isValid())
        return std::nullopt;
    return reply.value();
}

std::optional<BatteryReading> UPowerBattery::read() const {
    if (!bus_.isConnected())
        return sysfs_.read();
    const std::optional<QVariantMap> manager = properties(rootPath, service);
    if (!manager)
        return sysfs_.read(); // no UPower on this bus

    // The display device stands for all batteries together; the first laptop
    // battery has the capacities. Either stands in for the other.
    std::optional<QVariantMap> display = properties(displayPath, deviceInterface);
    // UPower offers a display device even on a machine without a battery, so its presence alone
    // proves nothing.
    if (display && !isLaptopBattery(*display))
        display.reset();
    std::optional<QVariantMap> battery;
    QDBusMessage enumerate =
        QDBusMessage::createMethodCall(service, rootPath, service, QStringLiteral("EnumerateDevices"));
    const QDBusReply<QList<QDBusObjectPath>> devices = bus_.call(enumerate, QDBus::Block, timeoutMs);
    if (devices.isValid()) {
        // Each device costs another round trip of up to timeoutMs, so the search ends at the first
        // match.
        for (const QDBusObjectPath& path : devices.value()) {
            const auto device = properties(path.path(), deviceInterface);
            if (device && isLaptopBattery(*device)) {
                battery = device;
                break;
            }
        }
    }
    if (!battery)
        battery = display;
    if (!display)
        display = battery;
    // After the two fallbacks either both are set or neither is, so this one test also covers the
    // uses of display below.
    if (!battery)
        return std::nullopt; // UPower knows the machine: it has no battery

    BatteryReading reading;
    reading.percentage = display->value(QStringLiteral("Percentage")).toDouble();
    const uint state = display->value(QStringLiteral("State")).toUInt();
    reading.charging = state == stateCharging;
    const QVariant onBattery = manager->value(QStringLiteral("OnBattery"));
    // OnBattery decides when it is there; otherwise the battery's state does, and a full battery
    // or one waiting to charge counts as plugged in.
    reading.externalPower = onBattery.isValid()
                                ? !onBattery.toBool()
                                : state == stateCharging || state == stateFull || state == statePendingCharge;
    if (const auto seconds = positiveNumber(*display, "TimeToFull"))
        reading.secondsToFull = qint64(*seconds);
    if (const auto seconds = positiveNumber(*display, "TimeToEmpty"))
        reading.secondsToEmpty = qint64(*seconds);

    reading.unit = BatteryReading::Unit::milliwattHours;
    reading.fullCapacity = wattHoursAsMilli(*battery, "EnergyFull");
    reading.designCapacity = wattHoursAsMilli(*battery, "EnergyFullDesign");
    // -1 when unknown.
    const QVariant cycles = battery->value(QStringLiteral("ChargeCycles"));
    if (cycles.isValid() && cycles.toLongLong() >= 0)
        reading.cycles = cycles.toLongLong();
    reading.temperature = positiveNumber(*battery, "Temperature");

    // The charger is looked up only on external power; on battery, chargerWatts keeps its default.
    if (reading.externalPower) {
        const SysfsBattery::Charger charger = sysfs_.charger();
        reading.chargerWatts = charger.watts;
    }
    return reading;
}

Battery& Battery::system() {
    // Lives as long as the process.
    static auto* battery = new UPowerBattery(QDBusConnection::systemBus());
    return *battery;
}
