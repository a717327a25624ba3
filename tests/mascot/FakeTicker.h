#pragma once

#include "mascot/JorvSprite.h"

#include <functional>
#include <memory>

// A repeating timer that fires only when the test moves simulated time on;
// the test keeps the state and drives `fire` itself.
class FakeTicker final : public JorvSprite::Ticker {
public:
    struct State {
        bool active = false;
        double interval = 0;
        double sinceFire = 0;
        int starts = 0;
        int fires = 0;
        std::function<void()> fire;
    };

    explicit FakeTicker(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void start(double intervalSeconds, std::function<void()> fire) override {
        state_->active = true;
        state_->interval = intervalSeconds;
        state_->sinceFire = 0;
        state_->fire = std::move(fire);
        ++state_->starts;
    }
    void stop() override {
        state_->active = false;
        state_->fire = nullptr;
    }
    bool active() const override { return state_->active; }

private:
    std::shared_ptr<State> state_;
};
