/*
 * Colour helpers and small painting routines that keep no state between calls. The routines that
 * paint save and restore the painter, so a caller's pen, brush and hints survive. Capsules go
 * through the rounded panel, and the opacity helpers share one clamped alpha setter.
 */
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

QColor withOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

QColor whiteAt(double opacity) {
    return withOpacity(Qt::white, opacity);
}

QColor blackAt(double opacity) {
    return withOpacity(Qt::black, opacity);
}

QColor mixColor(const QColor& a, const QColor& b, double t) {
    // Channels blend without weighting by alpha, and `t` is not clamped. White to transparent
    // black at 0.5 is therefore a mid grey at half opacity, not a half-opaque white.
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor c;
    c.setRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
              lerp(a.alphaF(), b.alphaF()));
    return c;
}

void paintRoundedPanel(QPainter& p, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& border) {
    p.save();
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, radius, radius);
    }
    if (border.alpha() > 0) {
        // A 1-wide pen straddles its path, so moving in by half keeps the line inside `rect`; the
        // radius shrinks equally to keep the curves concentric.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
    }
    p.restore();
}

void paintSpinner(QPainter& painter, const QRectF& rect, int step, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect.center();
    const double r = std::min(rect.width(), rect.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        // Spoke 0 points up, and the rest follow clockwise at 30 degrees each.
        const double angle = (i * 30 - 90) * M_PI / 180;
        QColor spoke = color;
        // The second modulo keeps negative differences in 0...11: step 2 and spoke 5 give -3, then
        // 9. Age 11 is left with a quarter of the colour's opacity.
        const int age = ((step - i) % 12 + 12) % 12;
        spoke.setAlphaF(float(color.alphaF() * (1.0 - 0.75 * age / 11.0)));
        painter.setPen(QPen(spoke, std::max(1.2, r / 4), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c + QPointF(std::cos(angle), std::sin(angle)) * r * 0.45,
                         c + QPointF(std::cos(angle), std::sin(angle)) * r);
    }
    painter.restore();
}

void paintCapsule(QPainter& p, const QRectF& rect, const QColor& fill, const QColor& border) {
    paintRoundedPanel(p, rect, rect.height() / 2, fill, border);
}

QColor dimmedWhenDown(const QColor& color, bool down) {
    // Scales the colour's own alpha, so a translucent colour stays proportionally translucent.
    return down ? withOpacity(color, color.alphaF() * Theme::pressedDim) : color;
}
