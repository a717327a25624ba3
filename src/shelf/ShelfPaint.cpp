#include "shelf/ShelfPaint.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace ShelfPaint {

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

QColor black(double opacity) {
    QColor c(Qt::black);
    c.setAlphaF(float(opacity));
    return c;
}

QFont font(double size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

void recolor(QLabel* l, const QColor& color) {
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
}

QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font(size, weight));
    recolor(l, color);
    return l;
}

void spinner(QPainter& p, const QRectF& rect, const QColor& color, double width) {
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(rect, 90 * 16, -270 * 16);
    p.restore();
}

} // namespace ShelfPaint
