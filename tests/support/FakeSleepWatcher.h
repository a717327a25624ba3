#pragma once

#include "platform/SleepWatcher.h"

// A machine that sleeps and wakes when the test says so.
class FakeSleepWatcher final : public SleepWatcher {
public:
    using SleepWatcher::SleepWatcher;
    void sleep() { Q_EMIT willSleep(); }
    void wake() { Q_EMIT didWake(); }
};
