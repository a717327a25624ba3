#pragma once

#include "platform/IdleTime.h"

// Idle seconds that the test sets.
class FakeIdleTime final : public IdleTime {
public:
    double idleSeconds() const override { return seconds_; }
    void set(double seconds) { seconds_ = seconds; }

private:
    double seconds_ = 0.0;
};
