/*
 * Draws one task as a row and keeps it in step with the store's copy of the task, the clock and
 * the mouse. Data flows one way: a new task or clock reading goes through computeLook() into a
 * plain Look value, and apply() hands that to the two buttons, lays the row out and repaints. The
 * tracked-time child runs its own one-second timer and signals the row when its width changes or a
 * tick has passed, so the row can re-check labels that depend on the time. Clicks and menu actions
 * only call the store or the navigation; the row changes when a new task value is passed back in.
 */
#include "tasks/TaskRow.h"

#include "model/NaturalDate.h"
#include "model/Store.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/LiteralText.h"
#include "ui/LocalePattern.h"
#include "ui/Motion.h"
#include "ui/Spring.h"
#include "ui/SymbolReplace.h"
#include "ui/Symbols.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr double sidePadding = 10;
constexpr double verticalPadding = 7;
constexpr double spacing = 10;
constexpr double spacerMinimum = 6;
constexpr double titleSpacing = 2;
constexpr double metaSpacing = 7;
constexpr double circleSize = 15;
constexpr double playSize = 24;

const QColor& alertRed() {
    static const QColor c = Theme::red;
    return c;
}

const QColor& overOrange() {
    static const QColor c = Theme::orange;
    return c;
}

QFont titleFont(QFont::Weight weight, bool struck) {
    QFont f = Symbols::systemFont(13, weight);
    f.setStrikeOut(struck);
    return f;
}

// Built on first use rather than at load time, because Qt fonts need the application object to
// exist. Measuring and painting share this one font, so the widths from relayout() match what is
// drawn.
const QFont& metaFont() {
    static const QFont f = Symbols::systemFont(10.5, QFont::Medium);
    return f;
}

const QFont& priorityFont() {
    static const QFont f = Symbols::systemFont(11, QFont::ExtraBold, true);
    return f;
}

// Rounded up so that callers which turn it into an int, such as TaskTime::sizeHint(), lose no part
// of a line.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// Multiplies the alpha the colour already has instead of replacing it. The tint of a task without
// a category has alpha 0.5, so a factor of 0.7 gives 0.35.
QColor scaledAlpha(const QColor& color, double factor) {
    return withOpacity(color, color.alphaF() * factor);
}

// The completion circle: the symbol alone, with the shared press feedback
// and one bounce each time the done state flips.
class CompletionButton final : public PressButton {
public:
    CompletionButton(std::function<void()> action, QWidget* parent)
        : PressButton(std::move(action), parent), bounce_(new QVariantAnimation(this)),
          symbol_(new SymbolReplace(springSnappy(), this)) {
        // Room for the bounce beyond the 15-point symbol.
        setFixedSize(int(circleSize) + 6, int(circleSize) + 6);
        applySpringSnappy(bounce_);
        // At its largest the 15-point symbol measures 15 * 1.25 = 18.75, which fits the button's
        // 21.
        bounce_->setStartValue(1.25);
        bounce_->setEndValue(1.0);
        connect(bounce_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            scale_ = v.toDouble();
            update();
        });
    }

    // Bounces only on a real flip of the done state: done_ is empty until the first call, so a new
    // row that is already done stays still, and a hidden button does not start the animation.
    void setLook(const QString& symbol, const QColor& color, bool done) {
        if (done_ && *done_ != done && isVisible())
            bounce_->start();
        done_ = done;
        symbol_->setSymbol(symbol, color);
    }
    const SymbolReplace& symbol() const { return *symbol_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF r(rect());
        pressStyle().apply(p, r, scale_);
        symbol_->paint(p, r, circleSize, QFont::Medium);
    }

private:
    QVariantAnimation* bounce_;
    SymbolReplace* symbol_;
    std::optional<bool> done_;
    double scale_ = 1.0;
};

// The play/pause circle. Invisible but in place while the row is neither
// hovered nor running.
class PlayButton final : public PressButton {
public:
    PlayButton(std::function<void()> action, bool revealed, QWidget* parent)
        : PressButton(std::move(action), parent), reveal_(new QuickValue(this, revealed ? 1.0 : 0.0)),
          symbol_(new SymbolReplace(springSnappy(), this)) {
        setFixedSize(int(playSize), int(playSize));
    }

