#pragma once

#include "support/MotionFrames.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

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
    // Qt restarts its clock at 0 when its animations resume after an event
    // loop has run dry of them, without restarting a driver that runs; a
    // test that waits on real events between two motions starts the second
    // on a fresh clock.
    void restart() {
        uninstall();
        now_ = startedAt_ = 0;
        install();
    }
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

namespace motiontest {

// `w` drawn at 2x over black as it is now, mid-motion included, saved as
// TALLYO_TEST_OUTPUT_DIR/motion/<name>.png.
inline QImage frame(QWidget& w, const QString& name) {
    return motionframes::frame(w, QStringLiteral("motion"), name);
}

// The moments a motion is sampled at: its start, two middles and its end
// (past the settle duration of `spring`).
inline QList<int> samples(double settleSeconds) {
    return {0, 60, 150, int(settleSeconds * 1000) + 20};
}

// The animations running under `w` that last as long as `spring` settles:
// the snapshots of its transitions among them.
inline QList<QVariantAnimation*> running(const QWidget& w, const Spring& spring) {
    QList<QVariantAnimation*> out;
    for (QVariantAnimation* a : w.findChildren<QVariantAnimation*>())
        if (motionframes::running(a) && a->duration() == std::lround(spring.settleDuration() * 1000))
            out << a;
    return out;
}

// `w` drawn at the start, a quarter in and the end of `moving`, every one of
// them held at the same moment, saved as <name>-start, -middle and -end.
inline void frames(QWidget& w, const QList<QVariantAnimation*>& moving, const QString& name) {
    const int d = moving.first()->duration();
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {d / 4, "middle"}, {d - 1, "end"}}) {
        for (QVariantAnimation* a : moving)
            motionframes::at(a, ms);
        frame(w, name + QStringLiteral("-") + QLatin1String(moment));
    }
}

// A Pulse's opacity `ms` into its period: full, its low at the half, full again.
inline double pulseOpacity(int ms, int periodMs, double low) {
    const double phase = double(ms) / periodMs;
    return low + (1.0 - low) * (0.5 + 0.5 * std::cos(2.0 * 3.14159265358979323846 * phase));
}

} // namespace motiontest
