/*
 * Returns an idle time the test sets; `reads` is mutable because the const idleSeconds() counts
 * its calls.
 */
#pragma once

#include "platform/IdleTime.h"

// Idle seconds that the test sets.
class FakeIdleTime final : public IdleTime {
public:
    double idleSeconds() const override {
        ++reads;
        return seconds_;
    }
    void set(double seconds) { seconds_ = seconds; }
    mutable int reads = 0;

private:
    double seconds_ = 0.0;
};
