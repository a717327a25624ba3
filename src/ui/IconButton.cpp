/*
 * Paints a round symbol button whose circle, symbol colour and scale follow the active flag and
 * the hover and press amounts supplied by its base class. The appearance setters store a value and
 * ask for a repaint, and a new frame also resizes the widget. Colours are worked out while
 * painting, so nothing derived has to be kept in step.
 */
#include "ui/IconButton.h"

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

// ---- IconButton

IconButton::IconButton(const QString& symbol, bool active, const QColor& tint, double size,
                       const QString& help, double frame, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), symbol_(symbol), active_(active), tint_(tint), size_(size),
      frame_(frame) {
    setToolTip(help);
    // A fractional frame rounds up so the circle fits: 22.5 gives a 23 pixel widget with the
    // circle centred in it.
    const int side = int(std::ceil(frame));
    setFixedSize(side, side);
}

void IconButton::setFrame(double frame) {
    if (frame == frame_)
        return;
    frame_ = frame;
    const int side = int(std::ceil(frame));
    setFixedSize(side, side);
    update();
}

void IconButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    update();
}
void IconButton::setActive(bool active) {
    active_ = active;
    update();
}
void IconButton::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}
void IconButton::setRestOpacity(double opacity) {
    restOpacity_ = opacity;
    update();
}
void IconButton::setHelp(const QString& help) {
    setToolTip(help);
}

QColor IconButton::circleColor() const {
    if (active_)
        return whiteAt(0.15);
    return whiteAt(0.09 * hoverAmount());
}

QColor IconButton::symbolColor() const {
    if (active_)
        return tint_;
    // With the default rest opacity of 0.55, half hover gives 0.55 + 0.40 × 0.5 = 0.75.
    return whiteAt(restOpacity_ + (0.95 - restOpacity_) * hoverAmount());
}

double IconButton::drawScale() const {
    return (1.0 + 0.08 * hoverAmount()) * pressStyle().scale();
}

QSize IconButton::sizeHint() const {
    const int side = int(std::ceil(frame_));
    return {side, side};
}

// Clicks in the corners of the square miss. The radius is that of the unscaled frame, so growing
// on hover does not widen the hit area.
bool IconButton::hitButton(const QPoint& pos) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    const QPointF d = QPointF(pos) - c;
    return std::hypot(d.x(), d.y()) <= frame_ / 2.0;
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - frame_) / 2, (height() - frame_) / 2, frame_, frame_);
    pressStyle().apply(p, square, 1.0 + 0.08 * hoverAmount());
    const QColor circle = circleColor();
    // Inactive and not hovered, the circle's alpha is 0 and only the symbol is drawn.
    if (circle.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(circle);
        p.drawEllipse(square);
    }
    Symbols::draw(p, square, symbol_, size_, QFont::DemiBold, symbolColor());
}
