#pragma once

#include <optional>

struct DisplayOutput;

// The built-in panel's backlight: read from /sys/class/backlight, set through
// logind (no root needed).
class Backlight {
public:
    virtual ~Backlight() = default;
    virtual bool supported(const DisplayOutput& output) = 0;
    // 0 to 1.
    virtual std::optional<double> read(const DisplayOutput& output) = 0;
    virtual void set(const DisplayOutput& output, double level) = 0;

    static Backlight& system();
};
