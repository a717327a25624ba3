/*
 * Builds the stats page and keeps it current. refresh() and setRange() read a new Figures from the
 * store, and apply() hands it on to the headline, the late-night tile, one of three chart areas
 * and the lists of rows. The headline and the rows keep a copy of what they show, compare before
 * taking a new value and paint themselves from that copy. New readings are prompted by store
 * signals, by the page being shown and by a one-second timer that followRunning() keeps going
 * while the page is visible and a task runs. Only a change of range lets the headline roll.
 */
#include "services/StatsView.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "services/LateNightTile.h"
#include "services/StatsCharts.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int columnSpacing = 16;
constexpr int leftSpacing = 12;
constexpr int rightSpacing = 9;
constexpr int chipSpacing = 4;
constexpr int cardPadding = 12;
constexpr int timelineSpacing = 8;
constexpr int sessionSpacing = 4;
constexpr int categoryLabelHeight = 24;
constexpr int topTasksPadding = 6;
constexpr double rowSpacing = 8; // between the parts of a row
constexpr double dotSide = 7;
constexpr double categoryGap = 4;
constexpr double categoryBarHeight = 4;
constexpr double sessionMarkWidth = 3;
constexpr double sessionMarkHeight = 12;
// Half the mark's width, so its ends are half circles.
constexpr double sessionMarkRadius = 1.5;

// The fonts here are built at first use: a QFont made during static initialisation would come
// before the application object it depends on.
const QFont& totalFont() {
    static const QFont f = Theme::font({32, QFont::DemiBold, Theme::Design::rounded});
    return f;
}
const QFont& trackedFont() {
    static const QFont f = Theme::font({13, QFont::Medium});
    return f;
}
const QFont& subtitleFont() {
    static const QFont f = Theme::font({11});
    return f;
}
const QFont& nameFont() {
    static const QFont f = Theme::font({12, QFont::Medium});
    return f;
}
const QFont& titleFont() {
    static const QFont f = Theme::font({12});
    return f;
}
const QFont& figureFont() {
    static const QFont f = Theme::font({11.5});
    return f;
}

// Rounded up to whole pixels. Size hints and painting both stack their lines with this height, so
// they agree on where the next line begins.
double lineHeight(const QFont& f) {
    return std::ceil(QFontMetricsF(f).height());
}

const QString& trackedWord() {
    static const QString s = QStringLiteral("tracked");
    return s;
}

// Paints `text` with tabular digits, its right edge at `right`.
void drawTabularRight(QPainter& p, double right, double top, const QString& text, const QFont& f) {
    // The width must come from the same tabular measure as the drawing, or the text would miss its
    // right edge.
    Symbols::drawTabular(p, QPointF(right - Symbols::tabularWidth(text, f), top), text, f);
}

// Keeps `rows` at `count` widgets at the top of `layout`, reusing those
// already there.
template <typename Row>
void resizeRows(QList<Row*>& rows, QVBoxLayout* layout, qsizetype count, QWidget* parent) {
    // Surplus rows go from the end, so those that stay keep their index, and their setters can
    // skip the repaint when the content is the same.
    while (rows.size() > count) {
        Row* row = rows.takeLast();
        layout->removeWidget(row);
        delete row;
    }
    while (rows.size() < count) {
        auto* row = new Row(parent);
        // The rows come first in the layout, so a row's index in the list is also its place there.
        // With two rows and a stretch behind them, the third goes in at 2 and the stretch moves to
        // 3, still last.
        layout->insertWidget(int(rows.size()), row);
        rows.append(row);
    }
}

} // namespace

// ---- StatsHeadline

