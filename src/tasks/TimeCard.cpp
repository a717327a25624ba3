/*
 * Draws a task's time record as a card: three value tiles over a scrolling list of its latest
 * entries. Data comes in through setTask, which keeps a copy of the task and tint, reuses or trims
 * the rows and has the tiles read their values again. The tiles hold callbacks into the card that
 * compute from that copy and the clock's time at the call, so time moves on when somebody asks or
 * repaints, not by a timer here. A click on a row's delete button changes the store, not the rows;
 * the card shows the result once it is given the changed task.
 */
#include "tasks/TimeCard.h"

#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/LocalePattern.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A tile of the stats row: a value over its label.
class StatTile : public Card {
public:
    StatTile(QString label, std::function<QString()> value, std::function<QColor()> color, QWidget* parent)
        : Card(Theme::tile, parent), label_(std::move(label)), value_(std::move(value)),
          color_(std::move(color)), roll_(new DigitRoll(springSnappy(), DigitRoll::Direction::up, this)) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // 6 above, the value's line, 1 between, the label's line, 6 below. paintEvent places its
        // text with the same numbers, so change both together.
        setFixedHeight(int(std::ceil(6 + QFontMetricsF(valueFont()).height() + 1 +
                                     QFontMetricsF(labelFont()).height() + 6)));
        // The callback runs here already, so what it reads must exist before the tile does.
        // TimeCard's does: its members are initialised before its constructor's body builds the
        // tiles. With false the first value appears without a roll.
        roll_->setText(value_(), false);
    }

    // Reads the value again; a changed one rolls its digits.
    void refresh() { roll_->setText(value_()); }
    const DigitRoll& roll() const { return *roll_; }

    static QFont valueFont() { return Symbols::systemFont(15, QFont::DemiBold, true); }
    static QFont labelFont() { return Symbols::systemFont(10, QFont::Medium); }

    // Plain white reads at 90 %; any other colour is drawn as it is.
    static QColor valueColor(const QColor& given) {
        return given == QColor(Qt::white) ? whiteAt(0.90) : given;
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        Card::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont value = valueFont();
        // Asked for at each paint, so a new tint needs no more than an update().
        p.setPen(valueColor(color_()));
        p.save();
        // The rolling digits stay inside the tile, above its label.
        p.setClipRect(QRectF(0, 0, width(), 6 + QFontMetricsF(value).height() + 1));
        roll_->paintTabular(p, QPointF(9, 6), value);
        p.restore();
        p.setFont(labelFont());
        p.setPen(whiteAt(0.40));
        const double y = 6 + QFontMetricsF(value).height() + 1;
        p.drawText(QRectF(9, y, width() - 18, QFontMetricsF(labelFont()).height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label_);
    }

private:
    QString label_;
    std::function<QString()> value_;
    std::function<QColor()> color_;
    DigitRoll* roll_;
};

constexpr double dotSide = 5;
constexpr double rowSpacing = 8;
constexpr double dayBox = 44;

} // namespace

// ---- TimeEntryRow

TimeEntryRow::TimeEntryRow(const Clock& clock, const Calendar& calendar,
                           std::function<void(const QUuid&)> remove, QWidget* parent)
    : QWidget(parent), clock_(clock), calendar_(calendar) {
    setFixedHeight(rowHeight);
    delete_ = plainButton(
        QStringLiteral("xmark"), 8, QString(), Theme::type::micro, whiteAt(0.30),
        [this, remove = std::move(remove)] {
            if (remove)
                remove(entry_.id);
        },
        this);
    delete_->setToolTip(QStringLiteral("Delete this entry"));
}

void TimeEntryRow::setEntry(const TimeEntry& entry, const QColor& tint) {
    // Equal data asks for no repaint. A running entry's duration isn't stored, but worked out anew
    // whenever the row is painted.
    if (entry == entry_ && tint == tint_)
        return;
    entry_ = entry;
    tint_ = tint;
    // Hiding the button also gives its width to the duration, which paintEvent then draws up to
    // the row's edge.
    delete_->setVisible(!entry.isRunning());
    update();
}

QColor TimeEntryRow::dotColor() const {
    return entry_.isRunning() ? tint_ : whiteAt(0.18);
}

QString TimeEntryRow::dayText() const {
    return TimeCard::dayText(entry_.start, calendar_);
}

QString TimeEntryRow::rangeText() const {
    const QString end = entry_.end ? formatClock(*entry_.end) : QStringLiteral("now");
    return formatClock(entry_.start) + QStringLiteral(" – ") + end;
}

QString TimeEntryRow::durationText() const {
    const QDateTime end = entry_.end.value_or(clock_.now());
    // The fraction of a second is kept: 90500 ms become 90.5 s.
    return formatDuration(entry_.start.msecsTo(end) / 1000.0);
}

void TimeEntryRow::resizeEvent(QResizeEvent*) {
    const QSize s = delete_->sizeHint();
    // The button is in no layout, so it is placed by hand at the right edge, centred in height: 16
    // by 14 in a row 300 wide and 22 high, it goes to x 284, y 4.
    delete_->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
}

void TimeEntryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::font({11.5});
    const QFontMetricsF metrics(font);
    const double h = height();
    const double top = (h - metrics.height()) / 2;
    double x = 0;
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    p.drawEllipse(QRectF(x, (h - dotSide) / 2, dotSide, dotSide));
    x += dotSide + rowSpacing;

    p.setPen(whiteAt(0.40));
    p.save();
    // A day text wider than its box is cut off here, as the range starts at a fixed x: 5 + 8 + 44
    // + 8 = 65.
    p.setClipRect(QRectF(x, 0, dayBox, h));
    Symbols::drawTabular(p, QPointF(x, top), dayText(), font);
    p.restore();
    x += dayBox + rowSpacing;

    p.setPen(whiteAt(0.80));
    Symbols::drawTabular(p, QPointF(x, top), rangeText(), font);

    // The right end of the duration: with a button 16 wide in a row of 300 it is 300 - 16 - 8 =
    // 276, without one 300.
    double right = width();
    if (delete_->isVisible())
        right -= delete_->width() + rowSpacing;
    const QString duration = durationText();
    p.setPen(whiteAt(0.55));
    Symbols::drawTabular(p, QPointF(right - Symbols::tabularWidth(duration, font), top), duration, font);
}

// ---- TimeCard

TimeCard::TimeCard(Store& store, const Clock& clock, QWidget* parent)
    : Card(Theme::detailCard, parent), store_(store), clock_(clock), tint_(whiteAt(0.60)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    const auto white = [] { return QColor(Qt::white); };
    // The order of these three is what tileRoll's index counts. Put nothing but StatTiles in
    // tiles_: setTask and tileRoll cast its members without a check.
    tiles_.append(new StatTile(
        QStringLiteral("Today"), [this] { return todayText(); }, [this] { return tint_; }, this));
    tiles_.append(new StatTile(
        QStringLiteral("Total"), [this] { return totalText(); }, white, this));
    tiles_.append(new StatTile(
        QStringLiteral("Sessions"), [this] { return sessionsText(); }, white, this));
    for (QWidget* tile : tiles_)
        tiles->addWidget(tile, 1);
    column->addLayout(tiles);

    area_ = quietScrollArea(this);
    area_->setFixedHeight(entriesHeight);
    list_ = new QWidget;
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    QLabel* empty = styledLabel(new QLabel(QStringLiteral("No time tracked yet · press Start"), list_),
                                Theme::font({11.5}), whiteAt(0.30));
    empty->setFixedHeight(22);
    empty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    empty_ = empty;
    listLayout_->addWidget(empty_);
    listLayout_->addStretch(1);
    area_->setWidget(list_);
    // The scroll area paints the list's ground unless told not to.
    list_->setAutoFillBackground(false);
    column->addWidget(area_);
}

void TimeCard::setTask(const JorvTask& task, const QColor& tint) {
    task_ = task;
    tint_ = tint;
    const qsizetype count = std::min<qsizetype>(task.entries.size(), listedEntries);
    while (rows_.size() > count) {
        // The change may come from a click inside that row.
        TimeEntryRow* row = rows_.takeLast();
        row->hide();
        row->deleteLater();
    }
    // Rows belong to positions, not to entries: after a new entry the same row widgets are simply
    // handed other entries.
    while (rows_.size() < count) {
        auto* row = new TimeEntryRow(
            clock_, store_.calendar(), [this](const QUuid& id) { removeEntry(id); }, list_);
        // Before the empty text and the stretch.
        listLayout_->insertWidget(int(rows_.size()), row);
        rows_.append(row);
    }
    // Newest first: the running entry, when there is one, on top.
    for (qsizetype i = 0; i < count; ++i)
        rows_[i]->setEntry(task.entries.at(task.entries.size() - 1 - i), tint);
    empty_->setVisible(task.entries.isEmpty());
    for (QWidget* tile : tiles_) {
        // refresh() brings the new value, update() the new tint, which may have changed alone.
        static_cast<StatTile*>(tile)->refresh();
        tile->update();
    }
}

const DigitRoll& TimeCard::tileRoll(int index) const {
    return static_cast<const StatTile*>(tiles_.at(index))->roll();
}

QString TimeCard::todayText() const {
    const QDateTime now = clock_.now();
    return formatDuration(task_.seconds(store_.todayInterval(), now));
}

QString TimeCard::totalText() const {
    const QDateTime now = clock_.now();
    return formatDuration(task_.totalSeconds(now));
}

QString TimeCard::sessionsText() const {
    return QString::number(task_.entries.size());
}

bool TimeCard::showsEmptyText() const {
    // isHidden() tells what setTask chose, even while the card itself is not on screen.
    return !empty_->isHidden();
}

void TimeCard::removeEntry(const QUuid& entryID) {
    // The id is captured by value: the reference points into a row's own entry, which a setTask
    // following from this change may overwrite.
    store_.updateTask(task_.id, [entryID](JorvTask& t) { t.deleteEntry(entryID); });
}

QString TimeCard::dayText(const QDateTime& moment, const Calendar& calendar) {
    return calendar.locale().toString(calendar.date(moment), monthDayPattern(calendar.locale()));
}
