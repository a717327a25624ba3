/*
 * Paints three tiles side by side, one per phase, from the strip's own copy of the room. setRoom
 * only swaps that copy and asks for a repaint; the figures are worked out afresh in paintEvent
 * through texts, at a moment read from the clock once per paint, so the tiles agree with each
 * other. The timer does nothing but trigger repaints, and showEvent and hideEvent start and stop
 * it, so it never ticks for a hidden strip.
 */
#include "workrooms/RoomStats.h"

#include "platform/Clock.h"
#include "ui/Format.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"
#include "workrooms/RoomLook.h"

#include <QPainter>

using roomlook::withAlpha;

RoomStats::RoomStats(const Clock& clock, QWidget* parent) : QWidget(parent), clock_(clock) {
    setFixedHeight(53);
    tick_.setInterval(1000);
    tick_.setTimerType(Qt::CoarseTimer);
    // update has several overloads, so qOverload picks the one without arguments.
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void RoomStats::setRoom(const N2NRoom& room) {
    if (room_ == room)
        return;
    room_ = room;
    update();
}

QPair<QString, QString> RoomStats::texts(const N2NRoom& room, RoomStatus::Phase phase, const QDateTime& now) {
    const RoomTally t = room.tally(phase, now);
    return {QString::number(t.count), t.seconds > 0 ? formatDuration(t.seconds) : QStringLiteral("0h")};
}

void RoomStats::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    tick_.start();
}

void RoomStats::hideEvent(QHideEvent* event) {
    tick_.stop();
    QWidget::hideEvent(event);
}

void RoomStats::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QDateTime now = clock_.now();
    const double gap = 8;
    // Two gaps between three tiles: a strip 300 wide gives (300 - 16) / 3, about 94.7 each, and
    // the second tile starts at about 102.7. The sum holds only while rooms::phases has three
    // entries.
    const double width = (double(this->width()) - 2 * gap) / 3;
    const QFont label = Symbols::systemFont(10, QFont::DemiBold);
    const QFont count = Symbols::systemFont(20, QFont::DemiBold, true);
    const QFont time = Symbols::systemFont(11, QFont::Medium);
    int index = 0;
    for (RoomStatus::Phase phase : rooms::phases) {
        const QColor color = roomlook::phaseColor(int(phase));
        const QRectF tile(index * (width + gap), 0, width, height());
        roomlook::paintGround(p, tile, 11, withAlpha(color, 0.08), withAlpha(color, 0.15));
        const double left = tile.left() + 10;
        // First row: the dot and the label, centred on one line.
        const QFontMetricsF labelMetrics(label);
        const double labelTop = 7;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(left, labelTop + labelMetrics.height() / 2 - 3, 6, 6));
        p.setFont(label);
        p.setPen(withAlpha(Qt::white, 0.5));
        p.drawText(QPointF(left + 11, labelTop + labelMetrics.ascent()), rooms::phaseTitle(phase));
        // Second row: count and time on one baseline.
        const auto [countText, timeText] = texts(room_, phase, now);
        const QFontMetricsF countMetrics(count);
        const double baseline = labelTop + labelMetrics.height() + 3 + countMetrics.ascent();
        p.setPen(Theme::text);
        // drawTabular is given the top of the text, so each font's own ascent comes off the shared
        // baseline to put both sizes on one line.
        Symbols::drawTabular(p, QPointF(left, baseline - countMetrics.ascent()), countText, count);
        const double countWidth = Symbols::tabularWidth(countText, count);
        p.setPen(withAlpha(color, 0.9));
        const QFontMetricsF timeMetrics(time);
        Symbols::drawTabular(p, QPointF(left + countWidth + 6, baseline - timeMetrics.ascent()), timeText, time);
        ++index;
    }
}
