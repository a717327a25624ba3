#include "ui/SpringValue.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

SpringValue::SpringValue(QWidget* owner, const Spring& spring, double initial)
    : QObject(owner), owner_(owner), spring_(spring), animation_(new QVariantAnimation(this)), from_(initial),
      value_(initial), target_(initial) {
    // The animation runs the spring's own time, 0 ... its settle duration;
    // the value is the step response at that moment.
    const int ms = std::max(1, int(std::lround(spring_.settleDuration() * 1000.0)));
    animation_->setDuration(ms);
    animation_->setStartValue(0.0);
    animation_->setEndValue(double(ms));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble() / 1000.0;
        const double x = animation_->currentTime() >= animation_->duration() ? 1.0 : spring_.displacement(t);
        show(from_ + (target_ - from_) * x);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        show(target_);
        Q_EMIT settled();
    });
    owner->installEventFilter(this);
}

bool SpringValue::moving() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void SpringValue::setTarget(double target) {
    if (target == target_ && (moving() || value_ == target))
        return;
    target_ = target;
    if (!owner_->isVisible()) {
        finish();
        return;
    }
    animation_->stop();
    from_ = value_;
    animation_->start();
}

void SpringValue::jump(double value) {
    animation_->stop();
    from_ = target_ = value;
    show(value);
}

void SpringValue::finish() {
    const bool was = moving();
    animation_->stop();
    from_ = target_;
    show(target_);
    if (was)
        Q_EMIT settled();
}

void SpringValue::show(double value) {
    if (value == value_)
        return;
    value_ = value;
    owner_->update();
    Q_EMIT changed(value);
}

bool SpringValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && event->type() == QEvent::Hide && moving())
        finish();
    return QObject::eventFilter(watched, event);
}
