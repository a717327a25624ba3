/*
 * Lets a test emit the screen, session and machine power signals by plain calls. Only the low
 * power mode is kept as state.
 */
#pragma once

#include "platform/Power.h"

// Power events that the test sends.
class FakePowerEvents final : public PowerEvents {
public:
    using PowerEvents::PowerEvents;

    bool lowPowerMode() const override { return lowPower_; }

    void screensSleep() { Q_EMIT screensDidSleep(); }
    void screensWake() { Q_EMIT screensDidWake(); }
    void sessionResign() { Q_EMIT sessionDidResignActive(); }
    void sessionBecomeActive() { Q_EMIT sessionDidBecomeActive(); }
    void machineSleep() { Q_EMIT systemWillSleep(); }
    void machineWake() { Q_EMIT systemDidWake(); }
    void setLowPowerMode(bool on) {
        // Stored before the signal, so a slot calling lowPowerMode() gets the new value. Setting
        // the same value again still emits.
        lowPower_ = on;
        Q_EMIT lowPowerModeChanged();
    }

private:
    bool lowPower_ = false;
};
