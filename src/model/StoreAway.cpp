#include "model/Store.h"

#include "platform/Clock.h"
#include "platform/IdleTime.h"

#include <algorithm>
#include <utility>

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

} // namespace

std::optional<double> Store::awayThreshold() const {
    std::optional<qint64> minutes;
    if (settings_.idleMinutes > 0)
        minutes = settings_.idleMinutes;
    if (settings_.autoStopMinutes >= 1)
        minutes = minutes ? std::min(*minutes, settings_.autoStopMinutes) : settings_.autoStopMinutes;
    if (!minutes)
        return std::nullopt;
    return double(*minutes) * 60.0;
}

void Store::checkAway(const QDateTime& now) {
    Operation op(*this);
    if (awayStart_ && awayTaskID_) {
        const double idle = readIdle(now);
        if (idle < 5.0) {
            userReturned(*awayTaskID_, *awayStart_, now);
            return;
        }
        const qint64 autoStop = settings_.autoStopMinutes;
        if (!autoStopped_ && autoStop >= 1 && secondsBetween(*awayStart_, now) >= double(autoStop) * 60.0) {
            // The time away is not counted: the entry ends where the absence began.
            closeRunning(*awayStart_);
            if (pomodoro_.isFocus())
                setPomodoro(Pomodoro::idle());
            autoStopped_ = true;
        }
        return;
    }
    if (away_)
        return;
    const auto running = runningTask();
    if (!running)
        return;
    const auto threshold = awayThreshold();
    if (!threshold)
        return;
    // The idle time grows no faster than the clock: until the threshold is
    // within reach of the last reading, asking the display again (a round
    // trip) cannot tell anything new. A clock set back reads at once.
    if (idleReadAt_ && now >= *idleReadAt_ && secondsBetween(*idleReadAt_, now) < *threshold - idleRead_)
        return;
    const double idle = readIdle(now);
    if (idle < *threshold)
        return;
    // The absence began at the last input, not at the moment it was noticed.
    awayStart_ = now.addMSecs(-qint64(idle * 1000.0));
    awayTaskID_ = running->id;
}

double Store::readIdle(const QDateTime& now) {
    idleRead_ = idleTime_.idleSeconds();
    idleReadAt_ = now;
    return idleRead_;
}

void Store::userReturned(const QUuid& taskID, const QDateTime& since, const QDateTime& returned) {
    const bool ask = settings_.idleMinutes > 0 || autoStopped_;
    const bool stopped = autoStopped_;
    awayStart_.reset();
    awayTaskID_.reset();
    autoStopped_ = false;
    if (ask) {
        setAway(AwayPrompt{taskID, since, returned, stopped});
        if (onNeedsAttention_)
            onNeedsAttention_();
    }
}

void Store::willSleep() {
    if (!running_.isEmpty())
        sleepStart_ = clock_.now();
}

void Store::didWake() {
    if (!sleepStart_)
        return;
    Operation op(*this);
    const QDateTime slept = *std::exchange(sleepStart_, std::nullopt);
    // An absence already in progress: the away check sees the return.
    if (awayStart_)
        return;
    const auto running = runningTask();
    if (!running)
        return;
    const QDateTime now = clock_.now();
    const double duration = secondsBetween(slept, now);
    const auto threshold = awayThreshold();
    if (!threshold || duration < *threshold)
        return;
    const qint64 autoStop = settings_.autoStopMinutes;
    if (autoStop >= 1 && duration >= double(autoStop) * 60.0) {
        closeRunning(slept);
        if (pomodoro_.isFocus())
            setPomodoro(Pomodoro::idle());
        autoStopped_ = true;
    }
    userReturned(running->id, slept, now);
}

void Store::resolveAway(bool keep, bool stop) {
    if (!away_)
        return;
    Operation op(*this);
    const AwayPrompt prompt = *away_;
    setAway(std::nullopt);

    const auto position = index(prompt.taskID);
    if (!position || tasks_.at(*position).entries.isEmpty())
        return;
    const TimeEntry last = tasks_.at(*position).entries.last();

    if (!prompt.autoStopped) {
        if (keep || last.end)
            return;
        editTask(prompt.taskID, [&](JorvTask& t) {
            TimeEntry& e = t.entries.last();
            e.end = prompt.since < e.start ? e.start : prompt.since;
        });
        if (stop) {
            if (pomodoro_.isFocus())
                setPomodoro(Pomodoro::idle());
        } else {
            const QDateTime now = clock_.now();
            editTask(prompt.taskID, [&](JorvTask& t) { t.entries.append(TimeEntry::make(now)); });
        }
        return;
    }

    if (!keep)
        return;
    // Only the entry that was stopped at the start of the absence may be
    // given the time back; when that run was too short to keep, the last
    // entry is an older one and must stay as it is.
    if (!last.end || *last.end != prompt.since)
        return;
    if (running_.isEmpty()) {
        editTask(prompt.taskID, [](JorvTask& t) { t.entries.last().end.reset(); });
        updateSettings([&](Preferences& s) { s.lastTaskID = prompt.taskID; });
    } else {
        editTask(prompt.taskID, [&](JorvTask& t) {
            TimeEntry& e = t.entries.last();
            e.end = prompt.returned < e.start ? e.start : prompt.returned;
        });
    }
}
