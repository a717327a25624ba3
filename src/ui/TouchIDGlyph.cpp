/*
 * Draws a mark of four nested arcs in the colour of the current phase, scaled to the largest
 * centred square that fits the widget.
 */
#include "ui/TouchIDGlyph.h"

#include <QPainter>
#include <QPainterPath>

TouchIDGlyph::TouchIDGlyph(TouchIDPhase phase, QWidget* parent) : QWidget(parent), phase_(phase) {}

void TouchIDGlyph::setPhase(TouchIDPhase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    update();
}

QColor TouchIDGlyph::color(TouchIDPhase phase) {
    switch (phase) {
    case TouchIDPhase::scanning:
        return QColor(0xFF, 0x8F, 0xA3);
    case TouchIDPhase::success:
        return QColor(0x69, 0xDB, 0x7C);
    case TouchIDPhase::failure:
        return QColor(0xFF, 0x6B, 0x6B);
    }
    // Reached only by a value outside the three phases; the colour returned is invalid.
    return {};
}

void TouchIDGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QRectF square((width() - s) / 2, (height() - s) / 2, s, s);
    // Concentric open arcs read as a fingerprint at every size.
    QPen pen(color(phase_), 0.06 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    for (int ring = 0; ring < 4; ++ring) {
        const double inset = 0.1 * s + ring * 0.1 * s;
        const QRectF r = square.adjusted(inset, inset, -inset, -inset);
        if (r.width() <= 0)
            break;
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Ring 0 spans
        // 300 degrees from 20 and ring 3 spans 210 from 65, so the gaps widen inwards, each
        // centred on 350 degrees.
        painter.drawArc(r, (20 + ring * 15) * 16, (300 - ring * 30) * 16);
    }
}
