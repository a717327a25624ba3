/*
 * Sizes and paints a button made of text with an optional leading symbol, all from one style.
 * sizeHint and paintEvent each add up the same font, padding, symbol box and spacing, so a change
 * to the layout in one needs the same change in the other. The ink is worked out by drawnColor at
 * paint time, so a new colour or state needs only a repaint.
 */
#include "ui/TextButton.h"
#include "ui/LiteralText.h"

#include "ui/Paint.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

TextButton::TextButton(const QString& text, const Theme::TextButtonStyle& style, std::function<void()> action,
                       QWidget* parent)
    : PressButton(std::move(action), parent), style_(style) {
    setLiteralText(*this, text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setColor(const QColor& color) {
    style_.color = color;
    update();
}

void TextButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    // The symbol counts in sizeHint, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

double TextButton::symbolSize() const {
    return style_.symbolSize > 0 ? style_.symbolSize : style_.text.size;
}

double TextButton::symbolBox() const {
    return style_.symbolBox > 0 ? style_.symbolBox : symbolSize();
}

// Disabled is tested before hover, so a disabled button gets no hover gain. At opacity 0.5 a
// disabledShare of 0.4 leaves 0.2; a hover gain stops at 1.
QColor TextButton::drawnColor() const {
    QColor c = style_.color;
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * style_.disabledShare);
    else if (hovered() && style_.hoverGain > 0)
        c.setAlphaF(std::min(1.0f, c.alphaF() + float(style_.hoverGain)));
    return style_.dimsWhenDown ? dimmedWhenDown(c, isDown()) : c;
}

QSize TextButton::sizeHint() const {
    const QFontMetricsF m(Theme::font(style_.text));
    double w = 0;
    double h = m.height();
    if (!symbol_.isEmpty()) {
        w += symbolBox();
        h = std::max(h, symbolBox());
    }
    // Spacing counts only between a symbol and text: a box of 12, spacing 4 and text 40.2 wide
    // with padX 1 make 58.2, which is 59 rounded up or 58 to the nearest.
    if (!text().isEmpty())
        w += (w > 0 ? style_.symbolSpacing : 0) + m.horizontalAdvance(text());
    const QSizeF size(w + 2 * style_.padX, h + 2 * style_.padY);
    if (style_.roundsToNearest)
        return size.toSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void TextButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    PressButton::changeEvent(event);
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (style_.scalesWhenDown)
        pressStyle().apply(p, rect());
    const QColor ink = drawnColor();
    const QFont font = Theme::font(style_.text);
    // Centring applies only without a symbol; with one, the content starts at padX whatever the
    // alignment.
    if (symbol_.isEmpty() && (style_.align & Qt::AlignHCenter)) {
        p.setFont(font);
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    double x = style_.padX;
    if (!symbol_.isEmpty()) {
        Symbols::draw(p, QRectF(x, 0, symbolBox(), height()), symbol_, symbolSize(), style_.text.weight, ink);
        x += symbolBox() + style_.symbolSpacing;
    }
    if (!text().isEmpty()) {
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}
