/*
 * Turns hover and press events into eased numbers for painting. An event sets a QuickValue's
 * target, its animation moves the value and repaints the owner, and the painting code reads the
 * value through hoverAmount() or PressStyle. The click action runs apart from this easing and does
 * not wait for it.
 */
#include "ui/PressButton.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// ---- QuickValue

QuickValue::QuickValue(QWidget* owner, double initial)
    : QObject(owner), owner_(owner), animation_(new QVariantAnimation(this)), value_(initial),
      target_(initial) {
    applySpringQuick(animation_);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toDouble();
        owner_->update();
    });
}

void QuickValue::setTarget(double target) {
    // Compared with the target, not the value, so repeating a target does not restart the easing.
    if (target == target_)
        return;
    target_ = target;
    animation_->stop();
    // Starts from the value reached: a fade to 1 reversed at 0.4 runs from 0.4 back to 0.
    animation_->setStartValue(value_);
    animation_->setEndValue(target);
    animation_->start();
}

void QuickValue::finish() {
    animation_->stop();
    value_ = target_;
    owner_->update();
}

// ---- PressStyle

PressStyle::PressStyle(QAbstractButton* button) : QObject(button), button_(button), press_(button, 0.0) {
    // Qt also emits these when a held press is dragged out of the button and back in, so the scale
    // follows that too.
    connect(button, &QAbstractButton::pressed, this, [this] { press_.setTarget(1.0); });
    connect(button, &QAbstractButton::released, this, [this] { press_.setTarget(0.0); });
}

double PressStyle::scale() const {
    // A press value of 0.5 gives 0.94.
    return 1.0 + (pressedScale - 1.0) * press_.value();
}

bool PressStyle::pressed() const {
    return button_->isDown();
}

// The transform stays on the painter, so a caller that draws more afterwards must save and restore
// around it.
void PressStyle::apply(QPainter& painter, const QRectF& rect, double extra) const {
    const double s = scale() * extra;
    const QPointF c = rect.center();
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
}

// ---- PressButton

PressButton::PressButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)), hover_(this, 0.0), press_(this) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // An empty action is allowed; the click then does nothing here.
        if (action_)
            action_();
    });
}

void PressButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    hover_.setTarget(1.0);
    QAbstractButton::enterEvent(event);
}

void PressButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    hover_.setTarget(0.0);
    QAbstractButton::leaveEvent(event);
}

void PressButton::setHovered(bool hovered) {
    // Can be called on every mouse move, since an unchanged state returns early.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    hover_.setTarget(hovered ? 1.0 : 0.0);
}

void PressButton::hideEvent(QHideEvent* event) {
    hovered_ = false;
    hover_.setTarget(0.0);
    // Jumps to the target just set, so the button has no leftover hover fade when shown again.
    hover_.finish();
    QAbstractButton::hideEvent(event);
}
