/*
 * Turns pointer positions on a thin bar into fractions and hands them to the owner, who feeds the
 * shown value back through setValue. Press and move go out through onDrag_, the release through
 * onCommit_. Hover, drag and enabled state meet in syncActive, which retargets the height spring
 * that paintEvent reads.
 */
#include "media/MediaSlider.h"
#include "ui/Motion.h"
#include "ui/Paint.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

MediaSlider::MediaSlider(double value, const QColor& tint, std::function<void(double)> onDrag,
                         std::function<void(double)> onCommit, QWidget* parent)
    : QWidget(parent), value_(value), tint_(tint), onDrag_(std::move(onDrag)), onCommit_(std::move(onCommit)) {
    setFixedHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    height_ = new SpringValue(this, springQuick(), 4);
    height_->animation()->setObjectName(QStringLiteral("barHeight"));
}

double MediaSlider::barHeight() const {
    return height_->value();
}

void MediaSlider::syncActive() {
    // Hover, a drag and enabling grow and shrink the bar on springQuick.
    height_->setTarget(active() ? 7 : 4);
    update();
}

void MediaSlider::setValue(double value) {
    value_ = value;
    update();
}

void MediaSlider::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

void MediaSlider::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

double MediaSlider::fillWidth(double value, double width, double barHeight) {
    // Half of a 200 wide bar gives 100; a value of 0 still gives barHeight, so the fill is never
    // narrower than a round dot.
    const double f = value > 0 ? width * std::min(value, 1.0) : 0.0; // NaN is not above 0
    return std::max(f, barHeight);
}

double MediaSlider::fractionAt(double x, double width) {
    // A drag may run past either end: on a width of 200, x = -20 gives 0 and x = 250 gives 1. The
    // lower bound of 1 avoids dividing by zero.
    return std::clamp(x / std::max(width, 1.0), 0.0, 1.0);
}

void MediaSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setOpacity(opacity_);
    const double width = std::max(double(this->width()), 1.0);
    const double h = std::max(barHeight(), 0.0);
    const double y = (height() - h) / 2;
    // The opacity is cut to a whole step of 255: 35.7 becomes 35.
    p.setBrush(whiteAt(int(255 * 0.14) / 255.0));
    p.drawRoundedRect(QRectF(0, y, width, h), h / 2, h / 2);
    p.setBrush(tint_);
    p.drawRoundedRect(QRectF(0, y, fillWidth(value_, width, h), h), h / 2, h / 2);
}

void MediaSlider::enterEvent(QEnterEvent*) {
    hover_ = true;
    syncActive();
}

void MediaSlider::leaveEvent(QEvent*) {
    hover_ = false;
    syncActive();
}

void MediaSlider::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // active() depends on isEnabled(), so a bar disabled under the pointer has to shrink here,
    // without any leave event.
    if (event->type() == QEvent::EnabledChange)
        syncActive();
}

void MediaSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    syncActive();
    if (onDrag_)
        onDrag_(fractionAt(event->position().x(), width()));
}

void MediaSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    if (onDrag_)
        onDrag_(fractionAt(event->position().x(), width()));
}

void MediaSlider::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press on this bar.
    if (!dragging_)
        return;
    dragging_ = false;
    syncActive();
    if (onCommit_)
        onCommit_(fractionAt(event->position().x(), width()));
}
