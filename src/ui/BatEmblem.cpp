#include "ui/BatEmblem.h"

#include "ui/Paint.h"
#include "ui/Shadow.h"
#include "ui/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <iterator>
#include <optional>

QPainterPath BatEmblem::shape(double width) {
    // The right half on a 100 × 33 grid, from between the ears round the
    // wing to the tail; the left half runs back along its mirror image.
    struct Segment {
        std::optional<QPointF> control; // none: a straight line
        QPointF end;
    };
    const QPointF top(50, 7);
    const Segment half[] = {
        {std::nullopt, {53.5, 0.5}},                                    // ear
        {std::nullopt, {55.5, 8}},       {QPointF(58, 9.5), {62, 8.5}}, // head
        {QPointF(84, 8), {99, 1.5}},                                    // the wing's upper edge
        {QPointF(92, 9), {91, 19}},                                     // its tip
        {QPointF(83, 13.5), {75, 22.5}},                                // the scallops underneath
        {QPointF(67, 17), {61, 26}},     {QPointF(54, 24.5), {50, 33}}, // tail
    };
    const auto mirrored = [](QPointF p) { return QPointF(100 - p.x(), p.y()); };
    QPainterPath path(top);
    for (const Segment& s : half) {
        if (s.control)
            path.quadTo(*s.control, s.end);
        else
            path.lineTo(s.end);
    }
    const int count = int(std::size(half));
    for (int i = count - 1; i >= 0; --i) {
        const QPointF to = mirrored(i > 0 ? half[i - 1].end : top);
        if (half[i].control)
            path.quadTo(mirrored(*half[i].control), to);
        else
            path.lineTo(to);
    }
    path.closeSubpath();
    QTransform scale;
    scale.scale(width / 100.0, height(width) / 33.0);
    return scale.map(path);
}

void BatEmblem::paint(QPainter& painter, const QPointF& origin, double width) {
    const QPainterPath bat = shape(width).translated(origin);
    paintSoftShadow(painter, bat, blackAt(0.6), 1.5, QPointF(0, 1));
    QLinearGradient fill(origin, origin + QPointF(0, height(width)));
    fill.setColorAt(0, Theme::grey(0.8));
    fill.setColorAt(1, Theme::grey(0.68));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(bat);
    painter.restore();
}
