#pragma once

#include <QEasingCurve>

class QVariantAnimation;

// A damped spring of unit mass given by its response (the period of the
// undamped oscillation, in seconds) and damping fraction (the share of
// critical damping). Animations follow its step response from 0 to 1.
struct Spring {
    double response = 0.5;
    double dampingFraction = 1.0;

    bool operator==(const Spring&) const = default;

    double stiffness() const; // (2π / response)²
    double damping() const;   // 4π · dampingFraction / response

    // The normalised displacement at `t` seconds after release from rest at 0
    // towards 1: 0 at t <= 0, overshooting 1 when under-damped, then settling.
    double displacement(double t) const;

    // Seconds until the displacement stays within `tolerance` of 1.
    double settleDuration(double tolerance = settleTolerance) const;

    static constexpr double settleTolerance = 1e-3;
};

// Panel-level changes: the notch opening and closing, page switches, toasts.
const Spring& springSnappy(); // response 0.46 s, damping fraction 0.8
// Small, direct feedback: hover highlights, press scaling, small toggles.
const Spring& springQuick(); // response 0.28 s, damping fraction 0.72

// The shared springs as easing functions of a progress 0...1 over their settle
// duration (QEasingCurve::setCustomType takes only a plain function).
qreal springSnappyEasing(qreal progress);
qreal springQuickEasing(qreal progress);
QEasingCurve springSnappyCurve();
QEasingCurve springQuickCurve();

// Make `animation` follow a shared spring: its duration becomes the settle
// duration and its easing the spring's step response. Start and end values
// are left to the caller.
void applySpringSnappy(QVariantAnimation* animation);
void applySpringQuick(QVariantAnimation* animation);