StatsHeadline::StatsHeadline(QWidget* parent) : QWidget(parent), roll_(new QVariantAnimation(this)) {
    // Minimum makes the size hint a lower bound for the width, so the layout can't squeeze the
    // text. In return the setters must call updateGeometry() when their text changes the hint.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    applySpringSnappy(roll_);
    roll_->setStartValue(0.0);
    roll_->setEndValue(1.0);
    connect(roll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    connect(roll_, &QVariantAnimation::finished, this, [this] {
        // clear() leaves a null string, which is what paintEvent() tests for; from here on the
        // total is drawn in one piece until the next roll.
        progress_ = 1;
        previous_.clear();
        update();
    });
}

void StatsHeadline::setTotal(const QString& total, bool roll) {
    if (total == total_)
        return;
    // Measured before the text is replaced, as sizeHint() reads the current text. The layout is
    // disturbed only if the size really differs, not at each tick of a running timer.
    const QSize before = sizeHint();
    if (roll && isVisible()) {
        // The old text must be saved before total_ is overwritten below. Resetting the progress
        // here keeps a paint from using the last roll's value, and stop() is needed because
        // start() does nothing on an animation that is already running. A later total set without
        // a roll leaves a running one alone: it carries on toward the newer text.
        previous_ = total_;
        progress_ = 0;
        roll_->stop();
        roll_->start();
    }
    total_ = total;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

void StatsHeadline::setSubtitle(const QString& subtitle) {
    if (subtitle == subtitle_)
        return;
    const QSize before = sizeHint();
    subtitle_ = subtitle;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

bool StatsHeadline::isRolling() const {
    return roll_->state() == QAbstractAnimation::Running;
}

QSize StatsHeadline::sizeHint() const {
    // The 7 pixels before the word and the 1 pixel between the lines appear again in paintEvent();
    // both places have to change together.
    const double first = QFontMetricsF(totalFont()).horizontalAdvance(total_) + 7 +
                         QFontMetricsF(trackedFont()).horizontalAdvance(trackedWord());
    const double second = QFontMetricsF(subtitleFont()).horizontalAdvance(subtitle_);
    const double h = lineHeight(totalFont()) + 1 + lineHeight(subtitleFont());
    return {int(std::ceil(std::max(first, second))), int(std::ceil(h))};
}

void StatsHeadline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF total(totalFont());
    // The block is centred by its own hint, so extra height is shared evenly above and below. If
    // the widget is lower than the hint, the offset turns negative and both ends are cut alike.
    const double top = (height() - sizeHint().height()) / 2.0;
    const double baseline = top + total.ascent();

    // The digits the old and new figures share stay; the rest rolls up.
    qsizetype common = 0;
    // Only a shared beginning counts. Going from "1h 20m" to "1h 35m", "1h " stays put while "20m"
    // leaves and "35m" arrives, including the "m" they have in common.
    const bool rolling = !previous_.isNull() && progress_ < 1;
    if (rolling)
        while (common < total_.size() && common < previous_.size() && total_[common] == previous_[common])
            ++common;
    else
        common = total_.size();
    p.setFont(totalFont());
    p.setPen(Qt::white);
    const QString stay = total_.left(common);
    p.drawText(QPointF(0, baseline), stay);
    if (rolling) {
        const double x = total.horizontalAdvance(stay);
        const double distance = total.height() * 0.5;
        // Opacity is held between 0 and 1, while the offsets use the raw progress, so a curve that
        // dips below 0 still shows in the movement.
        const double t = std::clamp(progress_, 0.0, 1.0);
        p.setOpacity(1 - t);
        p.drawText(QPointF(x, baseline - progress_ * distance), previous_.mid(common));
        p.setOpacity(t);
        p.drawText(QPointF(x, baseline + (1 - progress_) * distance), total_.mid(common));
        p.setOpacity(1);
    }
    p.setFont(trackedFont());
    p.setPen(whiteAt(0.45));
    // Placed by the new total's width even during a roll, so the word jumps to its final place at
    // once and doesn't slide with the digits.
    p.drawText(QPointF(total.horizontalAdvance(total_) + 7, baseline), trackedWord());

    p.setFont(subtitleFont());
    p.setPen(whiteAt(0.35));
    const double subtitleTop = top + lineHeight(totalFont()) + 1;
    p.drawText(QPointF(0, subtitleTop + QFontMetricsF(subtitleFont()).ascent()), subtitle_);
}

// ---- StatsCategoryRow

StatsCategoryRow::StatsCategoryRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatsCategoryRow::setSlice(const trackedTime::Slice& slice, double total) {
    // The total is compared as well, since the bar's length depends on it: a slice that hasn't
    // changed still needs a repaint when other time is added.
    if (slice == slice_ && total == total_)
        return;
    slice_ = slice;
    total_ = total;
    update();
}

QString StatsCategoryRow::durationText() const {
    return formatDuration(slice_.seconds);
}

QColor StatsCategoryRow::color() const {
    return statsChart::colorOf(slice_.colorHex);
}

double StatsCategoryRow::barWidth(double width, double seconds, double total) {
    // The bar is the slice's share of the width: 1800 of 7200 seconds in a row 200 wide gives 50.
    // A total under one second is taken as 1, which keeps zero out of the division, and the floor
    // of 4 equals the bar's height, so a tiny slice still shows as a round dot.
    return std::max(width * seconds / std::max(total, 1.0), 4.0);
}

QSize StatsCategoryRow::sizeHint() const {
    // paintEvent() works out the same line height to place the bar; if the two differed, the bar
    // would be cut off or leave a gap.
    const double line = std::max({lineHeight(nameFont()), lineHeight(figureFont()), dotSide});
    return {StatsView::sideWidth, int(std::ceil(line + categoryGap + categoryBarHeight))};
}

void StatsCategoryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = std::max({lineHeight(nameFont()), lineHeight(figureFont()), dotSide});
    const QColor c = color();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(0, (line - dotSide) / 2, dotSide, dotSide));

    const QString seconds = durationText();
    const double secondsWidth = Symbols::tabularWidth(seconds, figureFont());
    p.setPen(whiteAt(0.6));
    drawTabularRight(p, width(), (line - lineHeight(figureFont())) / 2, seconds, figureFont());
    const double nameLeft = dotSide + rowSpacing;
    // The duration keeps its full width and the name is elided into the rest. In a row 200 wide
    // with a 40 wide duration that is 200 - 15 - 8 - 40 = 137. The floor of 0 covers a row too
    // narrow for both.
    const double nameWidth = std::max(0.0, width() - nameLeft - rowSpacing - secondsWidth);
    p.setFont(nameFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(nameLeft, 0, nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(nameFont()).elidedText(slice_.name, Qt::ElideRight, nameWidth));

    const QRectF bar(0, line + categoryGap, barWidth(), categoryBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, 0.85));
    p.drawRoundedRect(bar, categoryBarHeight / 2, categoryBarHeight / 2);
}

