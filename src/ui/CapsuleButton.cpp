/*
 * Draws a titled capsule whose look follows its style and the current hover, press, enabled and
 * busy state. Setters store a value and ask for a repaint, and also for a new layout where the
 * width depends on it; paintEvent then takes its colours from the drawn... methods. One timer
 * turns the spinner, and spinTimer_ is 0 exactly when none runs, so every start and stop has to
 * keep it in step.
 */
#include "ui/CapsuleButton.h"

#include "ui/LiteralText.h"
#include "ui/Paint.h"
#include "ui/Shadow.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

// The style is copied, so setInk changes this button alone. The fill is kept apart from it because
// setFill may replace it with a gradient.
CapsuleButton::CapsuleButton(const QString& text, const Theme::CapsuleButtonStyle& style,
                             std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), style_(style), fill_(style.fill) {
    setLiteralText(*this, text);
    setCursor(Qt::PointingHandCursor);
}

void CapsuleButton::setFill(const QBrush& fill) {
    fill_ = fill;
    update();
}

void CapsuleButton::setInk(const QColor& ink) {
    style_.ink = ink;
    update();
}

void CapsuleButton::setSymbol(const QString& symbol) {
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    // A first symbol or the loss of the last one changes leads(), and with it the width in
    // sizeHint.
    updateGeometry();
    update();
}

void CapsuleButton::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    // busy_ must be set already, as updateSpinner reads it.
    updateSpinner();
    updateGeometry();
    update();
}

// The spinner turns only while it is busy and on screen.
void CapsuleButton::updateSpinner() {
    const bool turns = busy_ && isVisible();
    // The test of spinTimer_ keeps a second call from starting another timer and losing the first
    // id.
    if (turns && !spinTimer_)
        spinTimer_ = startTimer(style_.spokes ? 80 : 50);
    else if (!turns && spinTimer_) {
        killTimer(spinTimer_);
        spinTimer_ = 0;
    }
}

void CapsuleButton::showEvent(QShowEvent* event) {
    PressButton::showEvent(event);
    updateSpinner();
}

void CapsuleButton::hideEvent(QHideEvent* event) {
    PressButton::hideEvent(event);
    // Stops the timer without asking isVisible(), which stays true for a minimised window although
    // Qt sends it a hide event. showEvent starts it again.
    if (spinTimer_) {
        killTimer(spinTimer_);
        spinTimer_ = 0;
    }
}

void CapsuleButton::timerEvent(QTimerEvent* event) {
    if (event->timerId() != spinTimer_) {
        PressButton::timerEvent(event);
        return;
    }
    // Twelve ticks make a full turn in both forms: 12 × 80 ms = 960 ms for the spokes, 12 × 50 ms
    // = 600 ms for the arc at 30 degrees a tick.
    angle_ = style_.spokes ? (angle_ + 1) % 12 : (angle_ + 30) % 360;
    update();
}

double CapsuleButton::symbolSize() const {
    return style_.symbolSize > 0 ? style_.symbolSize : style_.text.size;
}

// A style value of 0 falls back in steps: the box to the symbol size, and that to the text size.
double CapsuleButton::symbolBox() const {
    return style_.symbolBox > 0 ? style_.symbolBox : symbolSize();
}

QSize CapsuleButton::sizeHint() const {
    const QFontMetricsF m(Theme::font(style_.text));
    double width = m.horizontalAdvance(text()) + 2 * style_.padding;
    if (leads())
        width += symbolBox() + style_.symbolSpacing;
    // A width of 80.4 becomes 80 when rounded to nearest and 81 otherwise. The shadow's room is
    // part of the height, so paintEvent has to take it off again.
    return {style_.roundsToNearest ? int(std::lround(width)) : int(std::ceil(width)),
            style_.height + style_.shadowRoom};
}

void CapsuleButton::changeEvent(QEvent* event) {
    // Ink, fill, shadow and opacity all depend on isEnabled().
    if (event->type() == QEvent::EnabledChange)
        update();
    PressButton::changeEvent(event);
}

QColor CapsuleButton::drawnInk() const {
    return !isEnabled() && style_.disabledInk.isValid() ? style_.disabledInk : style_.ink;
}

