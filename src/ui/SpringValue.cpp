/*
 * Drives one number along a spring through a linear QVariantAnimation whose interpolation applies
 * the spring's displacement. setTarget starts a motion, frames come back through valueChanged to
 * show, and show stores the value, repaints the owner and signals the change. finish and jump stop
 * the animation early; a stop in mid-motion does not signal finished, so finish emits settled
 * itself.
 */
#include "ui/SpringValue.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

SpringAnimation::SpringAnimation(const Spring& spring, QObject* parent)
    : QVariantAnimation(parent), spring_(spring) {
    // A spring without a response settles in 0 s; the minimum of 1 ms still gives the animation a
    // length to run.
    setDuration(std::max(1, int(std::lround(spring_.settleDuration() * 1000.0))));
    setEasingCurve(QEasingCurve::Linear);
}

double SpringAnimation::eased(double progress) const {
    if (progress <= 0.0)
        return 0.0;
    // Land exactly on the end value; the last step is below the tolerance.
    if (progress >= 1.0)
        return 1.0;
    return spring_.displacement(progress * duration() / 1000.0);
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const {
    const double a = from.toDouble();
    const double b = to.toDouble();
    return a + (b - a) * eased(progress);
}

SpringValue::SpringValue(QWidget* owner, const Spring& spring, double initial)
    : QObject(owner), owner_(owner), animation_(new SpringAnimation(spring, this)), value_(initial),
      target_(initial) {
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Also while paused: a frame held at a moment shows that moment.
        if (moving())
            show(v.toDouble());
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        show(target_);
        Q_EMIT settled();
    });
    owner->installEventFilter(this);
}

bool SpringValue::moving() const {
    return animation_->state() != QAbstractAnimation::Stopped;
}

void SpringValue::setTarget(double target) {
    if (target == target_ && (moving() || value_ == target))
        return;
    target_ = target;
    if (!owner_->isVisible()) {
        finish();
        return;
    }
    // Once stopped, moving() is false, so a value signalled while the ends are being replaced is
    // not shown.
    animation_->stop();
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

void SpringValue::jump(double value) {
    animation_->stop();
    target_ = value;
    show(value);
}

void SpringValue::finish() {
    // Read before the stop, after which moving() is false and the settled signal would be lost.
    const bool was = moving();
    animation_->stop();
    show(target_);
    if (was)
        Q_EMIT settled();
}

void SpringValue::show(double value) {
    if (value == value_)
        return;
    // Stored before the signal, so a slot that reads value() gets the new number.
    value_ = value;
    owner_->update();
    Q_EMIT changed(value);
}

bool SpringValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && event->type() == QEvent::Hide && moving())
        finish();
    return QObject::eventFilter(watched, event);
}
