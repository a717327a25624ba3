#pragma once

#include "platform/DisplaySleep.h"

// Counts suspensions; `refuse` plays a desktop without an X server.
class FakeDisplaySleep final : public DisplaySleep {
public:
    bool suspend() override {
        ++suspends;
        if (refuse)
            return false;
        suspended = true;
        return true;
    }
    void resume() override {
        ++resumes;
        suspended = false;
    }

    bool refuse = false;
    bool suspended = false;
    int suspends = 0;
    int resumes = 0;
};
