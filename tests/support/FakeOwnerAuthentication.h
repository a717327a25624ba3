#pragma once

#include "platform/OwnerAuthentication.h"

#include <QStringList>

#include <functional>
#include <utility>

// An owner check the test answers: at once with a chosen result, or held
// until the test calls answer().
class FakeOwnerAuthentication final : public OwnerAuthentication {
public:
    bool canAuthenticate() override { return available; }
    bool hasSecret() override { return available && secret; }
    void authenticate(const QString& reason, std::function<void(Result)> done) override {
        reasons << reason;
        if (pending) {
            done(Result::cancelled);
            return;
        }
        if (!hold) {
            done(available ? result : Result::unavailable);
            return;
        }
        pending = std::move(done);
    }
    // Completes the held request; false when none was open.
    bool answer(Result r) {
        if (!pending)
            return false;
        auto done = std::exchange(pending, {});
        done(r);
        return true;
    }

    bool available = true;
    bool secret = true; // a usable password or an enrolled finger
    Result result = Result::success;
    bool hold = false;
    QStringList reasons;
    std::function<void(Result)> pending;
};
