/*
 * Draws two live strips of the Today page, the day's tracked total and the running Pomodoro phase,
 * from the store and the clock. In both, a tick reads the source again, compares the result with
 * what is held and repaints only on a difference. Store signals can lead to the same tick, and a
 * timer calls it as time passes. That timer runs only while the widget is shown, so showing it
 * ticks once to catch up. The total uses a repeating timer whose period depends on whether a task
 * runs; the countdown arms a single shot anew after a tick.
 */
#include "tasks/TrackedToday.h"

#include "model/Store.h"
#include "platform/Clock.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Format.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int liveInterval = 1000;
constexpr int idleInterval = 60 * 1000;
constexpr double summarySpacing = 4;

// Made on first use, since a font needs the application object to exist; the other fonts here
// follow the same pattern.
const QFont& valueFont() {
    static const QFont f = Symbols::systemFont(12, QFont::DemiBold, true);
    return f;
}

const QFont& trackedFont() {
    static const QFont f = Symbols::systemFont(11.5, QFont::Normal);
    return f;
}

const QString& trackedWord() {
    static const QString s = QStringLiteral("tracked");
    return s;
}

// The banner's measures.
constexpr double bannerSide = 12;
constexpr double bannerTop = 8;
constexpr double bannerSpacing = 12;
constexpr double ringSide = 28;
constexpr double buttonFrame = 26;
constexpr double titleGap = 1;

const QFont& phaseFont() {
    static const QFont f = Symbols::systemFont(11, QFont::Bold);
    return f;
}

const QFont& subtitleFont() {
    static const QFont f = Symbols::systemFont(12.5, QFont::Medium);
    return f;
}

const QFont& countdownFont() {
    static const QFont f = Symbols::systemFont(24, QFont::DemiBold, true);
    return f;
}

// Rounded up to whole pixels, so a height built from it loses nothing when cast to int.
double lineHeight(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// The entries that can count towards `day`; a running one runs on.
QList<TimeEntry> entriesIn(const JorvTask& task, const DateInterval& day) {
    QList<TimeEntry> list;
    for (const TimeEntry& e : task.entries) {
        // An entry that ended exactly at day.start is left out, and so is one starting at day.end.
        // isRunning is asked first so that only a finished entry's end is read.
        if (e.start < day.end && (e.isRunning() || *e.end > day.start))
            list.append(e);
    }
    return list;
}

} // namespace

// ---- TrackedToday

