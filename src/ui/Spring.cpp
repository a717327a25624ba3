#include "ui/Spring.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// Within this of 1 the spring is treated as critically damped, where the
// under- and over-damped forms divide by zero.
constexpr double criticalBand = 1e-6;

double naturalFrequency(const Spring& s) {
    return twoPi / s.response;
}

// The settle moment of a curve that approaches 1 without overshoot: the
// deviation falls monotonically, so bisect for where it reaches the tolerance.
double settleMonotonic(const Spring& s, double tolerance) {
    auto deviation = [&](double t) { return 1.0 - s.displacement(t); };
    double hi = s.response;
    while (deviation(hi) > tolerance && hi < 1e6)
        hi *= 2.0;
    double lo = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (deviation(mid) > tolerance ? lo : hi) = mid;
    }
    return hi;
}

int durationMs(const Spring& s) {
    return int(std::lround(s.settleDuration() * 1000.0));
}

// `duration` is the animation's own (whole milliseconds), so progress maps to
// the same moment of the spring that the animation is at.
qreal eased(const Spring& s, double duration, qreal progress) {
    if (progress <= 0.0)
        return 0.0;
    // Land exactly on the end value; the last step is below the tolerance.
    if (progress >= 1.0)
        return 1.0;
    return s.displacement(progress * duration);
}

void apply(QVariantAnimation* animation, const Spring& s, QEasingCurve curve) {
    animation->setDuration(durationMs(s));
    animation->setEasingCurve(curve);
}

} // namespace

double Spring::stiffness() const {
    const double w = twoPi / response;
    return w * w;
}

double Spring::damping() const {
    return 2.0 * twoPi * dampingFraction / response;
}

double Spring::displacement(double t) const {
    if (t <= 0.0)
        return 0.0;
    if (!(response > 0.0))
        return 1.0;
    const double w0 = naturalFrequency(*this);
    const double zeta = dampingFraction;
    if (std::abs(zeta - 1.0) < criticalBand)
        return 1.0 - std::exp(-w0 * t) * (1.0 + w0 * t);
    if (zeta < 1.0) {
        const double wd = w0 * std::sqrt(1.0 - zeta * zeta);
        const double decay = zeta * w0;
        return 1.0 - std::exp(-decay * t) * (std::cos(wd * t) + decay / wd * std::sin(wd * t));
    }
    const double root = w0 * std::sqrt(zeta * zeta - 1.0);
    const double r1 = -zeta * w0 + root; // the slow root
    const double r2 = -zeta * w0 - root;
    return 1.0 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
}

double Spring::settleDuration(double tolerance) const {
    if (!(response > 0.0))
        return 0.0;
    if (!(dampingFraction > 0.0))
        return std::numeric_limits<double>::infinity(); // never comes to rest
    const double zeta = dampingFraction;
    if (zeta < 1.0 - criticalBand) {
        // The deviation stays inside its envelope e^(-ζω₀t) / √(1-ζ²).
        const double w0 = naturalFrequency(*this);
        const double t = std::log(1.0 / (tolerance * std::sqrt(1.0 - zeta * zeta))) / (zeta * w0);
        return std::max(t, 0.0);
    }
    return settleMonotonic(*this, tolerance);
}

const Spring& springSnappy() {
    static const Spring spring{0.46, 0.8};
    return spring;
}

const Spring& springQuick() {
    static const Spring spring{0.28, 0.72};
    return spring;
}

qreal springSnappyEasing(qreal progress) {
    static const double duration = durationMs(springSnappy()) / 1000.0;
    return eased(springSnappy(), duration, progress);
}

qreal springQuickEasing(qreal progress) {
    static const double duration = durationMs(springQuick()) / 1000.0;
    return eased(springQuick(), duration, progress);
}

QEasingCurve springSnappyCurve() {
    QEasingCurve curve;
    curve.setCustomType(&springSnappyEasing);
    return curve;
}

QEasingCurve springQuickCurve() {
    QEasingCurve curve;
    curve.setCustomType(&springQuickEasing);
    return curve;
}

void applySpringSnappy(QVariantAnimation* animation) {
    apply(animation, springSnappy(), springSnappyCurve());
}

void applySpringQuick(QVariantAnimation* animation) {
    apply(animation, springQuick(), springQuickCurve());
}
