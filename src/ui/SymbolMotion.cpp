/*
 * Makes a symbol hop by evaluating a spring's impulse response at the running time of an
 * animation. The animation only supplies time and repaints; lift() computes the height when the
 * owner paints. Repeating is a loop of two animations, the hop's end starting the pause and the
 * pause's end starting the next hop. sync() starts or breaks that loop when the owner is shown or
 * hidden or the repeat setting changes.
 */
#include "ui/SymbolMotion.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QPauseAnimation>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// springQuick's free motion after a tap: e^(-ζω₀t)·sin(ω_d t).
double impulse(double t) {
    const Spring& s = springQuick();
    const double w0 = 2 * std::numbers::pi / s.response;
    const double zeta = s.dampingFraction;
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return std::exp(-zeta * w0 * t) * std::sin(wd * t);
}

// The derivative of impulse() is zero where tan(ω_d t) = ω_d / (ζω₀). For response 0.28 and
// fraction 0.72 that is atan(15.57 / 16.16) / 15.57, about 0.049 s.
double peakTime() {
    const Spring& s = springQuick();
    const double w0 = 2 * std::numbers::pi / s.response;
    const double zeta = s.dampingFraction;
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return std::atan(wd / (zeta * w0)) / wd;
}

} // namespace

// ---- Bounce

double Bounce::hop(double seconds) {
    if (seconds <= 0 || seconds >= hopSeconds())
        return 0.0;
    // Divided by the peak, so the highest point is exactly 1. After half a period the sine turns
    // negative, and the symbol dips below its place for a moment.
    return impulse(seconds) / impulse(peakTime());
}

double Bounce::hopSeconds() {
    return springQuick().settleDuration();
}

Bounce::Bounce(QWidget* owner, double height)
    : QObject(owner), owner_(owner), height_(height), hop_(new QVariantAnimation(this)),
      pause_(new QPauseAnimation(this)) {
    hop_->setObjectName(QStringLiteral("bounce"));
    hop_->setDuration(std::max(1, int(std::lround(hopSeconds() * 1000.0))));
    hop_->setStartValue(0.0);
    hop_->setEndValue(1.0);
    // The animated value itself is not used; its change merely marks a new frame to paint.
    connect(hop_, &QVariantAnimation::valueChanged, owner_, [this] { owner_->update(); });
    connect(hop_, &QAbstractAnimation::finished, this, [this] {
        owner_->update();
        if (repeatPauseMs_ >= 0 && owner_->isVisible()) {
            pause_->setDuration(repeatPauseMs_);
            pause_->start();
        }
    });
    connect(pause_, &QAbstractAnimation::finished, this, [this] {
        if (repeatPauseMs_ >= 0 && owner_->isVisible())
            hop_->start();
    });
    owner_->installEventFilter(this);
}

void Bounce::play() {
    if (!owner_->isVisible())
        return;
    // Cancelling a pause under way gives the next one its full length after this hop. The hop is
    // stopped too, since start() does nothing on a running animation.
    pause_->stop();
    hop_->stop();
    hop_->start();
}

void Bounce::setRepeating(int pauseMs) {
    if (pauseMs == repeatPauseMs_)
        return;
    repeatPauseMs_ = pauseMs;
    sync();
}

bool Bounce::running() const {
    return hop_->state() != QAbstractAnimation::Stopped || pause_->state() != QAbstractAnimation::Stopped;
}

double Bounce::lift() const {
    if (hop_->state() == QAbstractAnimation::Stopped)
        return 0.0;
    return height_ * hop(hop_->currentTime() / 1000.0);
}

bool Bounce::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        sync();
    return QObject::eventFilter(watched, event);
}

void Bounce::sync() {
    if (!owner_->isVisible()) {
        hop_->stop();
        pause_->stop();
        return;
    }
    // While a hop or pause runs, the loop carries on by itself. Switching repeating off cancels
    // only the pause, so a hop in the air still lands.
    if (repeatPauseMs_ >= 0 && !running())
        hop_->start();
    else if (repeatPauseMs_ < 0)
        pause_->stop();
}
