/*
 * Keeps time entries and the pomodoro in step with the clock. Starting a task closes the running
 * entry before opening a new one, and the focus phase follows the task. The ticker drives tick,
 * which ends phases that are due, then looks for absence on every third step and does the minute's
 * housekeeping on every sixtieth. pace chooses between the quick and the resting interval, and
 * tickerFired makes up the step count for the latter.
 */
#include "model/Store.h"

#include "platform/Clock.h"
#include "platform/Sounds.h"

#include <QtNumeric>

void Store::start(const QUuid& id) {
    Operation op(*this);
    const QDateTime now = clock_.now();
    // Uses closeRunning, not stop, so that a focus phase survives a switch of task. It comes
    // before the id check: an unknown id still ends the current run.
    closeRunning(now);
    if (!index(id))
        return;
    updateTask(id, [&](JorvTask& t) {
        t.completedAt.reset();
        // Only a future day is pulled back to today; a task from an earlier day keeps its day.
        if (t.day >= tomorrow())
            t.day = today();
        t.entries.append(TimeEntry::make(now));
    });
    updateSettings([&](Preferences& s) { s.lastTaskID = id; });
    // The focus passes to the new task with its start and end unchanged, so switching does not
    // lengthen it. A break is ended by starting work.
    if (pomodoro_.isFocus())
        setPomodoro(Pomodoro::focus(id, pomodoro_.start, pomodoro_.end));
    else if (!pomodoro_.isIdle())
        setPomodoro(Pomodoro::idle());
}

void Store::toggleTimer(const QUuid& id) {
    Operation op(*this);
    const auto t = task(id);
    if (t && t->isRunning())
        stop(clock_.now());
    else
        start(id);
}

void Store::closeRunning(const QDateTime& at) {
    if (running_.isEmpty())
        return;
    Operation op(*this);
    const QList<qsizetype> running = running_; // emptied as the entries close
    for (qsizetype i : running) {
        changeTaskAt(i, [&](JorvTask& t) {
            TimeEntry& entry = t.entries.last();
            // Never before its own start, whatever moment the caller names.
            const QDateTime end = at < entry.start ? entry.start : at;
            // A run of 1999 ms is dropped and one of 2000 ms is kept. A moment before the start
            // counts as 0 ms and is dropped too.
            if (entry.start.msecsTo(end) < 2000)
                t.entries.removeLast(); // a run that ends within 2 s leaves no entry
            else
                entry.end = end;
        });
    }
}

void Store::startFocus(std::optional<QUuid> id) {
    Operation op(*this);
    std::optional<QUuid> chosen = id;
    if (!chosen) {
        if (const auto t = taskToTrack())
            chosen = t->id;
    }
    if (chosen) {
        // A task already running keeps its open entry instead of being split in two. With no task
        // to choose, the focus runs without one.
        const auto t = task(chosen);
        if (!t || !t->isRunning())
            start(*chosen);
    }
    const QDateTime now = clock_.now();
    qint64 minutes = settings_.focusMinutes;
    setPomodoro(Pomodoro::focus(chosen, now, phaseEnd(now, minutes, Preferences().focusMinutes)));
}

// If the length overflows or leads to an invalid date, minutes is set to the default, so the
// caller can report the length really used. Otherwise 25 minutes become 1,500,000 ms added to now.
QDateTime Store::phaseEnd(const QDateTime& now, qint64& minutes, qint64 defaultMinutes) const {
    qint64 msecs = 0, end = 0;
    if (qMulOverflow(minutes, qint64(60'000), &msecs) || qAddOverflow(now.toMSecsSinceEpoch(), msecs, &end) ||
        !QDateTime::fromMSecsSinceEpoch(end, Qt::UTC).isValid()) {
        minutes = defaultMinutes;
        return now.addSecs(minutes * 60);
    }
    return QDateTime::fromMSecsSinceEpoch(end, Qt::UTC);
}

// Only a focus takes the running entry with it; ending a break leaves tracking alone.
void Store::stopPomodoro() {
    Operation op(*this);
    if (pomodoro_.isFocus())
        closeRunning(clock_.now());
    setPomodoro(Pomodoro::idle());
}

void Store::focusFinished(const QDateTime& now) {
    closeRunning(now);
    qint64 minutes = settings_.breakMinutes;
    // The break counts from now, not from the planned end of the focus, so a late tick does not
    // shorten it. phaseEnd may change minutes, which the message below then shows.
    setPomodoro(Pomodoro::rest(now, phaseEnd(now, minutes, Preferences().breakMinutes)));
    sounds_.play(QStringLiteral("Glass"));
    emitEvent(QStringLiteral("Focus done · take %1 min").arg(minutes));
}

void Store::tickerFired() {
    // A wake-up at the resting pace stands for a minute of steps, of which
    // only the last does anything.
    if (ticker_.interval() > tickMs)
        ticks_ += 59 - ticks_ % 60;
    tick();
}

void Store::pace() {
    if (!loaded_)
        return;
    const bool watched = !running_.isEmpty() || !pomodoro_.isIdle() || awayStart_.has_value();
    const int interval = watched ? tickMs : restingTickMs;
    // Starting an active timer again would restart its interval and put off the next tick.
    if (ticker_.isActive() && ticker_.interval() == interval)
        return;
    ticker_.start(interval);
}

void Store::tick() {
    Operation op(*this);
    const QDateTime now = clock_.now();
    if (!pomodoro_.isIdle() && now >= pomodoro_.end) {
        if (pomodoro_.isFocus()) {
            focusFinished(now);
        } else {
            setPomodoro(Pomodoro::idle());
            sounds_.play(QStringLiteral("Hero"));
            emitEvent(QStringLiteral("Break's over"));
        }
    }
    ++ticks_;
    if (ticks_ % 3 == 0)
        checkAway(now);
    if (ticks_ % 60 == 0) {
        lastSeen_ = now;
        // Keeps the file's lastSeen fresh for the repair after a crash.
        if (!running_.isEmpty())
            scheduleSave();
        const QDateTime day = cal_.startOfDay(now);
        if (day != renderedDay_) {
            renderedDay_ = day;
            Q_EMIT dayChanged();
        }
    }
}
