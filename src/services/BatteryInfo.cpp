#include "services/BatteryInfo.h"

#include "platform/Battery.h"
#include "ui/Colors.h"
#include "ui/Theme.h"
#include "ui/Paint.h"

#include <algorithm>
#include <cmath>

std::optional<BatteryInfo> BatteryInfo::read() {
    return read(Battery::system());
}

std::optional<BatteryInfo> BatteryInfo::read(const Battery& battery) {
    const std::optional<BatteryReading> reading = battery.read();
    if (!reading)
        return std::nullopt;
    return from(*reading);
}

BatteryInfo BatteryInfo::from(const BatteryReading& r) {
    BatteryInfo info;
    info.percent = int(std::lround(r.percentage)); // halves away from zero
    info.charging = r.charging;
    info.pluggedIn = r.externalPower;
    info.designCapacity = r.designCapacity;
    info.fullCapacity = r.fullCapacity;
    info.capacityUnit = r.unit == BatteryReading::Unit::milliwattHours ? CapacityUnit::milliwattHours
                                                                       : CapacityUnit::milliampHours;
    if (r.fullCapacity && r.designCapacity && *r.designCapacity >= 1)
        info.health = std::min(1.0, double(*r.fullCapacity) / double(*r.designCapacity));
    info.cycles = r.cycles;
    if (r.temperature && *r.temperature >= 0.01)
        info.temperature = r.temperature;
    if (r.chargerWatts && std::isfinite(*r.chargerWatts))
        info.adapterWatts = int(std::lround(*r.chargerWatts));
    const std::optional<qint64> seconds = r.charging ? r.secondsToFull : r.secondsToEmpty;
    if (seconds) {
        const qint64 minutes = std::llround(double(*seconds) / 60.0);
        if (minutes >= 1 && minutes <= 5999)
            info.minutesRemaining = int(minutes);
    }
    return info;
}

BatteryInfo::Verdict BatteryInfo::healthVerdict() const {
    if (!health)
        return {QStringLiteral("Unknown"), whiteAt(128 / 255.0)};
    if (*health >= 0.85)
        return {QStringLiteral("Good"), Theme::green};
    if (*health >= 0.80)
        return {QStringLiteral("Fair"), Theme::yellow};
    return {QStringLiteral("Service recommended"), Theme::red};
}
