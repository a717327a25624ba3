/*
 * Checks how task timers, the focus and rest phases and the periodic tick act on each other. At
 * most one entry is open at a time, and starting or stopping a task can also change the pomodoro
 * phase. Tests move the clock and then call tick by hand, since a phase ends only when a tick
 * finds its end reached. Each sixtieth tick does the minute's work, which refreshes lastSeen and
 * looks for a new day, so the number of ticks matters as much as the time on the clock.
 */
#include "StoreFixture.h"

#include <QDeadlineTimer>

TEST_F(StoreTest, StartingATaskClosesTheOneRunning) {
    open();
    const QUuid a = add(makeTask("A"));
    const QUuid b = add(makeTask("B"));
    store->start(a);
    clock.advance(300);
    store->start(b);

    EXPECT_EQ(openEntries(), 1);
    EXPECT_EQ(store->runningTask()->id, b);
    // The old entry ends at the same moment the new one starts, so switching tasks leaves no gap
    // or overlap.
    EXPECT_EQ(store->task(a)->entries.last().end, clock.now());
    EXPECT_EQ(store->runningEntry()->start, clock.now());
    EXPECT_EQ(store->settings().lastTaskID, b);
}

TEST_F(StoreTest, RunsShorterThanTwoSecondsLeaveNoEntry) {
    struct Case {
        double seconds;
        bool kept;
    };
    // The limit itself counts as long enough: 1.999 s is dropped and 2.0 s is kept.
    for (const Case c : {Case{1.5, false}, Case{1.999, false}, Case{2.0, true}, Case{2.5, true}}) {
        SCOPED_TRACE(c.seconds);
        open();
        const QUuid id = add(makeTask("T"));
        store->start(id);
        clock.advance(c.seconds);
        store->toggleTimer(id);
        EXPECT_FALSE(store->runningTask());
        EXPECT_EQ(store->task(id)->entries.size(), c.kept ? 1 : 0);
    }
}

TEST_F(StoreTest, CloseRunningNeverEndsAnEntryBeforeItsStart) {
    open();
    const QUuid id = add(makeTask("T"));
    store->start(id);
    clock.advance(600);
    // The requested end lies 3600 s before now, while the entry began 600 s before now, so it
    // would end 3000 s before its start. Clamping makes it zero seconds long, and the two-second
    // rule then drops it.
    store->closeRunning(clock.now().addSecs(-3600));
    EXPECT_FALSE(store->runningTask());
    EXPECT_TRUE(store->task(id)->entries.isEmpty()) << "clamped to its start, so it lasted no time";
}

TEST_F(StoreTest, StartingADoneTaskPlannedForLaterReopensItToday) {
    open();
    // Day 9 is after today, day 2, so starting moves the task to today and clears its completion.
    // Work done now must show up under today.
    JorvTask t = makeTask("Later", dayStart(9), at(1, 8));
    t.completedAt = at(1, 9);
    const QUuid id = add(t);
    JorvTask earlier = makeTask("Earlier", dayStart(1), at(1, 8));
    const QUuid earlierID = add(earlier);

    store->start(id);
    EXPECT_FALSE(store->task(id)->completedAt);
    EXPECT_EQ(store->task(id)->day, dayStart(2));
    EXPECT_TRUE(store->task(id)->isRunning());

    store->start(earlierID);
    EXPECT_EQ(store->task(earlierID)->day, dayStart(1)) << "an earlier day is kept";
}

TEST_F(StoreTest, StartWithUnknownIdStillStopsTheRunningTask) {
    open();
    const QUuid id = add(makeTask("T"));
    store->start(id);
    clock.advance(60);
    // The running task is closed before the new id is looked up, so it stops even though nothing
    // starts. lastTaskID changes only when a task is found.
    store->start(QUuid::createUuid());
    EXPECT_FALSE(store->runningTask());
    EXPECT_EQ(store->settings().lastTaskID, id);
}