// ---- StatsTaskRow

StatsTaskRow::StatsTaskRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatsTaskRow::setTask(const QString& title, double seconds) {
    if (title == title_ && seconds == seconds_)
        return;
    title_ = title;
    seconds_ = seconds;
    update();
}

QString StatsTaskRow::durationText() const {
    return formatDuration(seconds_);
}

QSize StatsTaskRow::sizeHint() const {
    // lineHeight() is already a whole number, so the cast drops nothing.
    return {StatsView::sideWidth, int(std::max(lineHeight(titleFont()), lineHeight(figureFont())))};
}

void StatsTaskRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString seconds = durationText();
    const double secondsWidth = Symbols::tabularWidth(seconds, figureFont());
    p.setPen(whiteAt(0.5));
    drawTabularRight(p, width(), (height() - lineHeight(figureFont())) / 2, seconds, figureFont());
    const double titleWidth = std::max(0.0, width() - rowSpacing - secondsWidth);
    p.setFont(titleFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, titleWidth));
}

// ---- StatsSessionRow

StatsSessionRow::StatsSessionRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatsSessionRow::setSession(const trackedTime::Session& session) {
    QString range = formatClock(session.start) + u'\u2013' + formatClock(session.end);
    // The text is compared along with the session, so a row is also repainted when the same times
    // come out written differently.
    if (session == session_ && range == range_)
        return;
    session_ = session;
    range_ = std::move(range);
    update();
}

QString StatsSessionRow::rangeText() const {
    return range_;
}

