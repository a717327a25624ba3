/*
 * Checks the spring maths against the closed-form step response, then checks that the easing
 * curves and a QVariantAnimation reproduce the same motion. A spring is given by its response and
 * damping fraction; displacement() runs from 0 towards 1, and settleDuration() says when it stays
 * within settleTolerance. That duration, rounded to whole milliseconds, is also the time base of
 * the curves and animations, so a change in settling shifts what the later tests expect.
 */
#include "ui/Spring.h"

#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Peak of an under-damped step response: 1 + e^(-πζ/√(1-ζ²)) at t = π/ω_d.
double analyticPeak(const Spring& s) {
    // Needs a damping fraction below 1, where the root is real and not zero. For 0.8 the root is
    // 0.6 and the peak 1 + e^(-4.19), about 1.015; for 0.72 the peak is about 1.038.
    const double z = s.dampingFraction;
    return 1.0 + std::exp(-std::numbers::pi * z / std::sqrt(1.0 - z * z));
}

double peakTime(const Spring& s) {
    const double z = s.dampingFraction;
    return s.response / (2.0 * std::sqrt(1.0 - z * z));
}

TEST(Spring, StiffnessAndDampingFromResponseAndFraction) {
    const Spring& snappy = springSnappy();
    EXPECT_DOUBLE_EQ(snappy.response, 0.46);
    EXPECT_DOUBLE_EQ(snappy.dampingFraction, 0.8);
    // For a unit mass the stiffness is (2π / 0.46)² and the damping 2 · 0.8 · (2π / 0.46).
    EXPECT_NEAR(snappy.stiffness(), 186.5710, 1e-3);
    EXPECT_NEAR(snappy.damping(), 21.8546, 1e-3);
    EXPECT_DOUBLE_EQ(springQuick().response, 0.28);
    EXPECT_DOUBLE_EQ(springQuick().dampingFraction, 0.72);
}

TEST(Spring, SharedSpringsRiseOvershootSlightlyAndSettleAtOne) {
    for (const Spring* s : {&springSnappy(), &springQuick()}) {
        SCOPED_TRACE(s->response);
        EXPECT_EQ(s->displacement(0.0), 0.0);
        EXPECT_EQ(s->displacement(-1.0), 0.0);
        // Released from rest: the curve starts flat.
        EXPECT_LT(s->displacement(1e-4), 1e-4);

        const double settle = s->settleDuration();
        EXPECT_GT(settle, s->response);
        EXPECT_LT(settle, 3.0 * s->response);

        // Rising monotonically up to the first peak, which is a small overshoot.
        const double peak = peakTime(*s);
        double last = 0.0;
        for (double t = 0.001; t <= peak; t += 0.001) {
            const double x = s->displacement(t);
            EXPECT_GE(x, last) << t;
            last = x;
        }
        EXPECT_NEAR(s->displacement(peak), analyticPeak(*s), 1e-9);
        EXPECT_GT(s->displacement(peak), 1.01);
        EXPECT_LT(s->displacement(peak), 1.05);

        // Settled: never again farther than the tolerance from 1.
        for (double t = settle; t < settle + 5.0; t += 0.0005)
            ASSERT_LE(std::abs(s->displacement(t) - 1.0), Spring::settleTolerance) << t;
        // ...and not settled much earlier than claimed.
        bool outside = false;
        // The curve swings through 1, so one sample could hit a crossing and look settled.
        // Scanning the last fifth of the duration needs just one point outside.
        for (double t = 0.8 * settle; t < settle; t += 0.0005)
            outside = outside || std::abs(s->displacement(t) - 1.0) > 0.2 * Spring::settleTolerance;
        EXPECT_TRUE(outside);
    }
    EXPECT_GT(analyticPeak(springQuick()), analyticPeak(springSnappy()));
}

TEST(Spring, CriticalAndOverDampedNeverOvershoot) {
    // The third spring is just under critical, where √(1-ζ²) is about 4.5e-5 and dividing by it
    // could lose precision. Its first peak would come after more than an hour, so within the
    // sampled time it must behave like the critical one.
    for (const Spring s : {Spring{0.5, 1.0}, Spring{0.5, 2.0}, Spring{0.5, 1.0 - 1e-9}}) {
        SCOPED_TRACE(s.dampingFraction);
        const double settle = s.settleDuration();
        EXPECT_GT(settle, 0.0);
        // Without a swing the curve enters the tolerance band from below once, so the remaining
        // distance at the settle time equals the tolerance itself.
        EXPECT_NEAR(1.0 - s.displacement(settle), Spring::settleTolerance, 1e-9);
        double last = 0.0;
        for (double t = 0.001; t < settle + 1.0; t += 0.001) {
            const double x = s.displacement(t);
            ASSERT_GE(x, last) << t;
            ASSERT_LE(x, 1.0) << t;
            last = x;
        }
    }
    // More damping is slower to arrive.
    const Spring critical{0.5, 1.0};
    const Spring over{0.5, 2.0};
    EXPECT_GT(over.settleDuration(), critical.settleDuration());
}

TEST(Spring, EasingCurvesFollowTheSpringOverItsSettleDuration) {
    struct Case {
        const Spring& spring;
        QEasingCurve curve;
    } cases[] = {{springSnappy(), springSnappyCurve()}, {springQuick(), springQuickCurve()}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.curve.type(), QEasingCurve::Custom);
        EXPECT_EQ(c.curve.valueForProgress(0.0), 0.0);
        EXPECT_EQ(c.curve.valueForProgress(1.0), 1.0);
        // Animations count in whole milliseconds, so progress is scaled by the rounded duration;
        // the unrounded one would miss the 1e-12 bound.
        const double duration = std::lround(c.spring.settleDuration() * 1000.0) / 1000.0;
        for (double p : {0.05, 0.2, 0.5, 0.9, 0.999})
            EXPECT_NEAR(c.curve.valueForProgress(p), c.spring.displacement(p * duration), 1e-12) << p;
    }
}

TEST(Spring, AnimationRunsTheSpringFromStartToEndValue) {
    QVariantAnimation animation;
    applySpringSnappy(&animation);
    animation.setStartValue(10.0);
    animation.setEndValue(110.0);
    const int duration = animation.duration();
    EXPECT_EQ(duration, std::lround(springSnappy().settleDuration() * 1000.0));

    // Setting the time by hand moves the animation without starting it, so no event loop or wall
    // clock is involved.
    animation.setCurrentTime(0);
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 10.0);
    double maxValue = 0.0;
    for (int ms = 1; ms < duration; ++ms) {
        animation.setCurrentTime(ms);
        const double value = animation.currentValue().toDouble();
        EXPECT_NEAR(value, 10.0 + 100.0 * springSnappy().displacement(ms / 1000.0), 1e-9) << ms;
        maxValue = std::max(maxValue, value);
    }
    // The overshoot must survive interpolation past the end value: a peak of about 1.015 gives 10
    // + 101.5, about 111.5.
    EXPECT_GT(maxValue, 110.0);
    EXPECT_LT(maxValue, 115.0);
    animation.setCurrentTime(duration);
    EXPECT_DOUBLE_EQ(animation.currentValue().toDouble(), 110.0);

    QVariantAnimation quick;
    applySpringQuick(&quick);
    EXPECT_EQ(quick.duration(), std::lround(springQuick().settleDuration() * 1000.0));
    EXPECT_LT(quick.duration(), duration);
    EXPECT_EQ(quick.easingCurve().type(), QEasingCurve::Custom);
}

} // namespace
