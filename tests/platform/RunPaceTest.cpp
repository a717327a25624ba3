#include "platform/linux/RunPace.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Asks at the given times (ms) and runs each waiting run when its wait is
// over, as a single-shot timer would; the times the runs ran.
std::vector<qint64> runsFor(RunPace pace, const std::vector<qint64>& asks, qint64 quiet) {
    std::vector<qint64> runs;
    std::optional<qint64> due;
    auto runDue = [&](qint64 until) {
        if (due && *due <= until) {
            runs.push_back(*due);
            pace.ran(*due);
            due.reset();
        }
    };
    for (const qint64 at : asks) {
        runDue(at);
        if (const std::optional<qint64> wait = pace.ask(at)) {
            EXPECT_GE(*wait, 0);
            due = at + *wait;
        }
    }
    runDue(asks.back() + quiet);
    return runs;
}

std::vector<qint64> every(qint64 period, qint64 until) {
    std::vector<qint64> times;
    for (qint64 t = 0; t < until; t += period)
        times.push_back(t);
    return times;
}

} // namespace

TEST(RunPaceTest, RunsAsSoonAsTheirTurnComesAndJoinAsksMeanwhile) {
    struct Case {
        const char* name;
        qint64 spacing;
        std::vector<qint64> asks;
        std::vector<qint64> runs;
    };
    const std::vector<Case> cases = {
        {"a lone ask runs at once", 125, {500}, {500}},
        {"asks further apart than the spacing each run at once", 125, {0, 200, 400}, {0, 200, 400}},
        {"a burst runs once now and once at its turn", 125, {0, 1, 2, 3}, {0, 125}},
        {"an ask just after a run waits for the turn", 16, {0, 5}, {0, 16}},
        {"a quiet spell gives the next ask no wait", 125, {0, 10, 1000}, {0, 125, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runsFor(RunPace(c.spacing), c.asks, 10 * c.spacing), c.runs) << c.name;
}

TEST(RunPaceTest, AWindowRaisedAnyNumberOfTimesASecondGetsEightRestacksASecondAndTheLastAsk) {
    for (const qint64 period : {qint64(41), qint64(10), qint64(1)}) { // 24, 100 and 1000 a second
        const std::vector<qint64> asks = every(period, 3000);
        const std::vector<qint64> runs = runsFor(RunPace(8, 1000), asks, 10000);
        // In every second, wherever it begins, eight at most.
        for (const qint64 start : runs) {
            const auto inSecond = std::count_if(runs.begin(), runs.end(),
                                                [&](qint64 t) { return t >= start && t < start + 1000; });
            EXPECT_LE(inSecond, 8) << "raised every " << period << " ms, the second from " << start;
        }
        // Raised for three seconds: about eight a second, not fewer.
        EXPECT_GE(runs.size(), 24u) << "raised every " << period << " ms";
        // Nothing is left below: a run comes at or after the last ask.
        ASSERT_FALSE(runs.empty());
        EXPECT_GE(runs.back(), asks.back()) << "raised every " << period << " ms";
    }
}

// A window manager's few raises as it focuses a window are answered at once;
// only past eight in a second does a run wait, until that second is over.
TEST(RunPaceTest, AFocussBurstRunsAtOnceAndTheNinthInASecondWaitsForItsEnd) {
    EXPECT_EQ(runsFor(RunPace(8, 1000), {0, 1, 2, 3}, 10000), (std::vector<qint64>{0, 1, 2, 3}));
    EXPECT_EQ(runsFor(RunPace(8, 1000), {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 10000),
              (std::vector<qint64>{0, 10, 20, 30, 40, 50, 60, 70, 1000}));
}
