#pragma once

#include "platform/Battery.h"

#include <QString>

// The kernel's power-supply class: the first present BAT* supply of type
// Battery, and for external power and the charger's watts the Mains and USB
// supplies beside it.
class SysfsBattery final : public Battery {
public:
    explicit SysfsBattery(QString root = QStringLiteral("/sys/class/power_supply"));
    std::optional<BatteryReading> read() const override;

    // An online Mains or USB supply; its power where it tells (power_now, else
    // its voltage times current_max).
    struct Charger {
        bool online = false;
        std::optional<double> watts;
    };
    Charger charger() const;

private:
    QString root_;
};
