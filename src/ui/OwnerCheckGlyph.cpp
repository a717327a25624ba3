/*
 * Draws an owner check's phase from four animated numbers and a clock. setPhase() stores the phase
 * and starts the animations; each writes its current value into a member and asks for a repaint,
 * and paintEvent() only reads those members. The scan position comes from the clock instead of a
 * frame count, so late or dropped frames do not slow it. The frame timer merely requests repaints,
 * and updateFrames() has to run whenever the phase or the visibility changes.
 */
#include "ui/OwnerCheckGlyph.h"

#include "ui/Spring.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

constexpr double cycleSeconds = 1.6;

// The animation writes through `value`, so that number must live as long as `view`; here both
// belong to the same widget.
QVariantAnimation* quickAnimation(QObject* parent, double* value, QWidget* view) {
    auto* animation = new QVariantAnimation(parent);
    applySpringQuick(animation);
    QObject::connect(animation, &QVariantAnimation::valueChanged, view, [value, view](const QVariant& v) {
        *value = v.toDouble();
        view->update();
    });
    return animation;
}

// Callers pass the value as it stands now, so a change of phase halfway turns round without a
// jump. The stop comes first because start() does nothing on an animation that is already running.
void animateTo(QVariantAnimation* animation, double from, double to) {
    animation->stop();
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
}

// The checkmark in `r`, y down.
QPainterPath checkmark(const QRectF& r) {
    // In a 100 by 100 square the stroke runs (0, 52), (36, 88), (100, 14).
    QPainterPath path;
    path.moveTo(r.left(), r.center().y() + 0.02 * r.height());
    path.lineTo(r.left() + 0.36 * r.width(), r.bottom() - 0.12 * r.height());
    path.lineTo(r.right(), r.top() + 0.14 * r.height());
    return path;
}

// The first `trim` (0...1) of a path's length.
QPainterPath trimmed(const QPainterPath& path, double trim) {
    QPainterPath out;
    if (trim <= 0)
        return out;
    const double length = path.length();
    // The path is rebuilt from up to 64 short chords, evenly spaced by length. The last one ends
    // exactly at `trim`: for 0.51, step 33 would reach 0.516 and is cut to 0.51.
    const int steps = 64;
    out.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= steps; ++i) {
        const double at = std::min(trim, double(i) / steps);
        out.lineTo(path.pointAtPercent(path.percentAtLength(at * length)));
        if (at >= trim)
            break;
    }
    return out;
}

} // namespace

OwnerCheckGlyph::OwnerCheckGlyph(OwnerCheckPhase phase, QWidget* parent) : QWidget(parent), phase_(phase) {
    frames_.setInterval(16);
    connect(&frames_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // Started once and never reset, so a return to scanning joins the cycle wherever the clock has
    // got to.
    clock_.start();
    ringAnimation_ = quickAnimation(this, &ring_, this);
    tickAnimation_ = quickAnimation(this, &tick_, this);
    awayAnimation_ = quickAnimation(this, &away_, this);
    shakeAnimation_ = new QVariantAnimation(this);
    shakeAnimation_->setDuration(550);
    shakeAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(shakeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shakes_ = v.toDouble();
        update();
    });
    tickDelay_.setSingleShot(true);
    tickDelay_.setInterval(120);
    // The tick follows the ring by 120 ms. The phase is read when the timer fires, so a phase that
    // changed during the delay still sends the tick to the right end.
    connect(&tickDelay_, &QTimer::timeout, this,
            [this] { animateTo(tickAnimation_, tick_, phase_ == OwnerCheckPhase::success ? 1.0 : 0.0); });
    // A glyph created in success shows its finished look at once, with no animation.
    if (phase_ == OwnerCheckPhase::success)
        ring_ = tick_ = away_ = 1;
}

void OwnerCheckGlyph::setPhase(OwnerCheckPhase phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    const double target = phase == OwnerCheckPhase::success ? 1.0 : 0.0;
    animateTo(ringAnimation_, ring_, target);
    animateTo(awayAnimation_, away_, target);
    tickDelay_.start();
    if (phase == OwnerCheckPhase::failure) {
        // Each shake runs between two whole numbers, where the offset is zero. A failure during a
        // shake at 1.4 starts again from 1 towards 2; the tiny addition keeps a rest value just
        // under 2 from being floored to 1.
        const double from = std::floor(shakes_ + 1e-9);
        shakeAnimation_->stop();
        shakeAnimation_->setStartValue(from);
        shakeAnimation_->setEndValue(from + 1);
        shakeAnimation_->start();
    }
    updateFrames();
    update();
}

