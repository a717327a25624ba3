#pragma once

#include "platform/Battery.h"
#include "platform/linux/SysfsBattery.h"

#include <QDBusConnection>
#include <QVariantMap>

// UPower (org.freedesktop.UPower): the display device for the charge, state
// and times, the first laptop battery among its devices for the capacities,
// cycles and temperature, and OnBattery for external power. UPower does not
// tell a charger's power; that comes from the kernel's supplies. Where
// UPower does not answer, the kernel's supplies alone.
class UPowerBattery final : public Battery {
public:
    UPowerBattery(QDBusConnection bus, QString sysfsRoot = QStringLiteral("/sys/class/power_supply"));
    std::optional<BatteryReading> read() const override;

private:
    std::optional<QVariantMap> properties(const QString& path, const QString& interface) const;

    QDBusConnection bus_;
    SysfsBattery sysfs_;
};
