#include "platform/FrameClock.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The first multiple of `interval` after `now`.
qint64 nextMultiple(qint64 now, qint64 interval) {
    return (now / interval + 1) * interval;
}

} // namespace

FrameClock& FrameClock::shared() {
    static FrameClock clock;
    return clock;
}

FrameClock::FrameClock(QObject* parent)
    : FrameClock([] { return QDeadlineTimer::current(Qt::PreciseTimer).deadline(); }, true, parent) {}

FrameClock::FrameClock(std::function<qint64()> nowMs, QObject* parent)
    : FrameClock(std::move(nowMs), false, parent) {}

FrameClock::FrameClock(std::function<qint64()> nowMs, bool wakesItself, QObject* parent)
    : QObject(parent), now_(std::move(nowMs)), wakesItself_(wakesItself) {
    timer_.setSingleShot(true);
    // The wake-up is already placed where it should fall; a coarse timer
    // would move it off the shared instant.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(now_()); });
}

FrameClock::Id FrameClock::add(int intervalMs, int slackMs, std::function<void()> fire) {
    const qint64 now = now_();
    const qint64 interval = std::max(1, intervalMs);
    const Id id = nextId_++;
    entries_.emplace(id, Entry{.interval = interval,
                               .slack = std::clamp<qint64>(slackMs, 0, interval - 1),
                               .due = nextMultiple(now, interval),
                               .fire = std::move(fire)});
    reschedule(now);
    return id;
}

void FrameClock::remove(Id id) {
    if (entries_.erase(id) == 0)
        return;
    if (entries_.empty()) {
        timer_.stop();
        wake_.reset();
    }
    // Otherwise the wake-up stays: at worst it finds nothing due and sets the next.
}

std::optional<qint64> FrameClock::nextWake() const {
    return wake_;
}

void FrameClock::tick(qint64 nowMs) {
    wake_.reset();
    std::vector<Id> due;
    for (auto& [id, entry] : entries_)
        if (entry.due <= nowMs)
            due.push_back(id);
    for (const Id id : due) {
        auto found = entries_.find(id);
        if (found == entries_.end())
            continue; // removed by an earlier call
        found->second.due = nextMultiple(nowMs, found->second.interval);
        // A copy: the call may remove its own entry.
        const std::function<void()> fire = found->second.fire;
        fire();
    }
    reschedule(now_());
}

void FrameClock::reschedule(qint64 nowMs) {
    if (entries_.empty()) {
        timer_.stop();
        wake_.reset();
        return;
    }
    // As late as no entry's slack is exceeded, on the latest due time within
    // that, so that one wake-up serves as many entries as it can.
    qint64 latest = std::numeric_limits<qint64>::max();
    for (const auto& [id, entry] : entries_)
        latest = std::min(latest, entry.due + entry.slack);
    qint64 wake = std::numeric_limits<qint64>::min();
    for (const auto& [id, entry] : entries_)
        if (entry.due <= latest)
            wake = std::max(wake, entry.due);
    if (wake_ == wake && timer_.isActive())
        return;
    wake_ = wake;
    if (!wakesItself_)
        return;
    // Started from a whole-millisecond reading that is at most the true
    // time, the timer cannot wake before `wake`.
    timer_.start(int(std::clamp<qint64>(wake - nowMs, 0, std::numeric_limits<int>::max())));
}

FrameClock::Timer::Timer(int intervalMs, int slackMs, std::function<void()> fire, FrameClock& clock)
    : clock_(clock), interval_(intervalMs), slack_(slackMs), fire_(std::move(fire)) {}

void FrameClock::Timer::start() {
    if (!entry_)
        entry_ = clock_.add(interval_, slack_, [this] { fire_(); });
}

void FrameClock::Timer::start(int intervalMs) {
    stop();
    slack_ = interval_ > 0 ? int(qint64(slack_) * intervalMs / interval_) : 0;
    interval_ = intervalMs;
    start();
}

void FrameClock::Timer::stop() {
    if (entry_)
        clock_.remove(std::exchange(entry_, 0));
}