TrackedToday::TrackedToday(Store& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock),
      roll_(new DigitRoll(springSnappy(), DigitRoll::Direction::up, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setTimerType(Qt::CoarseTimer);
    timer_.setInterval(store_.runningTask() ? liveInterval : idleInterval);
    connect(&timer_, &QTimer::timeout, this, &TrackedToday::tick);
    connect(&store_, &Store::taskAdded, this, &TrackedToday::taskTouched);
    connect(&store_, &Store::taskChanged, this, &TrackedToday::taskTouched);
    connect(&store_, &Store::taskRemoved, this, &TrackedToday::taskTouched);
    connect(&store_, &Store::tasksReset, this, [this] {
        followRunning();
        readAllEntries();
        tick();
    });
    // A new day moves the interval, so entries that counted before can drop out though no task
    // changed.
    connect(&store_, &Store::dayChanged, this, [this] {
        readAllEntries();
        tick();
    });
    readAllEntries();
    tick();
}

void TrackedToday::readAllEntries() {
    todayEntries_.clear();
    const DateInterval day = store_.todayInterval();
    for (const JorvTask& t : store_.tasks()) {
        // Only tasks with time today get a key; taskTouched relies on a missing key meaning an
        // empty list.
        QList<TimeEntry> entries = entriesIn(t, day);
        if (!entries.isEmpty())
            todayEntries_.insert(t.id, std::move(entries));
    }
}

void TrackedToday::taskTouched(const QUuid& id) {
    // Comes before the early return below, so the period follows the running task even when the
    // entries compare equal.
    followRunning();
    const std::optional<JorvTask> task = store_.task(id);
    // An id the store no longer finds gives an empty list, which drops its key further down.
    QList<TimeEntry> entries = task ? entriesIn(*task, store_.todayInterval()) : QList<TimeEntry>{};
    const auto known = todayEntries_.constFind(id);
    if (known == todayEntries_.cend() ? entries.isEmpty() : *known == entries)
        return; // a title, a day, a comment: today's total stays
    if (entries.isEmpty())
        todayEntries_.remove(id);
    else
        todayEntries_.insert(id, std::move(entries));
    tick();
}

void TrackedToday::followRunning() {
    const int wanted = store_.runningTask() ? liveInterval : idleInterval;
    // A hidden widget's timer is inactive: it takes the new period here but stays stopped until
    // showEvent starts it.
    if (wanted != timer_.interval()) {
        timer_.setInterval(wanted);
        if (timer_.isActive())
            timer_.start(); // from now, at the new period
    }
}

void TrackedToday::tick() {
    const QDateTime now = clock_.now();
    const QString text = formatDuration(store_.trackedSeconds(store_.todayInterval(), now));
    if (text == text_)
        return;
    // sizeHint measures text_, so the old size must be taken before text_ is replaced.
    const QSize before = sizeHint();
    text_ = text;
    roll_->setText(text);
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize TrackedToday::sizeHint() const {
    // paintEvent places the word by the same text width and gap, so the two must change together.
    const double w = Symbols::tabularWidth(text_, valueFont()) + summarySpacing +
                     QFontMetricsF(trackedFont()).horizontalAdvance(trackedWord());
    const double h = std::max(lineHeight(valueFont()), lineHeight(trackedFont()));
    return {int(std::ceil(w)), int(h)};
}

void TrackedToday::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double valueHeight = lineHeight(valueFont());
    p.setPen(Qt::white);
    p.save();
    p.setClipRect(rect());
    roll_->paintTabular(p, QPointF(0, (height() - valueHeight) / 2.0), valueFont());
    p.restore();
    const double x = Symbols::tabularWidth(text_, valueFont()) + summarySpacing;
    p.setFont(trackedFont());
    p.setPen(whiteAt(0.4));
    p.drawText(QRectF(x, 0, std::max(0.0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
               trackedWord());
}

void TrackedToday::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer stood still while hidden, so the text is brought up to date before the first
    // period runs out.
    tick();
    timer_.start();
}

void TrackedToday::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

// ---- PomodoroBanner

PomodoroBanner::PomodoroBanner(Store& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock),
      countdownRoll_(new DigitRoll(springSnappy(), DigitRoll::Direction::down, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ring_ = new ProgressRing(0, Qt::white, 3.5, this);
    ring_->setFixedSize(int(ringSide), int(ringSide));
    Store* s = &store_;
    // The click only tells the store; the banner's fields change in tick, which pomodoroChanged
    // calls.
    button_ = new IconButton(
        QStringLiteral("stop.fill"), false, Qt::white, 12.5, QStringLiteral("End focus"), buttonFrame,
        [s] { s->stopPomodoro(); }, this);
    // Ticks land just past each whole second of the countdown.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &PomodoroBanner::tick);
    connect(&store_, &Store::pomodoroChanged, this, &PomodoroBanner::tick);
    // Must follow the creation of ring_ and button_, which tick writes to when a phase is already
    // running.
    tick();
}

double PomodoroBanner::progress() const {
    // Guards the division before the first phase and for a window without length. With 375 of 1500
    // seconds left the result is 0.75.
    if (total_ <= 0)
        return 0;
    return 1.0 - remaining_ / total_;
}

void PomodoroBanner::tick() {
    const Pomodoro pomodoro = store_.pomodoro();
    const auto window = pomodoro.window();
    // The old flags are saved before they are overwritten, to tell a new phase from a further
    // second of the same one.
    const bool hadPhase = phase_;
    const bool wasFocus = focus_;
    phase_ = window.has_value();
    if (!phase_) {
        timer_.stop();
        // One last repaint clears the banner. The other fields keep their last values, so hasPhase
        // has to be asked before them.
        if (hadPhase)
            update();
        return;
    }
    focus_ = pomodoro.isFocus();
    const QDateTime now = clock_.now();
    // Negative once the window's end has passed; schedule handles that.
    remaining_ = double(now.msecsTo(window->second)) / 1000.0;
    total_ = double(window->first.msecsTo(window->second)) / 1000.0;

    QString subtitle;
    if (focus_) {
        if (const auto task = store_.task(pomodoro.task))
            subtitle = task->title;
    } else {
        subtitle = QStringLiteral("Stand up, stretch, look away");
    }
    const QString title = focus_ ? QStringLiteral("Focus") : QStringLiteral("Break");
    const QString countdown = formatTimer(remaining_);
    // Coming from idle counts as a change even when the previous phase was of the same kind, since
    // focus_ keeps its value while idle.
    const bool phaseChanged = !hadPhase || wasFocus != focus_;
    if (phaseChanged) {
        tint_ = focus_ ? Theme::red : Theme::green;
        ring_->setColor(tint_);
        button_->setSymbol(focus_ ? QStringLiteral("stop.fill") : QStringLiteral("forward.fill"));
        button_->setHelp(focus_ ? QStringLiteral("End focus") : QStringLiteral("Skip break"));
    }
    ring_->setProgress(progress());
    const bool textChanged = title != title_ || subtitle != subtitle_;
    const bool countdownChanged = countdown != countdown_;
    title_ = title;
    subtitle_ = subtitle;
    countdown_ = countdown;
    // A new phase starts its countdown in place.
    countdownRoll_->setText(countdown, !phaseChanged);
    if (phaseChanged || textChanged) {
        relayout();
        update();
    } else if (countdownChanged) {
        update(); // the countdown's width can change from an hour on
    }
    // Comes last, as it works from the remaining_ just read.
    schedule();
}

void PomodoroBanner::schedule() {
    // Keeps a store signal from starting the timer while hidden; showEvent ticks again and arms
    // it.
    if (!phase_ || !isVisible()) {
        timer_.stop();
        return;
    }
    const qint64 left = qint64(std::llround(remaining_ * 1000.0));
    // The time to the next whole second, for negative values too: 61250 ms left gives 250, and 300
    // ms past the end gives -300 + 1000 = 700.
    qint64 untilNext = ((left % 1000) + 1000) % 1000;
    if (untilNext == 0)
        untilNext = 1000;
    // The extra 5 ms puts the tick past the boundary, so 61250 ms left becomes about 60995.
    timer_.start(int(untilNext) + 5);
}

QSize PomodoroBanner::sizeHint() const {
    const double text = lineHeight(phaseFont()) + titleGap + lineHeight(subtitleFont());
    // The tallest item sets the height, with the margin above and below; if that is the ring, 28 +
    // 16 = 44.
    const double content = std::max({ringSide, text, lineHeight(countdownFont()), buttonFrame});
    return {360, int(std::ceil(content + 2 * bannerTop))};
}

void PomodoroBanner::relayout() {
    const double cy = height() / 2.0;
    // Both are centred on the height. At 360 × 44 the ring sits at (12, 8) and the button at (322,
    // 9).
    ring_->move(int(bannerSide), int(std::lround(cy - ringSide / 2)));
    button_->move(int(std::lround(width() - bannerSide - buttonFrame)),
                  int(std::lround(cy - buttonFrame / 2)));
}

void PomodoroBanner::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void PomodoroBanner::paintEvent(QPaintEvent*) {
    if (!phase_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(tint_, 0.12));
    p.drawRoundedRect(r, cornerRadius, cornerRadius);
    // Half a pixel in, so the outline, one pixel wide, stays inside the fill; the radius shrinks
    // by the same amount to run parallel to the edge.
    const QRectF inner = r.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withOpacity(tint_, 0.25), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, cornerRadius - 0.5, cornerRadius - 0.5);

    const double cy = height() / 2.0;
    const double countdownWidth = Symbols::tabularWidth(countdown_, countdownFont());
    // The countdown is anchored at its right edge and grows leftwards. At width 360 that edge is
    // 360 - 12 - 26 - 12 = 310.
    const double countdownRight = width() - bannerSide - buttonFrame - bannerSpacing;
    const double countdownLeft = countdownRight - countdownWidth;
    p.setPen(Qt::white);
    p.save();
    // Leaves 6 on either side of the digits, which keeps rolling ones out of the text and the
    // button.
    p.setClipRect(QRectF(countdownLeft - bannerSpacing / 2, 0, countdownWidth + bannerSpacing, height()));
    countdownRoll_->paintTabular(p, QPointF(countdownLeft, cy - lineHeight(countdownFont()) / 2.0),
                                 countdownFont());
    p.restore();

    const double textLeft = bannerSide + ringSide + bannerSpacing;
    // The text takes what the countdown leaves: with a countdown 70 wide at width 360, 240 - 12 -
    // 52 = 176.
    const double textWidth = std::max(0.0, countdownLeft - bannerSpacing - textLeft);
    const double titleHeight = lineHeight(phaseFont());
    const double subtitleHeight = lineHeight(subtitleFont());
    // Counts the subtitle's height even when it is empty, so the phase title keeps its place.
    const double top = cy - (titleHeight + titleGap + subtitleHeight) / 2.0;
    p.setFont(phaseFont());
    p.setPen(tint_);
    p.drawText(QRectF(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title_);
    if (!subtitle_.isEmpty()) {
        p.setFont(subtitleFont());
        p.setPen(whiteAt(0.85));
        const QString shown = QFontMetricsF(subtitleFont()).elidedText(subtitle_, Qt::ElideRight, textWidth);
        p.drawText(QRectF(textLeft, top + titleHeight + titleGap, textWidth, subtitleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void PomodoroBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The widget already counts as visible here, so this tick can arm the timer.
    tick();
}

void PomodoroBanner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}
