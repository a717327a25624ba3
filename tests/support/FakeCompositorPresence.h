#pragma once

#include "platform/CompositorPresence.h"

// A compositing manager that the test starts and stops; in place of the
// desktop's own while it lives.
class FakeCompositorPresence final : public CompositorPresence {
public:
    explicit FakeCompositorPresence(bool compositing) : compositing_(compositing) {
        CompositorPresence::setSystem(this);
    }
    ~FakeCompositorPresence() override { CompositorPresence::setSystem(nullptr); }

    bool compositing() const override { return compositing_; }
    void set(bool compositing) {
        if (compositing == compositing_)
            return;
        compositing_ = compositing;
        Q_EMIT compositingChanged(compositing);
    }

private:
    bool compositing_;
};
