/*
 * Runs the label for today's tracked time and the pomodoro banner against a real store and a clock
 * that moves only when a test advances it. Changes go into the store, or as clicks into the
 * banner's button, and the tests then read back what the widgets would show. A widget can catch up
 * in two ways, through a change in the store or through its own tick(), and the tests differ in
 * which of the two they use. The wake-up timers are checked by their state and interval and never
 * waited for.
 */
#include "tasks/TrackedToday.h"

#include "TaskPageHarness.h"
#include "ui/Colors.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

using namespace tasktest;
using namespace widgettest;

namespace {

// The banner's two tints, red for a focus and green for a break. They go through the same parser
// as the interface colours, so the tests can compare whole QColor values for equality.
const QColor red = colorFromHex("#FF8787");
const QColor green = colorFromHex("#69DB7C");

class TrackedTodayTest : public ::testing::Test {
protected:
    TaskPageHarness h;

    // The factor 1000 is applied before the cast, so a fraction of a second survives down to the
    // millisecond: 0.5 becomes 500 ms, not 0.
    TimeEntry entry(const QDateTime& start, double seconds) {
        return TimeEntry::make(start, start.addMSecs(qint64(seconds * 1000)));
    }
};

class PomodoroBannerTest : public ::testing::Test {
protected:
    TaskPageHarness h;
    // Must stay below h: members are built in order of declaration and destroyed in reverse, and
    // the banner is constructed from the harness's store and clock.
    PomodoroBanner banner{*h.store, h.clock};