QString StatsSessionRow::durationText() const {
    // Dividing as a double keeps the fraction, so 90500 ms reaches the formatter as 90.5 seconds.
    return formatDuration(double(session_.start.msecsTo(session_.end)) / 1000.0);
}

QSize StatsSessionRow::sizeHint() const {
    return {300, int(std::max(lineHeight(figureFont()), sessionMarkHeight))};
}

void StatsSessionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const double textTop = (height() - lineHeight(figureFont())) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(statsChart::colorOf(session_.colorHex));
    p.drawRoundedRect(QRectF(0, cy - sessionMarkHeight / 2, sessionMarkWidth, sessionMarkHeight),
                      sessionMarkRadius, sessionMarkRadius);

    // The duration has a column of fixed width, so in rows of equal width the time ranges end at
    // the same x, however long each duration is.
    const double durationLeft = width() - durationWidth;
    p.setPen(whiteAt(0.6));
    drawTabularRight(p, width(), textTop, durationText(), figureFont());
    const double rangeWidth = Symbols::tabularWidth(range_, figureFont());
    const double rangeLeft = durationLeft - rowSpacing - rangeWidth;
    p.setPen(whiteAt(0.4));
    Symbols::drawTabular(p, QPointF(rangeLeft, textTop), range_, figureFont());

    const double titleLeft = sessionMarkWidth + rowSpacing;
    // The title gets what is left between the mark and the range. On a narrow row this would be
    // negative, so it is held at 0.
    const double titleWidth = std::max(0.0, rangeLeft - rowSpacing - titleLeft);
    p.setPen(Qt::white);
    const QString title = QFontMetricsF(figureFont()).elidedText(session_.title, Qt::ElideRight, titleWidth);
    Symbols::drawTabular(p, QPointF(titleLeft, textTop), title, figureFont());
}

// ---- StatsView

