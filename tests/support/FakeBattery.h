#pragma once

#include "platform/Battery.h"

// A battery whose reading the test sets; nothing for a machine without one.
class FakeBattery final : public Battery {
public:
    std::optional<BatteryReading> read() const override {
        ++reads;
        return reading;
    }
    std::optional<BatteryReading> reading;
    mutable int reads = 0;
};