TEST_F(StoreTest, FocusWithoutATaskRunsThroughFocusRestAndIdle) {
    open();
    store->updateSettings([](Preferences& s) {
        s.focusMinutes = 25;
        s.breakMinutes = 5;
    });
    const QDateTime begin = clock.now();
    // There are no tasks to pick from, so the phase runs without one and no timer starts.
    store->startFocus();
    EXPECT_EQ(store->pomodoro(), Pomodoro::focus(std::nullopt, begin, begin.addSecs(25 * 60)));
    EXPECT_FALSE(store->runningTask());

    // One second before the end, 1499 s into the 1500 s phase, the tick must leave the focus
    // alone. The end itself already counts as reached.
    clock.set(begin.addSecs(25 * 60 - 1));
    store->tick();
    EXPECT_TRUE(store->pomodoro().isFocus());

    clock.set(begin.addSecs(25 * 60));
    store->tick();
    // The rest is measured from the tick that ended the focus and lasts 5 * 60 = 300 s.
    EXPECT_EQ(store->pomodoro(), Pomodoro::rest(clock.now(), clock.now().addSecs(5 * 60)));
    EXPECT_EQ(sounds.played, QStringList{"Glass"});
    EXPECT_EQ(events, QStringList{"Focus done · take 5 min"});

    // Half a second late still ends the rest. The store then goes idle and does not begin another
    // focus by itself.
    clock.advance(5 * 60 + 0.5);
    store->tick();
    EXPECT_TRUE(store->pomodoro().isIdle());
    EXPECT_EQ(sounds.played, (QStringList{"Glass", "Hero"}));
    EXPECT_EQ(events.last(), "Break's over");
}

TEST_F(StoreTest, FocusEndStopsTheTaskAtTheFocusEnd) {
    open();
    const QUuid id = add(makeTask("Deep work"));
    store->startFocus(id);
    EXPECT_TRUE(store->task(id)->isRunning());
    EXPECT_EQ(store->pomodoro().task, id);
    clock.advance(25 * 60);
    const QDateTime end = clock.now();
    store->tick();
    EXPECT_FALSE(store->runningTask());
    EXPECT_EQ(store->task(id)->entries.last().end, end);
}

