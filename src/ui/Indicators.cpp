/*
 * Draws a progress ring, a filled dot and a turning arc. The ring's drawing is a static function
 * that its own paintEvent calls too, so a view painting it directly gets the same picture. The
 * spinner's timer advances an angle that paintEvent reads, and the show and hide events start and
 * stop that timer.
 */
#include "ui/Indicators.h"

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

// ---- ProgressRing

ProgressRing::ProgressRing(double progress, const QColor& color, double lineWidth, QWidget* parent)
    : QWidget(parent), progress_(progress), color_(color), lineWidth_(lineWidth) {}

void ProgressRing::setProgress(double progress) {
    progress_ = progress;
    update();
}

void ProgressRing::setColor(const QColor& color) {
    color_ = color;
    update();
}

double ProgressRing::drawnFraction(double progress) {
    // NaN would pass through std::clamp unchanged and has no meaningful integer for the arc's
    // span, so it counts as no progress.
    if (std::isnan(progress))
        return 0.001;
    return std::clamp(progress, 0.001, 1.0);
}

void ProgressRing::paint(QPainter& p, const QRectF& rect, double progress, const QColor& color,
                         double lineWidth) {
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    // The line is centred on the circle that fits the given space.
    const QRectF circle(rect.center().x() - side / 2 + lineWidth / 2,
                        rect.center().y() - side / 2 + lineWidth / 2, side - lineWidth, side - lineWidth);
    // The painter may belong to another view, so its pen, brush and hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // The track takes 22% of the colour's own alpha, so a translucent ring gets an equally fainter
    // track.
    QPen track(withOpacity(color, 0.22 * color.alphaF()), lineWidth);
    track.setCapStyle(Qt::FlatCap);
    p.setPen(track);
    p.drawEllipse(circle);
    QPen arc(color, lineWidth);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt angles run counter-clockwise from 3 o'clock in 1/16 degrees: start
    // at 12 o'clock and sweep clockwise (negative).
    const int span = -int(std::lround(drawnFraction(progress) * 360.0 * 16));
    if (span == 0) {
        // Too short for an arc: the round cap alone, a dot at the top.
        p.drawPoint(QPointF(circle.center().x(), circle.top()));
    } else {
        p.drawArc(circle, 90 * 16, span);
    }
    p.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), progress_, color_, lineWidth_);
}

Dot::Dot(int diameter, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(diameter, diameter);
}

void Dot::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(rect());
}

Spinner::Spinner(int size, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(size, size);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms make a full turn in 600 ms; the remainder keeps the angle between
        // 0 and 330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
    // Negating the growing angle turns the arc clockwise. The inset leaves room for half the pen's
    // width, which falls outside the arc's rectangle.
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}
