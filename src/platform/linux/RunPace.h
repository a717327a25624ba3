#pragma once

#include <QtGlobal>

#include <algorithm>
#include <optional>

// Runs of one piece of work asked for at any rate, held to one per `spacing`
// milliseconds: a run asked for sooner waits for its turn, and asks while one
// waits join it. The times are the caller's clock (monotonic milliseconds).
class RunPace {
public:
    explicit RunPace(qint64 spacing) : spacing_(spacing) {}

    // How long the run asked for at `now` waits; nothing when one already
    // waits, which will see what this ask was for.
    std::optional<qint64> ask(qint64 now) {
        if (waiting_)
            return std::nullopt;
        const qint64 at = next_ ? std::max(now, *next_) : now;
        next_ = at + spacing_;
        waiting_ = true;
        return at - now;
    }
    // The waiting run ran.
    void ran() { waiting_ = false; }
    bool waiting() const { return waiting_; }

private:
    qint64 spacing_;
    std::optional<qint64> next_;
    bool waiting_ = false;
};
