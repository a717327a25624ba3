#pragma once

#include <QtGlobal>

#include <algorithm>
#include <deque>
#include <optional>

// Runs of one piece of work asked for at any rate, held to at most `count`
// in any `window` milliseconds: a run asked for sooner waits for its turn,
// and asks while one waits join it. With a count of one, runs are at least
// `window` apart. The times are the caller's clock (monotonic milliseconds).
class RunPace {
public:
    explicit RunPace(qint64 spacing) : RunPace(1, spacing) {}
    RunPace(int count, qint64 window) : count_(std::max(count, 1)), window_(window) {}

    // How long the run asked for at `now` waits; nothing when one already
    // waits, which will see what this ask was for.
    std::optional<qint64> ask(qint64 now) {
        if (waiting_)
            return std::nullopt;
        waiting_ = true;
        if (qsizetype(runs_.size()) < count_)
            return 0;
        return std::max<qint64>(0, runs_.front() + window_ - now);
    }
    // The waiting run ran at `now`.
    void ran(qint64 now) {
        waiting_ = false;
        runs_.push_back(now);
        while (qsizetype(runs_.size()) > count_)
            runs_.pop_front();
    }
    bool waiting() const { return waiting_; }

private:
    qsizetype count_;
    qint64 window_;
    // The last `count_` runs, oldest first.
    std::deque<qint64> runs_;
    bool waiting_ = false;
};
