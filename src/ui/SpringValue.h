#pragma once

#include "ui/Spring.h"

#include <QObject>

class QVariantAnimation;
class QWidget;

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
    bool moving() const;
    // Moves towards `target` from where the value is now, so a change in
    // mid-flight carries on from what is drawn.
    void setTarget(double target);
    // Takes `value` as both value and target, without motion.
    void jump(double value);
    // Ends a motion at its target.
    void finish();

Q_SIGNALS:
    void changed(double value);
    // The motion reached its target (also when it was cut short).
    void settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(double value);

    QWidget* owner_;
    Spring spring_;
    QVariantAnimation* animation_;
    double from_;
    double value_;
    double target_;
};
