#pragma once

#include <QColor>
#include <QString>

#include <optional>

class Battery;
struct BatteryReading;

// One snapshot of the internal battery, read on demand.
struct BatteryInfo {
    enum class CapacityUnit { milliampHours, milliwattHours };

    int percent = 0;
    bool charging = false;
    bool pluggedIn = false;
    std::optional<double> health; // full-charge over design capacity, at most 1
    std::optional<qint64> cycles;
    std::optional<qint64> designCapacity;
    std::optional<qint64> fullCapacity;
    // The unit of both capacities: Linux batteries report charge (mAh) or
    // energy (mWh).
    CapacityUnit capacityUnit = CapacityUnit::milliampHours;
    std::optional<double> temperature; // degrees Celsius
    std::optional<int> adapterWatts;
    std::optional<int> minutesRemaining; // to full while charging, else to empty
    bool operator==(const BatteryInfo&) const = default;

    // A fresh snapshot; nothing on a machine without a battery.
    static std::optional<BatteryInfo> read();
    static std::optional<BatteryInfo> read(const Battery& battery);
    static BatteryInfo from(const BatteryReading& reading);

    struct Verdict {
        QString label;
        QColor color;
        bool operator==(const Verdict&) const = default;
    };
    // "Good", "Fair", "Service recommended" or "Unknown", with its colour.
    Verdict healthVerdict() const;
};
