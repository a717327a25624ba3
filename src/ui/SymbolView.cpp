/*
 * A widget that paints one named symbol, with an optional pulse of its opacity and an optional
 * hop. Both effects are created on first request with the view as their owner, and paintEvent
 * reads their current state for each frame.
 */
#include "ui/SymbolView.h"

#include "ui/Motion.h"
#include "ui/SymbolMotion.h"
#include "ui/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SymbolView::SymbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), size_(size), weight_(weight), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SymbolView::SymbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color,
                       QSize frame, QWidget* parent)
    : SymbolView(symbol, size, weight, color, parent) {
    // A valid frame makes sizeHint return it; without one the default QSize is invalid and the
    // symbol's size decides.
    frame_ = frame;
    setFixedSize(frame);
}

QSize SymbolView::sizeHint() const {
    if (frame_.isValid())
        return frame_;
    const QSizeF s = Symbols::sizeOf(symbol_, size_);
    // An unknown symbol has no size of its own, so the maximum still reserves a square of size_,
    // rounded up to whole pixels.
    return {int(std::ceil(std::max(s.width(), size_))), int(std::ceil(std::max(s.height(), size_)))};
}

void SymbolView::setPulsing(bool on) {
    if (!pulse_) {
        if (!on)
            return;
        pulse_ = new Pulse(this);
        pulse_->animation()->setObjectName(QStringLiteral("symbolPulse"));
    }
    pulse_->setActive(on);
}

bool SymbolView::pulsing() const {
    return pulse_ && pulse_->running();
}

Bounce* SymbolView::setBounce(double height) {
    // Only the first call's height counts; later calls return the existing hop unchanged.
    if (!bounce_) {
        bounce_ = new Bounce(this, height);
        bounce_->animation()->setObjectName(QStringLiteral("symbolBounce"));
    }
    return bounce_;
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (pulse_)
        p.setOpacity(pulse_->opacity());
    const double lift = bounce_ ? bounce_->lift() : 0.0;
    // The y axis points down, so a positive lift is subtracted to raise the symbol.
    Symbols::draw(p, QRectF(rect()).translated(0, -lift), symbol_, size_, weight_, color_);
}
