#include "tool/NotchMetrics.h"

#include "platform/Screens.h"

#include <QtGlobal>

NotchMetrics NotchMetrics::detect(const ScreenInfo& screen) {
    return detect(screen, simulationSwitch());
}

NotchMetrics NotchMetrics::detect(const ScreenInfo& screen, bool simulate) {
    // Both side areas are needed for the width: a frame 1500 wide with areas of 650 each leaves
    // 200.
    if (!simulate && screen.safeAreaTop > 0 && screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
        return {screen.frame.width() - screen.auxiliaryTopLeftArea->width() -
                    screen.auxiliaryTopRightArea->width(),
                screen.safeAreaTop, true};
    }
    // The height of the top panel's band (y grows downward).
    const double band = screen.visibleFrame.top() - screen.frame.top();
    // A band of 28 is used as it is; one of 10 or less gives 24.
    return {simulatedWidth, band > 10 ? band : statusBarThickness + 2.0, false};
}

bool NotchMetrics::simulationSwitchIsOn(const std::optional<QByteArray>& value) {
    return value && *value == "1";
}

bool NotchMetrics::simulationSwitch() {
    static const bool on = simulationSwitchIsOn(qEnvironmentVariableIsSet("JORV_SIMULATE_NOTCH")
                                                    ? std::optional(qgetenv("JORV_SIMULATE_NOTCH"))
                                                    : std::nullopt);
    return on;
}