QColor OwnerCheckGlyph::color(OwnerCheckPhase phase) {
    switch (phase) {
    case OwnerCheckPhase::scanning:
        return Theme::coral;
    case OwnerCheckPhase::success:
        return Theme::green;
    case OwnerCheckPhase::failure:
        return Theme::brightRed;
    }
    return {};
}

double OwnerCheckGlyph::scanProgress(double seconds) {
    // With a cycle of 1.6 s, 0.6 s gives 0.375 / 0.75 = 0.5, and from 1.2 s on the result is held
    // at 1.
    const double cycle = std::fmod(seconds, cycleSeconds);
    return std::min(1.0, (cycle / cycleSeconds) / 0.75);
}

double OwnerCheckGlyph::shakeOffset(double shakes, double amount) {
    // Only the fraction counts, and the swing shrinks as it grows: at 0.25 the sine is -1 and the
    // shift is -0.75 of `amount`.
    const double f = shakes - std::floor(shakes);
    return (1 - f) * amount * std::sin(f * 6 * std::numbers::pi);
}

void OwnerCheckGlyph::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateFrames();
}

void OwnerCheckGlyph::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateFrames();
}

void OwnerCheckGlyph::updateFrames() {
    const bool run = isVisible() && phase_ == OwnerCheckPhase::scanning;
    // Starting an active timer again would restart its interval, so it is left alone.
    if (run && !frames_.isActive())
        frames_.start();
    else if (!run)
        frames_.stop();
}

void OwnerCheckGlyph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width(), height());
    const QColor c = color(phase_);
    const bool scanning = phase_ == OwnerCheckPhase::scanning;
    const double p = scanning ? scanProgress(double(clock_.elapsed()) / 1000.0) : 1.0;
    // Set before the save below, so the shake moves the ring and the tick too.
    painter.translate(shakeOffset(shakes_, 0.14 * s), 0);
    const QRectF square((width() - s) / 2, (height() - s) / 2, s, s);

    // The fingerprint, faint, then filled from the bottom up to p.
    painter.save();
    // Shrinks to half size about the centre while fading out as `away_` goes to 1.
    const double scale = 1 - 0.5 * away_;
    painter.translate(square.center());
    painter.scale(scale, scale);
    painter.translate(-square.center());
    painter.setOpacity(1 - away_);
    QColor faint = c;
    faint.setAlphaF(0.22);
    Symbols::draw(painter, square, QStringLiteral("touchid"), s, QFont::Normal, faint);
    // The inner save confines the clip to the full-colour copy; the scan line is drawn after it is
    // lifted. With s = 40 and p = 0.25 the clip shows the bottom 10 units.
    painter.save();
    painter.setClipRect(QRectF(square.left(), square.bottom() - p * s, s, p * s));
    Symbols::draw(painter, square, QStringLiteral("touchid"), s, QFont::Normal, c);
    painter.restore();
    // The line is centred on the top edge of the fill and disappears while the full glyph is held.
    if (scanning && p < 1) {
        const QRectF line(square.center().x() - 0.45 * s, square.center().y() + s * (0.5 - p) - 0.02 * s,
                          0.9 * s, 0.04 * s);
        QLinearGradient gradient(line.topLeft(), line.topRight());
        QColor clear = c;
        clear.setAlphaF(0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, c);
        gradient.setColorAt(1, clear);
        QColor glow = c;
        glow.setAlphaF(0.35);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawRoundedRect(line.adjusted(0, -2, 0, 2), 0.04 * s, 0.04 * s);
        painter.setBrush(gradient);
        painter.drawRoundedRect(line, 0.02 * s, 0.02 * s);
    }
    painter.restore();

    // The ring and the tick of success draw themselves.
    if (ring_ > 0) {
        QPen ring(c, 0.06 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // Inset by a whole pen width, so the stroke, half of which lies outside its path, stays
        // within the square.
        const QRectF circle = square.adjusted(0.06 * s, 0.06 * s, -0.06 * s, -0.06 * s);
        // Qt counts arcs in sixteenths of a degree, counterclockwise when positive: this starts at
        // the top and runs clockwise, so 0.5 spans -2880. The cap stops a value above 1 from
        // passing the full circle.
        painter.drawArc(circle, 90 * 16, -int(std::lround(std::min(ring_, 1.0) * 360 * 16)));
    }
    if (tick_ > 0) {
        QPen pen(c, 0.075 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(trimmed(checkmark(square.adjusted(0.28 * s, 0.28 * s, -0.28 * s, -0.28 * s)),
                                 std::min(tick_, 1.0)));
    }
}
