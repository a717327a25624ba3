#include "ui/CapsuleButton.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

CapsuleButton::CapsuleButton(const QString& text, const Theme::CapsuleButtonStyle& style,
                             std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), style_(style), fill_(style.fill) {
    setText(text);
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
    updateGeometry();
    update();
}

void CapsuleButton::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    updateSpinner();
    updateGeometry();
    update();
}

// The spinner turns only while it is busy and on screen.
void CapsuleButton::updateSpinner() {
    const bool turns = busy_ && isVisible();
    if (turns && !spinTimer_)
        spinTimer_ = startTimer(50);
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
    angle_ = (angle_ + 30) % 360;
    update();
}

double CapsuleButton::symbolSize() const {
    return style_.symbolSize > 0 ? style_.symbolSize : style_.text.size;
}

double CapsuleButton::symbolBox() const {
    return style_.symbolBox > 0 ? style_.symbolBox : symbolSize();
}

QSize CapsuleButton::sizeHint() const {
    const QFontMetricsF m(Theme::font(style_.text));
    double width = m.horizontalAdvance(text()) + 2 * style_.padding;
    if (leads())
        width += symbolBox() + style_.symbolSpacing;
    return {style_.roundsToNearest ? int(std::lround(width)) : int(std::ceil(width)), style_.height};
}

void CapsuleButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    PressButton::changeEvent(event);
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawnOpacity());
    const QRectF box(0, (height() - style_.height) / 2.0, width(), style_.height);
    if (style_.scalesWhenDown)
        pressStyle().apply(p, box);
    QBrush fill = fill_;
    if (style_.downDarker > 0 && isDown() && fill.style() == Qt::SolidPattern)
        fill.setColor(fill.color().darker(style_.downDarker));
    if (!isEnabled() && style_.disabledFillShare < 1.0 && fill.style() == Qt::SolidPattern) {
        QColor c = fill.color();
        c.setAlphaF(float(c.alphaF() * style_.disabledFillShare));
        fill.setColor(c);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const QFont font = Theme::font(style_.text);
    p.setFont(font);
    if (!leads()) {
        p.setPen(style_.ink);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const double lead = symbolBox() + style_.symbolSpacing;
    double x = (width() - textWidth - lead) / 2;
    const QRectF symbolRect(x, box.center().y() - symbolBox() / 2, symbolBox(), symbolBox());
    if (busy_) {
        p.save();
        p.setPen(QPen(style_.ink, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(symbolRect.adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
        p.restore();
    } else {
        Symbols::draw(p, symbolRect, symbol_, symbolSize(), style_.symbolWeight, style_.ink);
    }
    x += lead;
    p.setPen(style_.ink);
    p.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
