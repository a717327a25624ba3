#include "ui/CapsuleButton.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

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

QSize CapsuleButton::sizeHint() const {
    const QFontMetricsF m(Theme::font(style_.text));
    const double width = m.horizontalAdvance(text()) + 2 * style_.padding;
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
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(Theme::font(style_.text));
    p.setPen(style_.ink);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
}