StatsView::StatsView(Store& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock) {
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(columnSpacing);
    page->setAlignment(Qt::AlignTop);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(leftSpacing);
    page->addLayout(left, 1);

    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(chipSpacing);
    // chips_ ends up in the order of allRanges, and setRange() pairs the two by index. The range
    // is captured by value, because the loop variable is gone by the time a chip is clicked.
    for (const Range r : stats::allRanges) {
        auto* chip = new Chip(
            stats::rawValue(r), std::nullopt, r == range_, Qt::white, [this, r] { setRange(r); }, this);
        chipRow->addWidget(chip, 0, Qt::AlignVCenter);
        chips_.append(chip);
    }
    chipRow->addStretch(1);
    left->addLayout(chipRow);

    auto* headlineRow = new QWidget(this);
    headlineRow->setFixedHeight(headlineHeight);
    auto* headlineLayout = new QHBoxLayout(headlineRow);
    headlineLayout->setContentsMargins(0, 0, 0, 0);
    headlineLayout->setSpacing(12);
    headline_ = new StatsHeadline(headlineRow);
    headlineLayout->addWidget(headline_, 0, Qt::AlignVCenter);
    headlineLayout->addStretch(1);
    // The zeros stand only until the refresh() at the end of this constructor.
    tile_ = new LateNightTile(0, 0, headlineRow);
    headlineLayout->addWidget(tile_, 0, Qt::AlignVCenter);
    left->addWidget(headlineRow);

    auto* card = new Card(Theme::card, this);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardLayout->setSpacing(0);
    // The message, the timeline section and the day bars share the card, each with the same
    // stretch; apply() shows one of them and hides the other two, so that one fills the card.
    emptyChart_ =
        styledLabel(new QLabel(QStringLiteral("Start a timer and your day will draw itself here."), card),
                    Theme::font({12}), whiteAt(0.4));
    emptyChart_->setAlignment(Qt::AlignCenter);
    emptyChart_->setWordWrap(true);
    // Ignoring the label's preferred width keeps the long sentence from widening the column; it
    // wraps to the width it is given.
    emptyChart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    cardLayout->addWidget(emptyChart_, 1);

    timelineSection_ = new QWidget(card);
    auto* timelineLayout = new QVBoxLayout(timelineSection_);
    timelineLayout->setContentsMargins(0, 0, 0, 0);
    timelineLayout->setSpacing(timelineSpacing);
    timelineLayout->addWidget(new SectionLabel(QStringLiteral("Timeline"), timelineSection_));
    timeline_ = new TimelineChart(timelineSection_);
    timelineLayout->addWidget(timeline_);
    QScrollArea* scroll = quietScrollArea(timelineSection_);
    // Made without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    sessionList_ = new QWidget;
    sessionLayout_ = new QVBoxLayout(sessionList_);
    sessionLayout_->setContentsMargins(0, 0, 0, 0);
    sessionLayout_->setSpacing(sessionSpacing);
    // Takes up the spare height so that a few rows stay together at the top. It has to remain the
    // last item, which it does because resizeRows() inserts in front of it.
    sessionLayout_->addStretch(1);
    scroll->setWidget(sessionList_);
    sessionList_->setAutoFillBackground(false); // setWidget turns it on
    timelineLayout->addWidget(scroll, 1);
    cardLayout->addWidget(timelineSection_, 1);

    bars_ = new DayBarChart(card);
    cardLayout->addWidget(bars_, 1);
    left->addWidget(card, 1);

    auto* sideBox = new QWidget(this);
    sideBox->setFixedWidth(sideWidth);
    auto* side = new QVBoxLayout(sideBox);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(rightSpacing);
    auto* byCategory = new SectionLabel(QStringLiteral("By category"), sideBox);
    byCategory->setFixedHeight(categoryLabelHeight);
    side->addWidget(byCategory);
    noCategories_ =
        styledLabel(new QLabel(QStringLiteral("\u2014"), sideBox), Theme::font({13}), whiteAt(0.3));
    side->addWidget(noCategories_);
    categoryLayout_ = new QVBoxLayout;
    categoryLayout_->setContentsMargins(0, 0, 0, 0);
    categoryLayout_->setSpacing(rightSpacing);
    side->addLayout(categoryLayout_);
    auto* topTasks = new QVBoxLayout;
    topTasks->setContentsMargins(0, topTasksPadding, 0, 0);
    topTasks->addWidget(new SectionLabel(QStringLiteral("Top tasks"), sideBox));
    side->addLayout(topTasks);
    taskLayout_ = new QVBoxLayout;
    taskLayout_->setContentsMargins(0, 0, 0, 0);
    taskLayout_->setSpacing(rightSpacing);
    side->addLayout(taskLayout_);
    side->addStretch(1);
    page->addWidget(sideBox);

    // The tick only redraws durations as time goes by, and each one reads the clock again, so a
    // late tick adds no error to the figures.
    live_.setTimerType(Qt::CoarseTimer);
    live_.setInterval(1000);
    connect(&live_, &QTimer::timeout, this, &StatsView::refresh);
    // The store is held by reference, not owned, so it has to outlive the page.
    connect(&store_, &Store::tasksChanged, this, &StatsView::storeChanged);
    connect(&store_, &Store::categoriesChanged, this, &StatsView::storeChanged);
    connect(&store_, &Store::dayChanged, this, &StatsView::storeChanged);
    // Gives the widgets their content before the first show. The timer isn't started here;
    // showEvent() sees to that once the page is visible.
    refresh();
}

void StatsView::setRange(Range range) {
    // Done before the early return, so a click on the chip of the current range also ends with
    // exactly that chip selected.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(stats::allRanges[size_t(i)] == range);
    if (range == range_)
        return;
    range_ = range;
    // The same reading as in refresh(), which isn't called here because it applies the figures
    // without the roll.
    figures_ = stats::figures(store_, range_, clock_.now(), Calendar::current());
    apply(true);
}

void StatsView::refresh() {
    figures_ = stats::figures(store_, range_, clock_.now(), Calendar::current());
    apply(false);
}