    // Showing the banner is part of the setup because its timer depends on visibility; without it
    // the isTicking() checks after a started phase would fail.
    void SetUp() override {
        banner.resize(420, banner.sizeHint().height());
        banner.show();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(TrackedTodayTest, SumsTodaysShareOfEveryTask) {
    struct Case {
        const char* name;
        QList<QList<TimeEntry>> tasks;
        QString expected;
    };
    const QDateTime nine = h.at(2026, 3, 2, 9, 0);
    // The rows take 2 March 2026 as today. 3000 s and 2400 s in two tasks add up to 5400 s, "1h
    // 30m". An hour begun at 23:30 the evening before ends at 00:30, so half of it counts.
    const QList<Case> cases{
        {"nothing tracked", {}, "0m"},
        {"half a minute", {{entry(nine, 30)}}, "<1m"},
        {"ninety minutes over two tasks",
         {{entry(nine, 3000)}, {entry(nine.addSecs(-7200), 2400)}},
         "1h 30m"},
        {"only the part after midnight", {{entry(h.at(2026, 3, 1, 23, 30), 3600)}}, "30m"},
        {"yesterday alone", {{entry(h.at(2026, 3, 1, 12, 0), 3600)}}, "0m"},
    };
    for (const Case& c : cases) {
        QList<JorvTask> list;
        for (const QList<TimeEntry>& entries : c.tasks) {
            JorvTask t = JorvTask::make("T", h.store->today(), h.clock.now());
            t.entries = entries;
            list.append(t);
        }
        h.store->setTasks(list);
        // Built anew after setTasks() and never shown or ticked, so the text checked is the one
        // read during construction.
        TrackedToday summary(*h.store, h.clock);
        EXPECT_EQ(summary.text(), c.expected) << c.name;
    }
}

TEST_F(TrackedTodayTest, UpdatesEverySecondWhileATimerRunsElseEveryMinuteAndOnlyWhileShown) {
    const QUuid id = h.addTask("Work");
    TrackedToday summary(*h.store, h.clock);
    EXPECT_FALSE(summary.isTicking());
    summary.show();
    EXPECT_TRUE(summary.isTicking());
    EXPECT_EQ(summary.interval(), 60 * 1000);
    EXPECT_EQ(summary.text(), "0m");

    h.store->toggleTimer(id);
    EXPECT_EQ(summary.interval(), 1000);
    EXPECT_TRUE(summary.isTicking());
    // Seconds are cut to whole minutes, not rounded: 59 s still reads "<1m", and one more second
    // makes it "1m". tick() is called by hand because moving the clock fires no timer.
    h.clock.advance(59);
    summary.tick();
    EXPECT_EQ(summary.text(), "<1m");
    h.clock.advance(1);
    summary.tick();
    EXPECT_EQ(summary.text(), "1m");

    h.store->toggleTimer(id);
    EXPECT_EQ(summary.interval(), 60 * 1000);
    summary.hide();
    EXPECT_FALSE(summary.isTicking());
}

TEST_F(PomodoroBannerTest, FocusShowsTheTaskInRedAndCountsDown) {
    const QUuid id = h.addTask("Write the report");
    h.store->startFocus(id);
    // No tick() comes between startFocus() and these checks, so the banner has to pick up the
    // phase from the store's change.
    EXPECT_TRUE(banner.hasPhase());
    EXPECT_TRUE(banner.inFocus());
    EXPECT_EQ(banner.tint(), red);
    EXPECT_EQ(banner.phaseTitle(), "Focus");
    EXPECT_EQ(banner.subtitle(), "Write the report");
    EXPECT_EQ(banner.countdown(), "25:00");
    EXPECT_DOUBLE_EQ(banner.progress(), 0.0);
    EXPECT_EQ(banner.button()->symbol(), "stop.fill");
    EXPECT_EQ(banner.button()->toolTip(), "End focus");
    EXPECT_FALSE(banner.button()->active());
    EXPECT_EQ(banner.button()->tint(), QColor(Qt::white));
    EXPECT_TRUE(banner.isTicking());

    // 750 of 1500 seconds have passed, which leaves 12:30 and a progress of exactly 0.5. The ring
    // is read as well, since it holds its own copy of the progress.
    h.clock.advance(12 * 60 + 30);
    banner.tick();
    EXPECT_EQ(banner.countdown(), "12:30");
    EXPECT_DOUBLE_EQ(banner.progress(), 0.5);
    EXPECT_DOUBLE_EQ(banner.ring()->progress(), 0.5);

    // The focused task vanishing empties the subtitle at the next tick.
    QList<JorvTask> none;
    h.store->setTasks(none);
    h.clock.advance(1);
    banner.tick();
    EXPECT_EQ(banner.subtitle(), "");
    // The phase outlives its task: the title stays although no task is left to name.
    EXPECT_EQ(banner.phaseTitle(), "Focus");
}

TEST_F(PomodoroBannerTest, AFocusWithoutATaskHasAnEmptySubtitle) {
    h.store->startFocus(std::nullopt); // no task anywhere to focus on
    ASSERT_TRUE(h.store->pomodoro().isFocus());
    EXPECT_EQ(h.store->pomodoro().task, std::nullopt);
    EXPECT_EQ(banner.phaseTitle(), "Focus");
    EXPECT_EQ(banner.subtitle(), "");
}

// One click has to end two things in the store, the phase and the task's running timer. The banner
// then drops its phase and stops ticking without a further tick().
TEST_F(PomodoroBannerTest, EndFocusStopsTheTimerAndThePomodoro) {
    const QUuid id = h.addTask("Deep work");
    h.store->startFocus(id);
    h.clock.advance(300);
    banner.tick();
    widgettest::click(*banner.button());
    EXPECT_TRUE(h.store->pomodoro().isIdle());
    EXPECT_FALSE(h.task(id).isRunning());
    EXPECT_FALSE(banner.hasPhase());
    EXPECT_FALSE(banner.isTicking());
}

TEST_F(PomodoroBannerTest, ABreakIsGreenAndSkippingItStartsNoFocus) {
    const QDateTime now = h.clock.now();
    // The break is put into the store directly, with no focus before it, so a task found running
    // after the skip could only have been started by the skip.
    h.store->setPomodoro(Pomodoro::rest(now, now.addSecs(5 * 60)));
    EXPECT_FALSE(banner.inFocus());
    EXPECT_EQ(banner.tint(), green);
    EXPECT_EQ(banner.phaseTitle(), "Break");
    EXPECT_EQ(banner.subtitle(), "Stand up, stretch, look away");
    EXPECT_EQ(banner.button()->symbol(), "forward.fill");
    EXPECT_EQ(banner.button()->toolTip(), "Skip break");
    EXPECT_EQ(banner.countdown(), "05:00");

    widgettest::click(*banner.button());
    EXPECT_TRUE(h.store->pomodoro().isIdle());
    EXPECT_EQ(h.store->runningTask(), std::nullopt);
}

TEST_F(PomodoroBannerTest, TheCountdownStopsAtZeroAndTheBreakFollowsTheFocus) {
    const QUuid id = h.addTask("Sprint");
    h.store->startFocus(id);
    // 1503 s into a phase of 1500 s, remaining() is negative while the countdown holds at "00:00".
    // Progress is about 1.002, hence the comparison with "at least". The banner's tick never ends
    // the phase.
    h.clock.advance(25 * 60 + 3); // past the end, before the store's tick
    banner.tick();
    EXPECT_LT(banner.remaining(), 0);
    EXPECT_EQ(banner.countdown(), "00:00");
    EXPECT_GE(banner.progress(), 1.0);

    h.store->tick(); // the store ends the focus and starts the break
    EXPECT_FALSE(banner.inFocus());
    EXPECT_EQ(banner.tint(), green);
    EXPECT_EQ(banner.phaseTitle(), "Break");
    EXPECT_EQ(banner.subtitle(), "Stand up, stretch, look away");
    EXPECT_DOUBLE_EQ(banner.progress(), 0.0);
    // The full five minutes, although the store ticked 3 s late: the break is counted from that
    // tick and not from the planned end of the focus.
    EXPECT_EQ(banner.countdown(), "05:00");
    EXPECT_FALSE(h.task(id).isRunning());
}

TEST_F(PomodoroBannerTest, TicksOnlyWhileShownAndInAPhase) {
    // Shown, but no phase is on yet. The test then takes away one condition at a time, first the
    // visibility and then the phase.
    EXPECT_FALSE(banner.isTicking());
    h.store->startFocus(std::nullopt);
    EXPECT_TRUE(banner.isTicking());
    banner.hide();
    EXPECT_FALSE(banner.isTicking());
    banner.show();
    EXPECT_TRUE(banner.isTicking());
    h.store->stopPomodoro();
    EXPECT_FALSE(banner.isTicking());
}

TEST_F(TrackedTodayTest, ReadsTheTotalAgainOnlyWhenAChangeReachesTodaysTime) {
    const QUuid running = h.addTask("Running");
    const QUuid other =
        h.addTask("Other", [&](JorvTask& t) { t.entries = {entry(h.at(2026, 3, 1, 12, 0), 3600)}; });
    h.store->toggleTimer(running);
    // Never shown and never ticked here, so a new text can only come from a change in the store.
    TrackedToday summary(*h.store, h.clock);
    EXPECT_EQ(summary.text(), "0m");

    // Two minutes later, without a tick: changes that leave today's time
    // alone leave the text as it was...
    h.clock.advance(120);
    h.store->updateTask(other, [](JorvTask& t) { t.title = "Other, renamed"; });
    h.store->updateTask(other, [&](JorvTask& t) { t.entries.append(entry(h.at(2026, 3, 1, 14, 0), 60)); });
    h.store->updateTask(running, [](JorvTask& t) { t.title = "Running, renamed"; });
    h.store->addQuickTask({.title = "New", .day = h.store->today()}, false);
    EXPECT_EQ(summary.text(), "0m");

    // ...and those that reach it read the total again.
    h.store->updateTask(other, [&](JorvTask& t) { t.entries.append(entry(h.at(2026, 3, 2, 8, 0), 600)); });
    // 600 s from the new entry and 120 s from the running timer. Deleting the other task leaves
    // the 120 s, and stopping the timer 60 s later gives 180 s, "3m".
    EXPECT_EQ(summary.text(), "12m");
    h.store->deleteTask(other);
    EXPECT_EQ(summary.text(), "2m");
    h.clock.advance(60);
    h.store->toggleTimer(running);
    EXPECT_EQ(summary.text(), "3m");
    EXPECT_EQ(summary.interval(), 60 * 1000);
}
