/*
 * Draws bars whose heights are computed from elapsed time alone. The timer only triggers repaints;
 * paintEvent() asks scale() for each height, so a late tick skips ahead instead of slowing the
 * motion.
 */
#include "media/Visualizer.h"

#include <QPainter>

#include <cmath>

Visualizer::Visualizer(int bars, QWidget* parent) : QWidget(parent), bars_(std::max(0, bars)) {
    timer_.setInterval(1000 / 30);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Gaps are 2 wide: five bars in a width of 38 are 6 wide each, and bar 1 starts at 8.
QRectF Visualizer::barRect(int i, int n, QSizeF size) {
    if (n <= 0)
        return {};
    const double w = (size.width() - 2.0 * (n - 1)) / n;
    return QRectF(i * (w + 2), 0, w, size.height());
}

// Range, speed and offset depend on the index, so neighbours move out of step. Bar 1 swings
// between 0.3 and 0.88 in 0.5 s each way.
double Visualizer::bounceScale(int i, double seconds) {
    const double from = 0.2 + 0.1 * (i % 2);
    const double to = 1.0 - 0.12 * (i % 3);
    const double duration = 0.32 + 0.09 * ((7 * i) % 5);
    const double t = seconds + 0.13 * i;
    // Ease in and out from `from` to `to`, then back: a period of two durations.
    const double phase = std::fmod(t, 2 * duration) / duration;
    const double x = phase <= 1 ? phase : 2 - phase;
    const double eased = x * x * (3 - 2 * x);
    return from + (to - from) * eased;
}

double Visualizer::scale(int i) const {
    if (playing_)
        return bounceScale(i, since_.isValid() ? double(since_.elapsed()) / 1000.0 : 0.0);
    return bounced_ ? 0.2 : 1.0;
}

void Visualizer::update(bool playing, const QColor& color) {
    color_ = color;
    // Only a real change restarts the time, so a new colour does not make the bars jump.
    if (playing != playing_) {
        playing_ = playing;
        if (playing) {
            bounced_ = true;
            since_.start();
        }
    }
    run();
    QWidget::update();
}

void Visualizer::run() {
    if (playing_ && isVisible() && bars_ > 0)
        timer_.start();
    else
        timer_.stop();
}

void Visualizer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    run();
}

void Visualizer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void Visualizer::paintEvent(QPaintEvent*) {
    if (bars_ == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    for (int i = 0; i < bars_; ++i) {
        QRectF bar = barRect(i, bars_, size());
        const double h = bar.height() * scale(i);
        // The bottom edge stays put; bars grow upwards.
        bar.setTop(bar.bottom() - h);
        const double r = std::min(bar.width() / 2, h / 2);
        p.drawRoundedRect(bar, r, r);
    }
}
