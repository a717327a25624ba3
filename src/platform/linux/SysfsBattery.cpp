/*
 * Reads the battery's and the charger's state from small text files in the folders below root_.
 * The helpers build on each other: text reads and trims one attribute, number parses it, and milli
 * and positive drop figures that are not above zero, so a missing or malformed attribute ends as
 * nullopt. read takes the first battery that yields a percentage and asks charger about outside
 * power. Nothing is cached between calls.
 */
#include "platform/linux/SysfsBattery.h"

#include "platform/NamedFile.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

std::optional<QString> text(const QDir& dir, const char* name) {
    // An attribute is at most a page; its file says it is one, whatever it holds.
    const std::optional<QByteArray> bytes = namedFile::read(dir.filePath(QString::fromLatin1(name)), 4096);
    if (!bytes)
        return std::nullopt;
    const QString value = QString::fromUtf8(*bytes).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<qint64> number(const QDir& dir, const char* name) {
    const auto value = text(dir, name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A positive figure in millionths (µAh, µWh, µV) in thousandths (mAh, mWh).
std::optional<qint64> milli(const QDir& dir, const char* name) {
    // Rounds to the nearest thousandth: 4521600 µAh becomes 4522 mAh.
    const auto micro = number(dir, name);
    if (!micro || *micro <= 0)
        return std::nullopt;
    return std::llround(double(*micro) / 1000.0);
}

std::optional<qint64> positive(const QDir& dir, const char* name) {
    const auto n = number(dir, name);
    return n && *n > 0 ? n : std::nullopt;
}

} // namespace

SysfsBattery::SysfsBattery(QString root) : root_(std::move(root)) {}

SysfsBattery::Charger SysfsBattery::charger() const {
    Charger charger;
    const QDir root(root_);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(name));
        const QString type = text(dir, "type").value_or(QString());
        if (type != u"Mains" && !type.startsWith(u"USB"))
            continue;
        // A supply without a readable "online" counts as offline.
        if (number(dir, "online").value_or(0) != 1)
            continue;
        charger.online = true;
        std::optional<double> watts;
        // Microwatts to watts: 60000000 is 60 W.
        if (const auto power = positive(dir, "power_now")) {
            watts = double(*power) / 1e6;
        } else {
            const auto volts =
                positive(dir, "voltage_now") ? positive(dir, "voltage_now") : positive(dir, "voltage_max");
            const auto amps = positive(dir, "current_max");
            // Microvolts and microamperes are each scaled down: 20000000 and 3250000 give 20 V ×
            // 3.25 A = 65 W. With either figure missing, the supply still counts as online but
            // adds no watts.
            if (volts && amps)
                watts = double(*volts) / 1e6 * double(*amps) / 1e6;
        }
        // With several supplies online, the strongest known figure is kept.
        if (watts && (!charger.watts || *watts > *charger.watts))
            charger.watts = watts;
    }
    return charger;
}

std::optional<BatteryReading> SysfsBattery::read() const {
    const QDir root(root_);
    const QStringList names =
        root.entryList({QStringLiteral("BAT*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QDir dir(root.filePath(name));
        if (text(dir, "type").value_or(QString()) != u"Battery")
            continue;
        // Only an explicit 0 rules the battery out; a missing "present" counts as present.
        if (number(dir, "present").value_or(1) == 0)
            continue;

        BatteryReading reading;
        const auto chargeNow = milli(dir, "charge_now");
        const auto chargeFull = milli(dir, "charge_full");
        const auto energyNow = milli(dir, "energy_now");
        const auto energyFull = milli(dir, "energy_full");
        // The kernel's own percentage comes first. Otherwise it is computed from a pair in the
        // same unit: 30000 of 40000 mWh gives 75.
        if (const auto capacity = number(dir, "capacity"))
            reading.percentage = double(*capacity);
        else if (energyNow && energyFull)
            reading.percentage = double(*energyNow) * 100.0 / double(*energyFull);
        else if (chargeNow && chargeFull)
            reading.percentage = double(*chargeNow) * 100.0 / double(*chargeFull);
        else
            continue; // no charge figure at all: not a battery we can show

        const QString status = text(dir, "status").value_or(QString());
        reading.charging = status == u"Charging";
        const Charger line = charger();
        // The battery's status can also show outside power, so a machine whose supply reports
        // nothing still reads as plugged in while charging, full or held at its level.
        reading.externalPower =
            line.online || reading.charging || status == u"Full" || status == u"Not charging";
        if (line.online)
            reading.chargerWatts = line.watts;

        // A design charge alone is enough to choose milliampere-hours; fullCapacity is then left
        // empty rather than filled from the energy figures, which would mix units.
        if (chargeFull || milli(dir, "charge_full_design")) {
            reading.unit = BatteryReading::Unit::milliampHours;
            reading.fullCapacity = chargeFull;
            reading.designCapacity = milli(dir, "charge_full_design");
        } else {
            reading.unit = BatteryReading::Unit::milliwattHours;
            reading.fullCapacity = energyFull;
            reading.designCapacity = milli(dir, "energy_full_design");
        }
        // Many firmwares report 0 cycles when they do not count them.
        reading.cycles = positive(dir, "cycle_count");
        // Tenths of a degree: 305 is 30.5. Zero and negative values are kept, which is why this
        // uses number and not positive.
        if (const auto tenths = number(dir, "temp"))
            reading.temperature = double(*tenths) / 10.0;
        reading.secondsToFull = positive(dir, "time_to_full_now");
        reading.secondsToEmpty = positive(dir, "time_to_empty_now");
        return reading;
    }
    return std::nullopt;
}
