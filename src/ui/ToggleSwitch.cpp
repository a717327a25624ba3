/*
 * Draws a switch whose look hangs on one number, onAmount: at 0 the knob is left on the off
 * colour, at 1 it is right on the tint. Until animateToggle is called the number follows
 * isChecked() at once; afterwards a SpringValue, retargeted by the toggled signal, supplies it.
 */
#include "ui/ToggleSwitch.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/SpringValue.h"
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

// ---- ToggleSwitch

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void ToggleSwitch::animateToggle(const Spring& spring) {
    if (on_)
        return;
    // Starting from the current state keeps the knob still until the next flip. Only the first
    // call counts: a later one returns above and keeps the first spring.
    on_ = new SpringValue(this, spring, isChecked() ? 1.0 : 0.0);
    on_->animation()->setObjectName(QStringLiteral("switchOn"));
    // A click and setChecked() both come through here.
    connect(this, &QAbstractButton::toggled, on_, [this](bool on) { on_->setTarget(on ? 1.0 : 0.0); });
}

void ToggleSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QAbstractButton::changeEvent(event);
}

double ToggleSwitch::onAmount() const {
    if (!on_)
        return isChecked() ? 1.0 : 0.0;
    // A spring can overshoot its target; the clamp keeps the knob inside the track and the colour
    // blend in range.
    return std::clamp(on_->value(), 0.0, 1.0);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(disabledOpacity);
    const auto& style = Theme::toggleSwitch;
    const QRectF track(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const double a = onAmount();
    const QColor off = whiteAt(style.offOpacity);
    const QColor ground = a >= 1.0 ? tint_ : a <= 0.0 ? off : mixColor(off, tint_, a);
    paintCapsule(p, track, dimmedWhenDown(ground, isDown()), Qt::transparent);
    // At 26 by 15 the track is 25 by 14 and the knob 11 wide; its left edge runs from 2 to 13, so
    // halfway it is at 7.5.
    const double knob = track.height() - 2 * style.knobInset;
    const double offX = track.left() + style.knobInset;
    const double onX = track.right() - style.knobInset - knob;
    const double x = a >= 1.0 ? onX : a <= 0.0 ? offX : offX + (onX - offX) * a;
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(style.knobOpacity));
    p.drawEllipse(QRectF(x, track.top() + style.knobInset, knob, knob));
}
