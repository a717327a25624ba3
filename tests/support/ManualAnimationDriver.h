#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

// Drives every Qt animation of the test by hand: time stands still until
// advance(ms), so a frame can be sampled at an exact moment of a spring.
// Installed for its lifetime.
class ManualAnimationDriver : public QAnimationDriver {
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }

    // Lets animations started since the last call join the clock (Qt starts
    // them from a queued call), then moves time on by `ms`.
    void advance(int ms) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        now_ += ms;
        advanceAnimation();
        QCoreApplication::sendPostedEvents();
    }
    void advance() override { advance(0); }
    qint64 elapsed() const override { return now_ - startedAt_; }

protected:
    void start() override {
        startedAt_ = now_;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
    qint64 startedAt_ = 0;
};