QBrush CapsuleButton::drawnFill() const {
    QBrush fill = fill_;
    // Only a solid colour is adjusted; a gradient looks the same hovered, pressed or disabled,
    // apart from the painter's opacity.
    if (fill.style() != Qt::SolidPattern)
        return fill;
    QColor c = fill.color();
    if (!isEnabled()) {
        if (style_.disabledFill.isValid())
            c = style_.disabledFill;
        else if (style_.disabledFillShare < 1.0)
            c.setAlphaF(float(c.alphaF() * style_.disabledFillShare));
    } else if (style_.hoverFillGain != 0 && hoverAmount() > 0) {
        // The gain is added to the alpha and clamped: 0.95 with a gain of 0.10 at full hover stays
        // at 1.0.
        c.setAlphaF(float(std::clamp(c.alphaF() + style_.hoverFillGain * hoverAmount(), 0.0, 1.0)));
    }
    if (style_.downDarker > 0 && isDown())
        c = c.darker(style_.downDarker);
    if (style_.dimsWhenDown)
        c = dimmedWhenDown(c, isDown());
    fill.setColor(c);
    return fill;
}

QColor CapsuleButton::drawnShadow() const {
    if (style_.shadowOpacity <= 0 || !isEnabled() || fill_.style() != Qt::SolidPattern)
        return Qt::transparent;
    // Taken from the plain fill_, so hover and press leave the glow unchanged.
    return withOpacity(fill_.color(), style_.shadowOpacity);
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawnOpacity());
    // The spare height is split evenly after setting the shadow's room aside below. With a height
    // of 30 and a room of 6, a widget 36 high puts the capsule at y = 0, and one 46 high at y = 5.
    const QRectF box(0, (height() - style_.height - style_.shadowRoom) / 2.0, width(), style_.height);
    if (style_.scalesWhenDown)
        pressStyle().apply(p, box);
    const QColor shadow = drawnShadow();
    if (shadow.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        paintSoftShadow(p, shape, shadow, style_.shadowRadius, QPointF(0, style_.shadowY));
    }
    // A border lies inside an edge drawn half a point in, so it stays crisp.
    const QRectF edge = style_.border.isValid() ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box;
    p.setPen(Qt::NoPen);
    p.setBrush(drawnFill());
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    if (style_.border.isValid())
        paintRoundedPanel(p, edge, edge.height() / 2, Qt::transparent, style_.border);
    const QColor ink = drawnInk();
    const QFont font = Theme::font(style_.text);
    p.setFont(font);
    const bool centred = style_.align & Qt::AlignHCenter;
    if (!leads()) {
        p.setPen(ink);
        if (centred)
            p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
        else
            p.drawText(QRectF(style_.padding, box.top(), width() - style_.padding, box.height()),
                       Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
        return;
    }
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const double lead = symbolBox() + style_.symbolSpacing;
    // Symbol and title are centred as one group: a width of 120, a text of 60 and a lead of 20
    // start at x = 20, with the title at 40.
    double x = centred ? (width() - textWidth - lead) / 2 : style_.padding;
    const QRectF symbolRect(x, box.center().y() - symbolBox() / 2, symbolBox(), symbolBox());
    if (busy_ && style_.spokes) {
        paintSpinner(p, symbolRect, angle_, withOpacity(ink, 1.0));
    } else if (busy_) {
        p.save();
        p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the minus sign makes the
        // three-quarter arc turn clockwise.
        p.drawArc(symbolRect.adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
        p.restore();
    } else {
        Symbols::draw(p, symbolRect, symbol_, symbolSize(), style_.symbolWeight, ink);
    }
    x += lead;
    p.setPen(ink);
    // The extra point keeps a rounded text width from clipping the last glyph.
    p.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

CapsuleButton* capsuleBadge(const QString& text, const Theme::CapsuleButtonStyle& style, QWidget* parent) {
    auto* badge = new CapsuleButton(text, style, {}, parent);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setFocusPolicy(Qt::NoFocus);
    badge->unsetCursor();
    // The size is fixed here once, so a symbol or spinner set later does not widen the badge.
    badge->setFixedSize(badge->sizeHint());
    return badge;
}