TEST_F(StoreTest, FocusPicksItsTask) {
    JorvTask running = makeTask("Running");
    JorvTask last = makeTask("Last");
    JorvTask lastDone = makeTask("Last but done");
    lastDone.completedAt = at(2, 8, 30);
    // Fourth in the list set below, yet expected as the first open task of today, so list position
    // does not decide.
    JorvTask first = makeTask("High priority", dayStart(2), at(2, 9));
    first.priority = Priority::high;
    JorvTask given = makeTask("Given");

    struct Case {
        const char* name;
        std::optional<QUuid> argument;
        bool withRunning;
        std::optional<QUuid> lastTaskID;
        QUuid expected;
    };
    // The cases walk down the order of choice, taking away one candidate at a time: the given id,
    // the running task, the last task if still open, then today's first open task.
    const Case cases[] = {
        {"given id wins", given.id, true, last.id, given.id},
        {"then the running task", std::nullopt, true, last.id, running.id},
        {"then the last task", std::nullopt, false, last.id, last.id},
        {"a done last task is skipped", std::nullopt, false, lastDone.id, first.id},
        {"then the first open task of today", std::nullopt, false, std::nullopt, first.id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        store->setTasks({running, last, lastDone, first, given});
        if (c.withRunning)
            store->start(running.id);
        const auto startedEntries = store->task(running.id)->entries.size();
        // Has to come after start, which writes lastTaskID itself and would overwrite the value of
        // the case.
        store->updateSettings([&](Preferences& s) { s.lastTaskID = c.lastTaskID; });
        store->startFocus(c.argument);
        EXPECT_EQ(store->pomodoro().task, c.expected);
        EXPECT_EQ(store->runningTask()->id, c.expected);
        // Focusing on the task that already runs must not close its entry and open another, which
        // would split one stretch of work in two.
        if (c.expected == running.id) {
            EXPECT_EQ(store->task(running.id)->entries.size(), startedEntries)
                << "a running task keeps its entry";
        }
    }
}

TEST_F(StoreTest, StartingDuringPomodoroPhases) {
    open();
    const QUuid a = add(makeTask("A"));
    const QUuid b = add(makeTask("B"));
    store->startFocus(a);
    const Pomodoro focus = store->pomodoro();
    clock.advance(120);
    store->start(b);
    // Two minutes of the focus are used up when the task changes. The original start and end are
    // kept, so switching does not lengthen the phase.
    EXPECT_EQ(store->pomodoro(), Pomodoro::focus(b, focus.start, focus.end)) << "same window, new task";

    // Puts the store into a rest directly, without ticking through a whole focus first.
    store->setPomodoro(Pomodoro::rest(clock.now(), clock.now().addSecs(300)));
    store->start(a);
    EXPECT_TRUE(store->pomodoro().isIdle()) << "starting work ends the break";
}

TEST_F(StoreTest, StoppingThePomodoro) {
    open();
    const QUuid id = add(makeTask("A"));
    store->startFocus(id);
    clock.advance(60);
    // The task's timer belongs to the focus phase, so stopping the phase stops it too.
    store->stopPomodoro();
    EXPECT_TRUE(store->pomodoro().isIdle());
    EXPECT_FALSE(store->runningTask());

    // During a break no timer is touched.
    store->start(id);
    // The rest is set after start, because starting a task during a rest would end that rest.
    store->setPomodoro(Pomodoro::rest(clock.now(), clock.now().addSecs(300)));
    clock.advance(60);
    store->stopPomodoro();
    EXPECT_TRUE(store->pomodoro().isIdle());
    EXPECT_TRUE(store->runningTask());
}

TEST_F(StoreTest, StopDuringARestLeavesTheRest) {
    open();
    const QUuid id = add(makeTask("A"));
    store->start(id);
    const Pomodoro rest = Pomodoro::rest(clock.now(), clock.now().addSecs(300));
    store->setPomodoro(rest);
    clock.advance(30);
    // Stopping a timer ends a focus phase but not a rest, so the phase must come out unchanged.
    store->toggleTimer(id);
    EXPECT_FALSE(store->runningTask());
    EXPECT_EQ(store->pomodoro(), rest);
}

TEST_F(StoreTest, EverySixtiethTickRefreshesLastSeen) {
    open();
    const QUuid id = add(makeTask("A"));
    store->saveNow();
    // The minute's work is due on the sixtieth tick, so after 59 lastSeen is still empty.
    ticks(59);
    EXPECT_FALSE(store->lastSeen());
    store->tick();
    EXPECT_EQ(store->lastSeen(), clock.now());
    EXPECT_FALSE(store->isSavePending()) << "nothing runs: lastSeen waits for the next save";

    store->start(id);
    // Clears the save that start asked for, so the pending save below comes from the ticks. While
    // a task runs, lastSeen has to reach the file, as it is the time at which an import closes an
    // entry left open.
    store->saveNow();
    clock.advance(60);
    ticks(60);
    EXPECT_TRUE(store->isSavePending());
    store->saveNow();
    EXPECT_EQ(readDocument().lastSeen, clock.now());
}

TEST_F(StoreTest, DayRolloverIsAnnouncedWithinAMinute) {
    clock.set(at(2, 23, 59, 30));
    open();
    const QUuid tomorrowTask = add(makeTask("Tomorrow", dayStart(3), at(2, 8)));
    EXPECT_TRUE(store->todayTasks().isEmpty());
    int announced = 0;
    QObject::connect(store.get(), &Store::dayChanged, [&] { ++announced; });
    // These 59 ticks pass with the clock still at 23:59:30. The sixtieth is the first after
    // midnight and also the one that looks at the date.
    ticks(59);
    clock.set(at(3, 0, 0, 20));
    store->tick();
    EXPECT_EQ(announced, 1);
    ASSERT_EQ(store->todayTasks().size(), 1);
    EXPECT_EQ(store->todayTasks().first().id, tomorrowTask);
    // Another full minute on the same day must not announce it again.
    ticks(60);
    EXPECT_EQ(announced, 1);
}

TEST_F(StoreTest, PhaseLengthsBeyondWhatADateHoldsAreTheDefaults) {
    open();
    struct Case {
        qint64 minutes;
        qint64 used;
    };
    // A length is replaced only if the end cannot be held as a date. The largest value divided by
    // 60 fits in seconds but overflows in milliseconds; the last case fits in milliseconds until
    // the start time is added. A negative length is used as it is.
    const Case cases[] = {{40, 40},
                          {-10, -10},
                          {1'000'000'000, 1'000'000'000},
                          {std::numeric_limits<qint64>::max(), 25},
                          {std::numeric_limits<qint64>::min(), 25},
                          {std::numeric_limits<qint64>::max() / 60, 25},
                          {std::numeric_limits<qint64>::max() / 60'000 - 1, 25}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.minutes);
        store->updateSettings([&](Preferences& s) {
            s.focusMinutes = c.minutes;
            s.breakMinutes = c.minutes;
        });
        store->startFocus();
        const QDateTime start = clock.now();
        EXPECT_EQ(store->pomodoro().end, start.addSecs(c.used * 60));

        events.clear();
        // With -10 minutes the end lies before the start. Taking the later of the two keeps the
        // clock from running backwards, and the tick still finds the phase over.
        clock.set(std::max(store->pomodoro().end, start));
        store->tick();
        // In the table 25 stands for the focus default, and the rest has its own default of 5. No
        // case asks for 25 itself, so the test is unambiguous.
        const qint64 rest = c.used == 25 ? 5 : c.used;
        ASSERT_EQ(store->pomodoro().phase, Pomodoro::Phase::rest);
        EXPECT_EQ(store->pomodoro().end, clock.now().addSecs(rest * 60));
        EXPECT_EQ(events, QStringList{QStringLiteral("Focus done · take %1 min").arg(rest)});
        store->stopPomodoro();
        // The billion-minute case moves the clock some 1900 years ahead, so it is put back for the
        // next case.
        clock.set(start);
    }
}

// With nothing to watch the ticker wakes once a minute, and that wake-up does
// the minute's work; whatever needs the second brings the second back.
TEST_F(StoreTest, TheTickerRestsWhileNothingIsWatched) {
    // Two minutes before midnight, so the jump at the end of the test crosses into day 3.
    clock.set(at(2, 23, 58));
    open();
    const QUuid id = add(makeTask("A"));
    EXPECT_EQ(store->tickerIntervalMs(), Store::restingTickMs);
    const struct {
        const char* name;
        std::function<void()> watch, end;
    } cases[] = {
        {"a running timer", [&] { store->start(id); }, [&] { store->toggleTimer(id); }},
        {"a focus phase without a task", [&] { store->startFocus(); }, [&] { store->stopPomodoro(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.watch();
        // The interval changes within the call itself, not at the next wake-up, which could be up
        // to a minute away.
        EXPECT_EQ(store->tickerIntervalMs(), Store::tickMs);
        c.end();
        EXPECT_EQ(store->tickerIntervalMs(), Store::restingTickMs);
    }

    int announced = 0;
    QObject::connect(store.get(), &Store::dayChanged, [&] { ++announced; });
    clock.set(at(3, 0, 0, 20));
    // Hands the frame clock a time one resting interval ahead, so the wake-up comes without
    // waiting a real minute.
    FrameClock::shared().tick(QDeadlineTimer::current(Qt::PreciseTimer).deadline() + Store::restingTickMs);
    EXPECT_EQ(announced, 1) << "one wake-up stands for the minute's ticks";
    EXPECT_EQ(store->lastSeen(), clock.now());
}