    void setLook(const QString& symbol, const QColor& symbolColor, const QColor& circleColor) {
        symbol_->setSymbol(symbol, symbolColor);
        if (circleColor != circleColor_) {
            circleColor_ = circleColor;
            update();
        }
    }

    void setRevealed(bool revealed) { reveal_->setTarget(revealed ? 1.0 : 0.0); }
    double reveal() const { return reveal_->value(); }
    const SymbolReplace& symbol() const { return *symbol_; }

protected:
    void paintEvent(QPaintEvent*) override {
        // The opacity is clamped to 0 ... 1, while the scale below uses the raw value and so
        // follows any overshoot. Halfway through, the button has opacity 0.5 and scale 0.6 + 0.4 *
        // 0.5 = 0.8.
        const double amount = std::clamp(reveal_->value(), 0.0, 1.0);
        if (amount <= 0.0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(amount);
        const QRectF r(rect());
        pressStyle().apply(p, r, 0.6 + 0.4 * reveal_->value());
        p.setPen(Qt::NoPen);
        p.setBrush(circleColor_);
        p.drawEllipse(r);
        symbol_->paint(p, r, 10, QFont::Bold);
    }

private:
    QuickValue* reveal_;
    SymbolReplace* symbol_;
    QColor circleColor_;
};

} // namespace

// ---- TightLabel

double TightLabel::width(const QString& symbol, const QString& text, const QFont& font) {
    // Must add up the same parts as paint(): the icon and its gap count only when the symbol has a
    // width. If the two differed, a label would be elided in a rectangle meant to fit it. An icon
    // 8 wide beside text 30 wide gives 8 + 3 + 30 = 41.
    double w = QFontMetricsF(font).horizontalAdvance(text);
    if (!symbol.isEmpty()) {
        const double icon = Symbols::sizeOf(symbol, iconSize).width();
        if (icon > 0)
            w += icon + spacing;
    }
    return w;
}