void StatsView::storeChanged() {
    // Comes before the visibility check so that the timer is also stopped when the page is hidden
    // or the last running task has ended.
    followRunning();
    // A hidden page reads everything again when it shows.
    if (isVisible())
        refresh();
}

void StatsView::followRunning() {
    const bool wanted = isVisible() && store_.runningTask().has_value();
    // start() on an active timer begins its interval anew, so without the check a stream of store
    // changes less than a second apart would keep putting off the tick.
    if (wanted && !live_.isActive())
        live_.start();
    else if (!wanted)
        live_.stop();
}

void StatsView::apply(bool roll) {
    const stats::Figures& f = figures_;
    headline_->setTotal(formatDuration(f.total), roll);
    headline_->setSubtitle(range_ == Range::today
                               ? QStringLiteral("since midnight")
                               : formatDuration(f.average) + QStringLiteral(" per day on average"));
    tile_->setFigures(f.lateNight, f.total);

    // Nothing tracked means the message for any range; the negated test sends NaN there as well.
    // Otherwise today gets the timeline and the longer ranges get bars, matching the one list that
    // stats::figures() fills for each.
    chart_ = !(f.total > 0) ? Chart::empty : range_ == Range::today ? Chart::timeline : Chart::bars;
    emptyChart_->setVisible(chart_ == Chart::empty);
    timelineSection_->setVisible(chart_ == Chart::timeline);
    bars_->setVisible(chart_ == Chart::bars);
    if (chart_ == Chart::timeline) {
        const Calendar current = Calendar::current();
        timeline_->setSessions(
            f.sessions, statsChart::timelineDomain(f.sessions, clock_.now(), store_.todayInterval(), current),
            current);
        // Session rows are updated only while the timeline is shown. At other times the old ones
        // stay in the hidden section and are reused on the way back.
        applySessions();
    } else if (chart_ == Chart::bars) {
        // The slots step in the store's calendar, as its day bars do, while the labels follow the
        // user's. Swapping the two could leave bars whose day matches no slot.
        bars_->setBars(f.dayBars, range_, f.interval, store_.calendar(), Calendar::current());
    }
    applyCategories();
    applyTopTasks();
}

void StatsView::applyCategories() {
    const QList<trackedTime::Slice>& slices = figures_.slices;
    noCategories_->setVisible(slices.isEmpty());
    // The label serves as a way to the side column, which has no member of its own: both row lists
    // in that column take its parent as theirs.
    resizeRows(categoryRows_, categoryLayout_, slices.size(), noCategories_->parentWidget());
    // Bars are measured against the whole tracked total, not the largest slice, so a category with
    // half the time fills half the row.
    for (qsizetype i = 0; i < slices.size(); ++i)
        categoryRows_[i]->setSlice(slices[i], figures_.total);
}

void StatsView::applyTopTasks() {
    const QList<trackedTime::TaskSeconds>& tasks = figures_.topTasks;
    resizeRows(taskRows_, taskLayout_, tasks.size(), noCategories_->parentWidget());
    for (qsizetype i = 0; i < tasks.size(); ++i)
        taskRows_[i]->setTask(tasks[i].first.title, tasks[i].second);
}

void StatsView::applySessions() {
    const QList<trackedTime::Session>& sessions = figures_.sessions;
    resizeRows(sessionRows_, sessionLayout_, sessions.size(), sessionList_);
    // Filled in reverse: of three sessions, row 0 takes index 2 and row 2 takes index 0, which
    // puts the last of the list on top. A new session therefore moves the others down by one, and
    // each of those rows gets new content.
    for (qsizetype i = 0; i < sessions.size(); ++i)
        sessionRows_[i]->setSession(sessions[sessions.size() - 1 - i]);
}

void StatsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The clock moved while hidden, whether or not the store did.
    refresh();
    // Qt marks a widget visible before it sends the show event, so the isVisible() test in
    // followRunning() already passes here.
    followRunning();
}

void StatsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stopped outright, whether or not a task runs, so a hidden page makes no readings by itself.
    // Store signals still arrive, but storeChanged() leaves the reading to the next show.
    live_.stop();
}
