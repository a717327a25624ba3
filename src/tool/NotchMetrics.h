#pragma once

#include <QByteArray>

#include <optional>

struct ScreenInfo;

// The notch of one screen: the cut-out at the top edge, real or simulated.
// On a screen without a camera housing, or while JORV_SIMULATE_NOTCH is "1",
// a notch 196 wide sits in the top panel's band.
struct NotchMetrics {
    static constexpr double simulatedWidth = 196.0;
    // The thickness of a standard top bar; the simulated notch is 2 higher
    // when the screen has no top band.
    static constexpr double statusBarThickness = 22.0;

    double width = simulatedWidth;
    // Measured down from the screen's top edge.
    double height = statusBarThickness + 2.0;
    // Only when read from a real camera housing.
    bool hasNotch = false;

    bool operator==(const NotchMetrics&) const = default;

    // The screen's notch, with the simulation switch of this process.
    static NotchMetrics detect(const ScreenInfo& screen);
    // The same with the switch given.
    static NotchMetrics detect(const ScreenInfo& screen, bool simulate);
    // JORV_SIMULATE_NOTCH is exactly "1"; read on the first call, then fixed
    // for the rest of the run.
    static bool simulationSwitch();
    // Whether a value of JORV_SIMULATE_NOTCH (nothing: unset) turns it on.
    static bool simulationSwitchIsOn(const std::optional<QByteArray>& value);
};
