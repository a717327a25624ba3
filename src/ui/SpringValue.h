#pragma once

#include "ui/Spring.h"

#include <QObject>
#include <QVariantAnimation>

#include <functional>

class QWidget;

// A start → end animation on any spring, not just the two shared ones:
// QEasingCurve's custom type takes only a plain function, so the spring is
// applied where values are interpolated. It lasts the spring's settle time.
class SpringAnimation : public QVariantAnimation {
public:
    SpringAnimation(const Spring& spring, QObject* parent = nullptr);
    const Spring& spring() const { return spring_; }
    // The spring's displacement at `progress` of the animation's duration.
    double eased(double progress) const;

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    Spring spring_;
};

// A number that follows its target on a spring while its owner is on
// screen; an owner that is hidden (or not yet shown) takes the target at
// once, so nothing animates, and nothing ticks, out of sight. Each change
// repaints the owner.
class SpringValue : public QObject {
    Q_OBJECT
public:
    SpringValue(QWidget* owner, const Spring& spring, double initial = 0.0);

    double value() const { return value_; }
    double target() const { return target_; }
    // Running, or held at a moment of its motion.
    bool moving() const;
    // Moves towards `target` from where the value is now, so a change in
    // mid-flight carries on from what is drawn.
    void setTarget(double target);
    // Takes `value` as both value and target, without motion.
    void jump(double value);
    // Ends a motion at its target.
    void finish();
    // The running motion, for tests that step it frame by frame.
    SpringAnimation* animation() const { return animation_; }

Q_SIGNALS:
    void changed(double value);
    // The motion reached its target (also when it was cut short).
    void settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(double value);

    QWidget* owner_;
    SpringAnimation* animation_;
    double value_;
    double target_;
};