void TightLabel::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
                       const QFont& font, const QColor& color) {
    double x = rect.left();
    if (!symbol.isEmpty()) {
        const double icon = Symbols::sizeOf(symbol, iconSize).width();
        if (icon > 0) {
            Symbols::draw(painter, QRectF(x, rect.top(), icon, rect.height()), symbol, iconSize,
                          font.weight() >= QFont::Medium ? QFont::Medium : QFont::Normal, color);
            x += icon + spacing;
        }
    }
    // The text gets whatever the icon leaves of the rectangle. In a label cut short by the row
    // this can be nothing, and then only the icon is drawn.
    const QRectF textRect(x, rect.top(), std::max(0.0, rect.right() - x), rect.height());
    if (textRect.width() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// ---- metadata

QList<TaskMeta> taskMetadata(const JorvTask& task, const std::optional<TaskCategory>& category,
                             const QDateTime& now, const QDateTime& today, const QDateTime& tomorrow,
                             const Calendar& calendar) {
    using Kind = TaskMeta::Kind;
    // The order of the appends is the order on screen. It also ranks the labels: relayout() cuts
    // from the right, so in a narrow row the last ones vanish first.
    QList<TaskMeta> items;
    const bool done = task.isDone();
    const QLocale& locale = calendar.locale();
    if (category)
        items.append(
            {Kind::category, {}, category->name, withOpacity(colorFromHex(category->colorHex), 0.85), {}});
    if (task.day >= tomorrow)
        items.append({Kind::day, {}, quickentry::dayLabel(task.day, now, calendar), whiteAt(0.4), {}});
    // A finished task shows neither its due date nor its estimate. Due today reads "Due " with the
    // time, or "Due today" without one; on other days the month and day stand alone, followed by
    // the time if the task has one.
    if (task.dueDate && !done) {
        const QDateTime& due = *task.dueDate;
        const QString time = locale.toString(calendar.time(due), shortTimePattern(locale));
        QString text;
        if (calendar.isSameDay(due, now)) {
            text = task.hasDueTime() ? QStringLiteral("Due ") + time : QStringLiteral("Due today");
        } else {
            text = locale.toString(calendar.date(due), monthDayPattern(locale));
            if (task.hasDueTime())
                text += u' ' + time;
        }
        items.append({Kind::due,
                      QStringLiteral("flag.fill"),
                      text,
                      task.isOverdue(now, calendar) ? alertRed() : whiteAt(0.45),
                      {}});
    }
    if (task.estimate && !done) {
        // The comparison is strict: with an estimate of 1800 seconds, 1800 tracked seconds still
        // count as within it and 1801 turn the label orange.
        const bool over = *task.estimate < task.totalSeconds(now);
        items.append({Kind::estimate, QStringLiteral("hourglass"), formatDuration(*task.estimate),
                      over ? overOrange() : whiteAt(0.4),
                      over ? QStringLiteral("Over your estimate") : QStringLiteral("Estimate")});
    }
    if (!done && task.day < today) {
        // Qt numbers weekdays from 1 for Monday to 7 for Sunday in both QDate and QLocale, so the
        // value passes straight through. An unfinished task from a Thursday gives 4, "from Thu" in
        // an English locale.
        const int weekday = calendar.date(task.day).dayOfWeek();
        items.append({Kind::carriedOver,
                      {},
                      QStringLiteral("from ") + locale.dayName(weekday, QLocale::ShortFormat),
                      whiteAt(0.35),
                      {}});
    }
    if (!task.comments.isEmpty())
        items.append({Kind::comments,
                      QStringLiteral("bubble.left.fill"),
                      QString::number(task.comments.size()),
                      whiteAt(0.35),
                      {}});
    return items;
}

// ---- TaskTime

TaskTime::TaskTime(Store& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock),
      roll_(new DigitRoll(springSnappy(), DigitRoll::Direction::up, this)) {
    // Lets clicks, hover and tool tips over the time reach the row beneath, so that pressing on it
    // opens the detail page like the rest of the row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each tick is set for just past the next whole second of the run, so no
    // second is skipped or shown twice.
    timer_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 %, about 50 ms in a second, far more than the 5 ms
    // margin that schedule() adds.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TaskTime::tick);
}

// The old state is read before task_ is replaced, since isLive() looks at task_. A repaint is
// asked for here because refresh() does so only when the text differs.
void TaskTime::setTask(const JorvTask& task) {
    const bool wasLive = isLive();
    task_ = task;
    if (wasLive != isLive())
        update(); // another font and colour
    refresh();
    schedule();
}

// The row hears of the tick after the text is current and before the next one is set, so the time
// spent on its update is already part of the wait that schedule() works out.
void TaskTime::tick() {
    refresh();
    Q_EMIT ticked();
    schedule();
}

QFont TaskTime::font() const {
    return isLive() ? Symbols::systemFont(12.5, QFont::DemiBold, true)
                    : Symbols::systemFont(11.5, QFont::Medium, true);
}

// Reads today's tracked seconds and turns them into text. A running task always gets the timer
// format; a resting one below 60 seconds gets an empty text, which makes the size hint zero and
// lets the row hide this widget.
void TaskTime::refresh() {
    const double seconds = task_.seconds(store_.todayInterval(), clock_.now());
    QString text;
    if (isLive())
        text = formatTimer(seconds);
    else if (seconds >= 60)
        text = formatDuration(seconds);
    // Measured with the old text but the font of the current state. A switch between running and
    // resting may therefore go unnoticed here, and the row covers it by laying out after every
    // changed task in TaskRow::setTask().
    const QSize before = sizeHint();
    if (text != text_) {
        // Only the running clock rolls; the resting duration just changes.
        const bool roll = isLive() && !text_.isEmpty() && text_.contains(u':');
        text_ = text;
        roll_->setText(text, roll);
        update();
    }
    if (sizeHint() != before) {
        updateGeometry();
        Q_EMIT widthChanged();
    }
}

// Sets the next tick, or stops the timer when the task rests or the widget is hidden. A running
// task must have its open entry last in the list, as its start fixes where the seconds fall.
void TaskTime::schedule() {
    if (!isLive() || !isVisible()) {
        timer_.stop();
        return;
    }
    const qint64 elapsed = task_.entries.last().start.msecsTo(clock_.now());
    // After 2300 ms the next second is 1000 - 300 = 700 ms away, and the 5 ms added below make the
    // timer fire at about 3005 ms, just past the boundary. If the clock is behind the entry's
    // start, the remainder would be negative and the wait longer than a second, so a plain 1000 ms
    // is used.
    const qint64 untilNext = elapsed >= 0 ? 1000 - elapsed % 1000 : 1000;
    timer_.start(int(untilNext) + 5);
}

QSize TaskTime::sizeHint() const {
    if (text_.isEmpty())
        return {0, 0};
    const QFont f = font();
    return {int(std::ceil(Symbols::tabularWidth(text_, f))), int(lineHeight(f))};
}

void TaskTime::paintEvent(QPaintEvent*) {
    if (text_.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = font();
    p.setPen(isLive() ? QColor(Qt::white) : whiteAt(0.4));
    p.setClipRect(rect());
    roll_->paintTabular(p, QPointF(0, (height() - lineHeight(f)) / 2.0), f);
}

// No ticks arrive while hidden, so the text may be stale; it is read again before the timer
// restarts. This is also what starts the timer of a new row, as setTask() in the constructor runs
// before anything is visible.
void TaskTime::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    schedule();
}

void TaskTime::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

// ---- TaskRow

TaskRow::TaskRow(Store& store, const Clock& clock, TaskNavigation navigation, const JorvTask& task,
                 QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock), navigation_(std::move(navigation)), task_(task),
      hover_(new QuickValue(this, 0.0)) {
    // With a fixed vertical policy a layout takes the height from sizeHint(), so each change of
    // rowHeight() has to be announced with updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button actions capture the store and the id by value, not the row, because a store call
    // may lead to the row being replaced. The store has to outlive the row. The id is fixed here,
    // so setTask() must be given later values of this same task.
    Store* s = &store_;
    const QUuid id = task_.id;
    circle_ = new CompletionButton([s, id] { s->toggleDone(id); }, this);
    play_ = new PlayButton([s, id] { s->toggleTimer(id); }, task_.isRunning(), this);
    time_ = new TaskTime(store_, clock_, this);
    time_->setTask(task_);
    // Connected after the first setTask(), so the width change that call may report does not lay
    // out a row without a look; apply() below does the first layout.
    connect(time_, &TaskTime::widthChanged, this, [this] {
        relayout();
        update();
    });
    connect(time_, &TaskTime::ticked, this, &TaskRow::refreshLook);
    apply(computeLook());
}

// Derives everything the row shows apart from hover, without changing the row. Done outranks
// running in the choice of the circle's symbol, and a done task has neither a priority mark nor a
// play button.
TaskRow::Look TaskRow::computeLook() const {
    Look l;
    const auto category = store_.category(task_.categoryID);
    l.tint = category ? colorFromHex(category->colorHex) : whiteAt(0.5);
    const bool running = task_.isRunning();
    const bool done = task_.isDone();
    l.circleSymbol = done      ? QStringLiteral("checkmark.circle.fill")
                     : running ? QStringLiteral("circle.inset.filled")
                               : QStringLiteral("circle");
    l.circleColor = done ? scaledAlpha(l.tint, 0.7) : l.tint;
    l.titleWeight = running ? QFont::DemiBold : QFont::Normal;
    l.titleColor = whiteAt(done ? 0.35 : 0.92);
    l.struckThrough = done;
    if (!done && task_.priority != Priority::none) {
        // This QString constructor repeats a character, so a raw priority of 2 gives "!!".
        l.priorityMark = QString(priorityRaw(task_.priority), u'!');
        l.priorityColor = priorityColor(task_.priority);
    }
    l.playButton = !done;
    l.playSymbol = running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    l.playSymbolColor = running ? QColor(Qt::black) : whiteAt(0.85);
    l.playCircleColor = running ? l.tint : whiteAt(0.12);
    l.runningFill = running ? scaledAlpha(l.tint, 0.15) : QColor(Qt::transparent);
    l.runningBorder = running ? scaledAlpha(l.tint, 0.35) : QColor(Qt::transparent);
    // One reading of the clock serves for now, today and tomorrow, so the labels agree with each
    // other even if midnight passes during the call.
    const QDateTime now = clock_.now();
    const Calendar& cal = store_.calendar();
    l.metadata = taskMetadata(task_, category, now, cal.startOfDay(now), cal.startOfNextDay(now), cal);
    return l;
}

void TaskRow::setTask(const JorvTask& task) {
    if (task == task_) {
        // Of an unchanged task only the due label can have moved on with the
        // clock (overdue); days and categories have their own signals.
        refreshDue();
        return;
    }
    // Read before task_ is replaced. The play button's visibility is touched only when the running
    // state flips; otherwise hover alone governs it.
    const bool wasRunning = task_.isRunning();
    task_ = task;
    // Has to come before apply(), whose height and layout both use the time's new size hint.
    time_->setTask(task_);
    if (wasRunning != task_.isRunning())
        static_cast<PlayButton*>(play_)->setRevealed(hovered_ || task_.isRunning());
    apply(computeLook());
}

// Compares with overdue_, which apply() stored when the row was last drawn, so calling this often
// costs little: the full look is computed only when the overdue state has changed.
void TaskRow::refreshDue() {
    if (task_.dueDate && !task_.isDone() && task_.isOverdue(clock_.now(), store_.calendar()) != overdue_)
        refreshLook();
}

void TaskRow::refresh() {
    time_->refresh();
    refreshLook();
}

// Runs on each tick of a running task. Comparing the whole Look keeps most ticks from laying out
// and repainting the row; one that pushes the tracked time past the estimate, for example, gets
// through.
void TaskRow::refreshLook() {
    Look l = computeLook();
    if (l != look_)
        apply(l);
}

void TaskRow::apply(const Look& look) {
    // The old height must be taken before look_ is replaced, because rowHeight() reads it.
    const int before = rowHeight();
    // computeLook() always names a circle symbol, so an empty one means that no look has been
    // applied yet.
    const bool first = look_.circleSymbol.isEmpty();
    look_ = look;
    overdue_ = task_.isOverdue(clock_.now(), store_.calendar());
    static_cast<CompletionButton*>(circle_)->setLook(look_.circleSymbol, look_.circleColor, task_.isDone());
    static_cast<PlayButton*>(play_)->setLook(look_.playSymbol, look_.playSymbolColor, look_.playCircleColor);
    if (first || rowHeight() != before)
        updateGeometry();
    // Needed even at an unchanged height: no resize event follows then, yet the labels, the
    // priority mark or the play button may differ.
    relayout();
    update();
}

// The tallest of the circle, the text column, the play button and the time decides, plus 7 above
// and below. With a title line of 16 and a metadata line of 13 the column is 16 + 2 + 13 = 31,
// more than the button's 24, and the row is 45 high. A short column with a play button gives at
// least 24 + 14 = 38.
int TaskRow::rowHeight() const {
    double column = lineHeight(titleFont(look_.titleWeight, false));
    if (!look_.metadata.isEmpty())
        column += titleSpacing + lineHeight(metaFont());
    double content = std::max(circleSize, column);
    if (look_.playButton)
        content = std::max(content, playSize);
    content = std::max<double>(content, time_->sizeHint().height());
    return int(std::ceil(content + 2 * verticalPadding));
}

QSize TaskRow::sizeHint() const {
    return {320, rowHeight()};
}

QSize TaskRow::minimumSizeHint() const {
    return {120, rowHeight()};
}

// A running row keeps its tinted fill whether hovered or not; any other row eases between nothing
// and white at 6 %.
QColor TaskRow::backgroundColor() const {
    if (task_.isRunning())
        return look_.runningFill;
    return whiteAt(0.06 * std::clamp(hover_->value(), 0.0, 1.0));
}

double TaskRow::playReveal() const {
    return static_cast<PlayButton*>(play_)->reveal();
}

QAbstractButton* TaskRow::completionButton() const {
    return circle_;
}

// Null for a done task, although the hidden widget still exists.
QAbstractButton* TaskRow::playButton() const {
    return look_.playButton ? play_ : nullptr;
}

const SymbolReplace& TaskRow::completionSymbol() const {
    return static_cast<CompletionButton*>(circle_)->symbol();
}

const SymbolReplace& TaskRow::playSymbol() const {
    return static_cast<PlayButton*>(play_)->symbol();
}

// Places the fixed parts from the right edge inwards, moving `right` past each one, and gives the
// title what is left. In a row 320 wide with a play button, a time 40 wide and no priority,
// `right` goes 310, 276, 226 and, after the spacer, 210. The title starts at 10 + 15 + 10 = 35 and
// so gets 175.
void TaskRow::relayout() {
    const double cy = height() / 2.0;
    double right = width() - sidePadding;
    const double x = sidePadding + circleSize + spacing;
    // Centres the button on the 15-point circle rather than aligning its edge: 10 + 7.5 - 10.5 =
    // 7, so the extra room for the bounce spills into the padding.
    circle_->move(int(std::lround(sidePadding + circleSize / 2 - circle_->width() / 2.0)),
                  int(std::lround(cy - circle_->height() / 2.0)));
    if (look_.playButton) {
        play_->move(int(std::lround(right - playSize)), int(std::lround(cy - playSize / 2)));
        play_->show();
        right -= playSize + spacing;
    } else {
        play_->hide();
    }
    const QSize timeSize = time_->sizeHint();
    if (timeSize.width() > 0) {
        time_->setGeometry(int(std::lround(right - timeSize.width())),
                           int(std::lround(cy - timeSize.height() / 2.0)), timeSize.width(),
                           timeSize.height());
        time_->show();
        right -= timeSize.width() + spacing;
    } else {
        time_->hide();
    }
    if (!look_.priorityMark.isEmpty()) {
        const double w = std::ceil(QFontMetricsF(priorityFont()).horizontalAdvance(look_.priorityMark));
        priorityRect_ = QRectF(right - w, 0, w, height());
        right -= w + spacing;
    } else {
        priorityRect_ = {};
    }
    right -= spacerMinimum + spacing;

    const double titleHeight = lineHeight(titleFont(look_.titleWeight, false));
    const bool meta = !look_.metadata.isEmpty();
    const double metaHeight = meta ? lineHeight(metaFont()) : 0;
    const double column = titleHeight + (meta ? titleSpacing + metaHeight : 0);
    const double top = cy - column / 2;
    const double w = std::max(0.0, right - x);
    titleRect_ = QRectF(x, top, w, titleHeight);
    const double metaTop = top + titleHeight + titleSpacing;
    // One rectangle is kept for each label, even one with no room, so that an index means the same
    // label here and in look_.metadata; painting and tool tips rely on that.
    metaRects_.clear();
    double mx = x;
    for (const TaskMeta& item : look_.metadata) {
        const double iw = TightLabel::width(item.symbol, item.text, metaFont());
        // The label that meets the edge is cut to what remains, and those after it get zero width
        // because `mx` moves on by the full width. In 175 points, labels of 100, 80 and 30 start
        // at 0, 107 and 194 and show 100, 68 and 0.
        const double shown = std::max(0.0, std::min(iw, x + w - mx));
        metaRects_.append(QRectF(mx, metaTop, shown, metaHeight));
        mx += iw + metaSpacing;
    }
}

QString TaskRow::toolTipAt(const QPoint& pos) const {
    for (qsizetype i = 0; i < metaRects_.size() && i < look_.metadata.size(); ++i) {
        if (metaRects_[i].width() > 0 && metaRects_[i].contains(QPointF(pos)))
            return look_.metadata[i].toolTip;
    }
    return {};
}

QRect TaskRow::metadataRect(int index) const {
    if (index < 0 || index >= metaRects_.size())
        return {};
    return metaRects_[index].toAlignedRect();
}

bool TaskRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            // An ignored tool tip event is passed on by Qt to the parent widget, which may have a
            // tip of its own for this spot.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TaskRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const QColor fill = backgroundColor();
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, cornerRadius, cornerRadius);
    }
    if (look_.runningBorder.alpha() > 0) {
        const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(look_.runningBorder, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, cornerRadius - 0.5, cornerRadius - 0.5);
    }
    if (titleRect_.width() > 0) {
        const QFont font = titleFont(look_.titleWeight, look_.struckThrough);
        p.setFont(font);
        p.setPen(look_.titleColor);
        const QString shown = QFontMetricsF(font).elidedText(task_.title, Qt::ElideRight, titleRect_.width());
        p.drawText(titleRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    for (qsizetype i = 0; i < metaRects_.size() && i < look_.metadata.size(); ++i) {
        // Labels after a cut one have no width either, so the loop can end here.
        if (metaRects_[i].width() <= 0)
            break;
        const TaskMeta& item = look_.metadata[i];
        TightLabel::paint(p, metaRects_[i], item.symbol, item.text, metaFont(), item.color);
    }
    if (!look_.priorityMark.isEmpty()) {
        p.setFont(priorityFont());
        p.setPen(look_.priorityColor);
        p.drawText(priorityRect_, Qt::AlignCenter | Qt::TextSingleLine, look_.priorityMark);
    }
}

void TaskRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TaskRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hovered_ = true;
    hover_->setTarget(1.0);
    static_cast<PlayButton*>(play_)->setRevealed(true);
}

void TaskRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hovered_ = false;
    hover_->setTarget(0.0);
    static_cast<PlayButton*>(play_)->setRevealed(task_.isRunning());
}

// A row hidden under the pointer may get no leave event, so hover and any pending press are reset
// here; otherwise it could come back highlighted or take a release without its press.
void TaskRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    pressed_ = false;
    if (hovered_) {
        hovered_ = false;
        hover_->setTarget(0.0);
        hover_->finish();
        static_cast<PlayButton*>(play_)->setRevealed(task_.isRunning());
    }
}

void TaskRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

// Opens the detail only if the press began on this row and the release is still inside it, so
// dragging off before letting go cancels the click.
void TaskRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the navigation call, since no member may be touched after it.
    pressed_ = false;
    event->accept();
    if (rect().contains(event->position().toPoint()) && navigation_.openDetail)
        navigation_.openDetail(task_.id); // may replace the page: nothing of `this` after it
}

void TaskRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = buildMenu(this);
    // popup() returns at once, so the menu cannot be deleted here; it deletes itself on closing,
    // or goes with the row, its parent, if that is destroyed first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// Texts and the choice of entries come from the task as it is at this moment, so a new menu is
// built for each request instead of keeping one.
QMenu* TaskRow::buildMenu(QWidget* parent) {
    // The actions hold the store and the id, never the row: the row may be
    // gone (deleted or replaced) by the time one runs.
    auto* menu = new QMenu(parent);
    Store* store = &store_;
    const QUuid id = task_.id;
    const bool done = task_.isDone();
    menu->addAction(task_.isRunning() ? QStringLiteral("Stop Timer") : QStringLiteral("Start Timer"),
                    [store, id] { store->toggleTimer(id); });
    menu->addAction(QStringLiteral("Focus %1 min").arg(store_.settings().focusMinutes),
                    [store, id] { store->startFocus(id); });
    menu->addAction(done ? QStringLiteral("Mark Incomplete") : QStringLiteral("Complete"),
                    [store, id] { store->toggleDone(id); });
    menu->addSeparator();
    // A task planned for a later day can be moved to today, even when done. One for today or
    // earlier can be moved to tomorrow only while unfinished, so a done one gets neither entry.
    if (task_.day >= store_.tomorrow())
        menu->addAction(QStringLiteral("Move to Today"), [store, id] { store->moveToToday(id); });
    else if (!done)
        menu->addAction(QStringLiteral("Move to Tomorrow"), [store, id] { store->moveToTomorrow(id); });
    QMenu* category = menu->addMenu(QStringLiteral("Category"));
    category->addAction(QStringLiteral("None"), [store, id] { store->clearCategory(id); });
    for (const TaskCategory& c : store_.categories()) {
        // Copied out of the loop's reference, so the action still has its own id when it runs,
        // long after the loop has ended.
        const QUuid categoryID = c.id;
        category->addAction(literalText(c.name), [store, id, categoryID] {
            store->updateTask(id, [categoryID](JorvTask& t) { t.categoryID = categoryID; });
        });
    }
    QMenu* priority = menu->addMenu(QStringLiteral("Priority"));
    for (Priority p : allPriorities())
        priority->addAction(priorityTitle(p), [store, id, p] { store->setPriority(p, id); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Delete"), [store, id] { store->deleteTask(id); });
    return menu;
}
