#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

// One timer for the periodic redraws and ticks of the process. Each entry
// fires on the multiples of its interval on the monotonic clock, at most its
// slack late, and every wake-up serves all entries due by then: a cat drawn
// 10 times a second, a dot pulsing every 200 ms and a clock text each second
// wake the process 10 times a second, not 16. Waking is what an idle program
// pays for most.
class FrameClock : public QObject {
public:
    using Id = quint64;
    class Timer;

    // The main thread's clock over the system's monotonic time.
    static FrameClock& shared();

    // The system's clock over its monotonic time in milliseconds, which
    // wakes itself.
    explicit FrameClock(QObject* parent = nullptr);
    // A clock that reads `nowMs` and never wakes by itself: its owner calls
    // tick(). For tests.
    explicit FrameClock(std::function<qint64()> nowMs, QObject* parent = nullptr);

    // Calls `fire` at each multiple of `intervalMs` from the next one on, up
    // to `slackMs` late so that it can share a wake-up with another entry.
    Id add(int intervalMs, int slackMs, std::function<void()> fire);
    // Removing an entry (also from inside a call of `fire`) stops its calls
    // at once; an unknown id is ignored.
    void remove(Id id);
    bool contains(Id id) const { return entries_.contains(id); }
    bool empty() const { return entries_.empty(); }

    // When the timer wakes next (monotonic ms); nothing while no entry waits.
    std::optional<qint64> nextWake() const;
    // The timer's step: fires every entry due at `nowMs` and sets the next wake-up.
    void tick(qint64 nowMs);

private:
    struct Entry {
        qint64 interval = 0;
        qint64 slack = 0;
        qint64 due = 0;
        std::function<void()> fire;
    };
    FrameClock(std::function<qint64()> nowMs, bool wakesItself, QObject* parent);
    void reschedule(qint64 nowMs);

    std::function<qint64()> now_;
    bool wakesItself_;
    std::map<Id, Entry> entries_;
    Id nextId_ = 1;
    QTimer timer_;
    std::optional<qint64> wake_;
};

// A repeating entry on a frame clock, started and stopped like a timer.
class FrameClock::Timer {
public:
    Timer(int intervalMs, int slackMs, std::function<void()> fire, FrameClock& clock = FrameClock::shared());
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starting a running timer leaves it as it is.
    void start();
    // Starts anew at another interval, with the slack its share of the old.
    void start(int intervalMs);
    void stop();
    bool isActive() const { return entry_ != 0; }
    int interval() const { return interval_; }

private:
    FrameClock& clock_;
    int interval_;
    int slack_;
    std::function<void()> fire_;
    Id entry_ = 0;
};
