/*
 * Folds the system's sleep, wake and session events into one paused flag and announces its changes
 * through changed(). The constructor registers the shared monitor, but no event reaches the flag
 * until start() connects them.
 */
#include "app/Power.h"

#include "platform/Power.h"

namespace {
Power* sharedMonitor = nullptr;
} // namespace

Power::Power(PowerEvents& events, QObject* parent) : QObject(parent), events_(events) {
    if (!sharedMonitor)
        sharedMonitor = this;
}

Power::~Power() {
    // Only the registered monitor clears the pointer, so destroying a second one leaves the shared
    // one in place.
    if (sharedMonitor == this)
        sharedMonitor = nullptr;
}

Power* Power::shared() {
    return sharedMonitor;
}

bool Power::isPaused() {
    return sharedMonitor && sharedMonitor->paused();
}

void Power::start() {
    if (started_)
        return;
    started_ = true;
    connect(&events_, &PowerEvents::screensDidSleep, this, [this] { setPaused(true); });
    connect(&events_, &PowerEvents::screensDidWake, this, [this] { setPaused(false); });
    connect(&events_, &PowerEvents::sessionDidResignActive, this, [this] { setPaused(true); });
    connect(&events_, &PowerEvents::sessionDidBecomeActive, this, [this] { setPaused(false); });
    // The screens go dark with the machine.
    connect(&events_, &PowerEvents::systemWillSleep, this, [this] { setPaused(true); });
    connect(&events_, &PowerEvents::systemDidWake, this, [this] { setPaused(false); });
    // Forwarded directly, so changed() can arrive with paused() unaltered.
    connect(&events_, &PowerEvents::lowPowerModeChanged, this, &Power::changed);
}

void Power::setPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    Q_EMIT changed();
}

bool Power::lowPowerMode() const {
    return events_.lowPowerMode();
}
