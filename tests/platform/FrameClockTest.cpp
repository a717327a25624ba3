#include "platform/FrameClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A clock whose time the test sets; its timer is never left to fire.
struct ManualFrameClock {
    qint64 now = 0;
    FrameClock clock{[this] { return now; }};
    std::vector<std::string> fired;

    FrameClock::Id add(const std::string& name, int interval, int slack) {
        return clock.add(interval, slack, [this, name] { fired.push_back(name + "@" + std::to_string(now)); });
    }
    // Runs the wake-ups up to `until` as the timer would.
    void runUntil(qint64 until) {
        while (clock.nextWake() && *clock.nextWake() <= until) {
            now = *clock.nextWake();
            clock.tick(now);
        }
        now = until;
    }
};

} // namespace

TEST(FrameClockTest, EntriesShareWakeUpsOnTheGridOfTheirIntervals) {
    struct Case {
        const char* name;
        std::vector<std::tuple<std::string, int, int>> entries;
        qint64 until;
        std::vector<std::string> fired;
    };
    const std::vector<Case> cases = {
        {"one entry fires on its multiples", {{"a", 100, 0}}, 350, {"a@100", "a@200", "a@300"}},
        {"intervals with common multiples share them",
         {{"cat", 100, 20}, {"dot", 200, 0}, {"second", 1000, 0}},
         1000,
         {"cat@100", "cat@200", "dot@200", "cat@300", "cat@400", "dot@400", "cat@500", "cat@600", "dot@600",
          "cat@700", "cat@800", "dot@800", "cat@900", "cat@1000", "dot@1000", "second@1000"}},
        // 250 ms with 50 ms of slack waits for the cat's 300 and falls on its 500.
        {"slack moves a wake-up onto another's",
         {{"cat", 100, 20}, {"walk", 250, 50}},
         600,
         {"cat@100", "cat@200", "cat@300", "walk@300", "cat@400", "cat@500", "walk@500", "cat@600"}},
        // Without slack each keeps its own time.
        {"no slack, no sharing",
         {{"a", 100, 0}, {"b", 150, 0}},
         300,
         {"a@100", "b@150", "a@200", "a@300", "b@300"}},
    };
    for (const Case& c : cases) {
        ManualFrameClock m;
        m.now = 5;
        for (const auto& [name, interval, slack] : c.entries)
            m.add(name, interval, slack);
        m.runUntil(c.until);
        EXPECT_EQ(m.fired, c.fired) << c.name;
    }
}

TEST(FrameClockTest, ALateWakeUpFiresOnceAndKeepsTheGrid) {
    ManualFrameClock m;
    m.add("a", 100, 0);
    EXPECT_EQ(m.clock.nextWake(), 100);
    // The loop was busy for a while: one call, not one per missed multiple.
    m.now = 437;
    m.clock.tick(m.now);
    EXPECT_EQ(m.fired, std::vector<std::string>{"a@437"});
    EXPECT_EQ(m.clock.nextWake(), 500);
    // Woken early, nothing fires and the wake-up stays.
    m.now = 480;
    m.clock.tick(m.now);
    EXPECT_EQ(m.fired.size(), 1u);
    EXPECT_EQ(m.clock.nextWake(), 500);
}

TEST(FrameClockTest, EntriesCanBeRemovedAndAddedFromInsideACall) {
    ManualFrameClock m;
    FrameClock::Id other = 0;
    FrameClock::Id self = 0;
    FrameClock::Id late = 0;
    int selfCalls = 0;
    int otherCalls = 0;
    // Due at the same instant: the first removes itself and the other, and adds a third.
    self = m.clock.add(100, 0, [&] {
        ++selfCalls;
        m.clock.remove(self);
        m.clock.remove(other);
        late = m.add("late", 300, 0);
    });
    other = m.clock.add(100, 0, [&] { ++otherCalls; });
    m.runUntil(700);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0) << "an entry removed before its turn does not fire";
    EXPECT_EQ(m.fired, (std::vector<std::string>{"late@300", "late@600"}));

    m.clock.remove(999); // unknown: ignored
    EXPECT_EQ(m.clock.nextWake(), 900);
    // With the last entry gone nothing is left to wake for.
    m.clock.remove(late);
    EXPECT_FALSE(m.clock.nextWake());
    EXPECT_TRUE(m.clock.empty());
}

TEST(FrameClockTest, TheSharedClockWakesTheEventLoopOnTime) {
    FrameClock& clock = FrameClock::shared();
    QElapsedTimer elapsed;
    elapsed.start();
    int calls = 0;
    FrameClock::Id id = 0;
    id = clock.add(20, 0, [&] {
        if (++calls == 3)
            clock.remove(id);
    });
    while (calls < 3 && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(clock.contains(id));
    EXPECT_FALSE(clock.nextWake()) << "no wake-up is left once the last entry is gone";
}

TEST(FrameClockTest, ATimerStartedAtAnotherIntervalKeepsItsShareOfSlack) {
    ManualFrameClock m;
    int ticks = 0;
    FrameClock::Timer timer(200, 10, [&] { ++ticks; }, m.clock);
    timer.start();
    timer.start(); // running: left as it is
    EXPECT_EQ(m.clock.nextWake(), 200);
    timer.start(2000);
    EXPECT_EQ(timer.interval(), 2000);
    // A twentieth of 2 s: it waits 90 ms for an entry due then.
    m.add("frame", 2090, 0);
    m.runUntil(2100);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(m.fired, std::vector<std::string>{"frame@2090"});
    timer.stop();
    EXPECT_FALSE(timer.isActive());
}
