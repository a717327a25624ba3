/*
 * Fills a shape one of two ways, depending on whether blur is offered and the window is
 * composited, then strokes a faint edge over it and leaves the painter's state as it was.
 */
#include "capture_bar/TintedGlass.h"

#include "platform/AccessoryWindow.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QWidget>

void paintTintedGlass(QPainter& painter, const QPainterPath& shape, const std::optional<QColor>& tint) {
    painter.save();
    painter.setPen(Qt::NoPen);
    if (blurBehindOffered() && DrawnShape::composited()) {
        painter.fillPath(shape, whiteAt(0.08));
        if (tint)
            painter.fillPath(shape, *tint);
    } else {
        // No blur: a dark ground, darker still by the tint; opaque where
        // nothing composites.
        painter.fillPath(shape, DrawnShape::shown(withOpacity(Theme::glass, 245 / 255.0), Qt::black));
        // Only the tint's alpha counts here: 200 gives black at 120/255, and the colour is
        // dropped.
        if (tint)
            painter.fillPath(shape, blackAt(int(tint->alpha() * 0.6) / 255.0));
    }
    painter.setPen(QPen(whiteAt(0.08), 1));
    painter.drawPath(shape);
    painter.restore();
}

void applyGlassBlur(QWidget& window, const QPainterPath& shape) {
    // QRegion takes whole-pixel points, so curves are flattened to a polygon first.
    setBlurBehind(window, QRegion(shape.toFillPolygon().toPolygon()));
}
