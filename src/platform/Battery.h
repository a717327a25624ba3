#pragma once

#include <QtGlobal>

#include <optional>

// One reading of the machine's internal battery, in the units the system
// gives; a figure the system does not give is absent.
struct BatteryReading {
    enum class Unit { milliampHours, milliwattHours };

    double percentage = 0; // 0...100
    bool charging = false;
    bool externalPower = false; // on mains or another charger
    // The present full-charge and the design capacity, both in `unit`.
    std::optional<qint64> fullCapacity;
    std::optional<qint64> designCapacity;
    Unit unit = Unit::milliampHours;
    std::optional<qint64> cycles;
    std::optional<double> temperature; // degrees Celsius
    std::optional<double> chargerWatts;
    std::optional<qint64> secondsToFull;
    std::optional<qint64> secondsToEmpty;
    bool operator==(const BatteryReading&) const = default;
};

class Battery {
public:
    virtual ~Battery() = default;
    // Asks the system afresh; nothing when the machine has no battery or it
    // cannot be read. Synchronous and short.
    virtual std::optional<BatteryReading> read() const = 0;

    // UPower on the system bus; /sys/class/power_supply where UPower does
    // not answer.
    static Battery& system();
};
