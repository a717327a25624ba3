/*
 * Keeps the former and the current text and draws the change between them from one spring value
 * running from 0 to 1. setText() stores the pair and restarts the spring; draw() splits both texts
 * afresh on each call and moves only the part between their common ends.
 */
#include "ui/RollingText.h"

#include "ui/SpringValue.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>

RollingText::RollingText(QWidget* owner, const Spring& spring)
    : QObject(owner), roll_(new SpringValue(owner, spring, 1.0)) {}

void RollingText::setText(const QString& text) {
    if (text == to_)
        return;
    // A roll cut short starts again from what is drawn: the newer text.
    from_ = to_;
    to_ = text;
    // Nothing can roll out of an empty text, so the new one stands at once.
    if (from_.isEmpty()) {
        roll_->jump(1.0);
        return;
    }
    roll_->jump(0.0);
    roll_->setTarget(1.0);
}

double RollingText::progress() const {
    return roll_->value();
}

bool RollingText::rolling() const {
    return roll_->moving();
}

double RollingText::draw(QPainter& p, QPointF baseline, const QFont& font, const QColor& color) const {
    const QFontMetricsF m(font);
    // The spring may pass its target: up to 1.1 is let through, a tenth of a line beyond rest,
    // while the opacities stay within 0 to 1.
    const double x = std::clamp(roll_->value(), 0.0, 1.1);
    p.save();
    p.setFont(font);
    p.setPen(color);
    if (!rolling()) {
        p.drawText(baseline, to_);
        p.restore();
        return m.horizontalAdvance(to_);
    }
    // Only what differs rolls: the common start and end stay (the end at its
    // new place).
    qsizetype same = 0;
    while (same < from_.size() && same < to_.size() && from_[same] == to_[same])
        ++same;
    qsizetype tail = 0;
    // Stopping short of `same` counts no character twice: from "11" to "111", `same` is 2, `tail`
    // 0 and the new middle "1".
    while (tail < from_.size() - same && tail < to_.size() - same &&
           from_[from_.size() - 1 - tail] == to_[to_.size() - 1 - tail])
        ++tail;
    const QString kept = to_.left(same);
    const QString oldMiddle = from_.mid(same, from_.size() - same - tail);
    const QString newMiddle = to_.mid(same, to_.size() - same - tail);
    p.drawText(baseline, kept);
    const double start = baseline.x() + m.horizontalAdvance(kept);
    p.drawText(QPointF(start + m.horizontalAdvance(newMiddle), baseline.y()), to_.right(tail));
    const double lineHeight = m.height();
    p.setClipRect(QRectF(start, baseline.y() - m.ascent(),
                         std::max(m.horizontalAdvance(oldMiddle), m.horizontalAdvance(newMiddle)), lineHeight),
                  Qt::IntersectClip);
    // The fades multiply the painter's own opacity, so a line drawn half faded stays so.
    const double opacity = p.opacity();
    p.setOpacity(opacity * std::clamp(1.0 - x, 0.0, 1.0));
    p.drawText(QPointF(start, baseline.y() - lineHeight * x), oldMiddle);
    p.setOpacity(opacity * std::clamp(x, 0.0, 1.0));
    p.drawText(QPointF(start, baseline.y() + lineHeight * (1.0 - x)), newMiddle);
    p.restore();
    return m.horizontalAdvance(to_);
}
