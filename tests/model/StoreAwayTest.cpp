/*
 * Plays a user who leaves the machine, by moving a manual clock and a fake idle counter and
 * ticking the store, then checks the away prompt, the running task and its entries. A test starts
 * a task with startRunning, lets time pass with walkAway, returns with comeBack and answers with
 * resolveAway; the sleep tests signal the sleep watcher instead of ticking. The helpers share
 * lastInput, from which the idle value is computed, so it has to be right before walkAway runs.
 */
#include "StoreFixture.h"

namespace {

// A store with one running task and the given away settings; the user then
// stops touching the machine. The clock and the idle counter move together.
class StoreAwayTest : public StoreTest {
protected:
    QUuid task;
    QDateTime started;   // the entry's start
    QDateTime lastInput; // where an absence will begin

    // The task runs for `workSeconds` with the user at the machine.
    void startRunning(qint64 idleMinutes, qint64 autoStopMinutes, int workSeconds = 600) {
        // Table tests call this once per row. It sets `task` anew, and entries() reads that task
        // alone, so entries of an earlier row's task do not enter the counts.
        open();
        store->updateSettings([&](Preferences& s) {
            s.idleMinutes = idleMinutes;
            s.autoStopMinutes = autoStopMinutes;
        });
        task = add(makeTask("Work"));
        store->start(task);
        started = clock.now();
        clock.advance(workSeconds);
        lastInput = clock.now();
        idle.set(0);
    }

    // Lets `seconds` pass without input, ticking every second.
    void walkAway(double seconds) {
        for (int i = 0; i < int(seconds); ++i) {
            clock.advance(1);
            // Computed from lastInput, not counted up within the call, so calls in a row make one
            // longer absence: 14 minutes and then 2 more end at 960 s idle.
            idle.set(lastInput.msecsTo(clock.now()) / 1000.0);
            store->tick();
        }
    }

    // A key press, then three seconds of ticks.
    void comeBack() {
        clock.advance(1);
        lastInput = clock.now();
        idle.set(0);
        ticks(3);
    }

    QList<TimeEntry> entries() const { return store->task(task)->entries; }
};

} // namespace

TEST_F(StoreAwayTest, AbsenceWithTheTimerRunningAsksOnReturn) {
    startRunning(5, 0);
    // Copied because comeBack moves lastInput to the moment of the return.
    const QDateTime since = lastInput;
    walkAway(7 * 60);
    EXPECT_FALSE(store->away()) << "nothing is asked while the user is still away";
    EXPECT_TRUE(store->runningTask());
    comeBack();

    ASSERT_TRUE(store->away());
    const AwayPrompt prompt = *store->away();
    EXPECT_EQ(prompt.taskID, task);
    EXPECT_EQ(prompt.since, since) << "the absence began at the last input";
    EXPECT_GE(prompt.returned, lastInput);
    EXPECT_LE(prompt.returned, lastInput.addSecs(3));
    EXPECT_FALSE(prompt.autoStopped);
    // The absence lasts 420 s, plus 1 s before the key press and at most 3 s of ticks; 421 to 424
    // s are 7 whole minutes.
    EXPECT_EQ(prompt.minutesAway(), 7);
    EXPECT_EQ(attention, 1);
    EXPECT_TRUE(store->runningTask()) << "the timer ran through";
}

TEST_F(StoreAwayTest, AnswersWhenTheTimerRanThrough) {
    struct Case {
        const char* name;
        bool keep, stop;
        bool runsAfter;
        int entriesAfter;
    };
    // Both Remove rows cut the entry where the absence began. Plain Remove then opens a second
    // entry at the answer, hence two entries; Remove & stop opens none.
    const Case cases[] = {
        {"Keep", true, false, true, 1},
        {"Remove", false, false, true, 2},
        {"Remove & stop", false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRunning(5, 0);
        // A focus phase runs alongside, to show that it goes on with the timer and ends when the
        // answer stops it.
        store->startFocus(task);
        walkAway(7 * 60);
        comeBack();
        const AwayPrompt prompt = *store->away();
        // Ten seconds between the return and the answer keep the two moments apart, so the check
        // on the new entry's start can tell the time of the answer from prompt.returned.
        clock.advance(10);
        store->resolveAway(c.keep, c.stop);

        EXPECT_FALSE(store->away());
        const QList<TimeEntry> list = entries();
        ASSERT_EQ(list.size(), c.entriesAfter);
        EXPECT_EQ(store->runningTask().has_value(), c.runsAfter);
        EXPECT_EQ(list.first().start, started);
        if (!c.keep) {
            EXPECT_EQ(list.first().end, prompt.since) << "the time away is cut out";
        }
        if (c.entriesAfter == 2) {
            EXPECT_EQ(list.last().start, clock.now()) << "the timer goes on from the answer";
        }
        EXPECT_EQ(store->pomodoro().isFocus(), !c.stop);
    }
}

TEST_F(StoreAwayTest, RemoveAfterTheUserStoppedMeanwhileChangesNothing) {
    startRunning(5, 0);
    walkAway(7 * 60);
    comeBack();
    store->toggleTimer(task);
    const QList<TimeEntry> before = entries();
    // The entry was already closed by hand, so this answer finds nothing running: it must neither
    // cut the closed entry back nor open a new one.
    store->resolveAway(false, false);
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(store->runningTask());
}

TEST_F(StoreAwayTest, AutomaticStopAfterAnAbsence) {
    startRunning(5, 15);
    const QDateTime since = lastInput;
    walkAway(14 * 60);
    EXPECT_TRUE(store->runningTask());
    // The first stretch ends at 840 s idle, below the 900 s limit; these two minutes bring it to
    // 960 s.
    walkAway(2 * 60);
    EXPECT_FALSE(store->runningTask()) << "stopped once 15 minutes had passed since the last input";
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first().start, started);
    EXPECT_EQ(entries().first().end, since) << "the time away is not counted";
    walkAway(4 * 60);
    comeBack();
    ASSERT_TRUE(store->away());
    EXPECT_TRUE(store->away()->autoStopped);
    EXPECT_EQ(store->away()->since, since);
}

TEST_F(StoreAwayTest, EntryTooShortAtTheStartOfAnAbsenceIsDropped) {
    // The task was started by a click a moment before the user left.
    startRunning(5, 15, 1);
    // Cut back to the last input, the entry would last one second, so it is dropped altogether.
    walkAway(20 * 60);
    EXPECT_FALSE(store->runningTask());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(StoreAwayTest, AnswersAfterAnAutomaticStop) {
    struct Case {
        const char* name;
        bool keep;
        bool otherRunning;
    };
    const Case cases[] = {
        {"Keep with nothing running", true, false},
        {"Keep while another task runs", true, true},
        {"Discard", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRunning(5, 15);
        const QUuid other = add(makeTask("Other"));
        walkAway(20 * 60);
        comeBack();
        const AwayPrompt prompt = *store->away();
        if (c.otherRunning)
            store->start(other);
        // Points lastTaskID at the other task, so that the check in the resumed case shows that
        // resolveAway itself sets it back.
        store->updateSettings([&](Preferences& s) { s.lastTaskID = other; });
        store->resolveAway(c.keep, false);

        const QList<TimeEntry> list = entries();
        // Still one entry in each row: the answer leaves its end, moves it to the return or clears
        // it, but adds no entry.
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list.first().start, started);
        if (!c.keep) {
            EXPECT_EQ(list.first().end, prompt.since);
            EXPECT_FALSE(store->task(task)->isRunning());
        } else if (c.otherRunning) {
            EXPECT_EQ(list.first().end, prompt.returned) << "the time away counts up to the return";
            EXPECT_EQ(store->runningTask()->id, other);
        } else {
            EXPECT_FALSE(list.first().end) << "the entry runs on from its old start";
            EXPECT_EQ(store->runningTask()->id, task);
            EXPECT_EQ(store->settings().lastTaskID, task);
        }
    }
}

TEST_F(StoreAwayTest, AutomaticStopNeverEndsAnEntryBeforeItsStartNorReopensAnOlderOne) {
    // Yesterday's closed entry, then a run that began while the user was
    // already away (started remotely, or resumed at start-up).
    startRunning(5, 10, 0);
    store->toggleTimer(task);
    JorvTask t = *store->task(task);
    // Replaces whatever the first run left. Yesterday's entry is now the only one, and so the one
    // at risk of being reopened later.
    t.entries = {TimeEntry::make(at(1, 9), at(1, 17))};
    store->updateTask(task, [&](JorvTask& x) { x = t; });
    // The last input now lies 30 minutes before the run that starts next. The first tick sees over
    // 1800 s idle, past the 10-minute limit, and ending the entry at the last input would put its
    // end before its start.
    lastInput = clock.now().addSecs(-30 * 60);
    store->start(task);
    walkAway(6);
    EXPECT_FALSE(store->runningTask());
    for (const TimeEntry& e : entries())
        EXPECT_GE(*e.end, e.start);
    ASSERT_EQ(entries().size(), 1) << "the run held no time before the absence began";

    comeBack();
    ASSERT_TRUE(store->away());
    // Keep normally reopens the entry that was stopped. That entry is gone here, so the answer
    // must not fall back on the last one in the list.
    store->resolveAway(true, false);
    EXPECT_FALSE(store->runningTask()) << "yesterday's entry is not reopened";
    EXPECT_EQ(entries().first().end, at(1, 17));
}

TEST_F(StoreAwayTest, ThresholdComesFromEitherSetting) {
    struct Case {
        qint64 idleMinutes, autoStopMinutes;
        std::optional<double> threshold;
    };
    // The threshold is the shorter of the two settings that are on, in seconds: 20 and 10 minutes
    // give 10 * 60 = 600. Zero or less means off, and with both off there is no threshold.
    for (const Case c : {Case{5, 0, 300.0}, Case{5, 15, 300.0}, Case{20, 10, 600.0}, Case{0, 10, 600.0},
                         Case{-1, 0, std::nullopt}, Case{0, 0, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << c.idleMinutes << "/" << c.autoStopMinutes);
        startRunning(c.idleMinutes, c.autoStopMinutes);
        EXPECT_EQ(store->awayThreshold(), c.threshold);
    }
}

TEST_F(StoreAwayTest, OnlyAutomaticStopSwitchedOn) {
    startRunning(0, 10);
    const QDateTime since = lastInput;
    // Six seconds past the limit, so the result does not hang on which tick near the limit reads
    // the idle time. With idleMinutes off, noticing the absence and stopping the timer share the
    // same 10 minutes.
    walkAway(10 * 60 + 6);
    EXPECT_FALSE(store->runningTask()) << "the absence already lasts 10 minutes when it is noticed";
    EXPECT_EQ(entries().first().end, since);
    comeBack();
    ASSERT_TRUE(store->away());
    EXPECT_TRUE(store->away()->autoStopped);
}

TEST_F(StoreAwayTest, NothingIsDetectedWithBothSettingsOff) {
    startRunning(0, 0);
    walkAway(60 * 60);
    comeBack();
    EXPECT_FALSE(store->away());
    EXPECT_TRUE(store->runningTask());
    EXPECT_EQ(attention, 0);
}

TEST_F(StoreAwayTest, FiveSecondsOfIdleStillCountAsAway) {
    startRunning(5, 0);
    walkAway(6 * 60);
    clock.advance(1);
    // The return is recognised only below 5 seconds of idle time: at exactly 5.0 the user is still
    // away, at 4.9 back.
    idle.set(5.0);
    ticks(3);
    EXPECT_FALSE(store->away());
    idle.set(4.9);
    ticks(3);
    EXPECT_TRUE(store->away());
}

TEST_F(StoreAwayTest, NoSecondAbsenceWhileAQuestionIsPending) {
    startRunning(5, 0);
    walkAway(6 * 60);
    comeBack();
    const AwayPrompt first = *store->away();
    // Ten minutes are well past the 5-minute threshold, so only the pending question keeps a new
    // one from replacing it and raising attention to 2.
    walkAway(10 * 60);
    comeBack();
    EXPECT_EQ(store->away(), first);
    EXPECT_EQ(attention, 1);
}

TEST_F(StoreAwayTest, AnswerForADeletedTaskOnlyClearsTheQuestion) {
    startRunning(5, 0);
    walkAway(6 * 60);
    comeBack();
    store->deleteTask(task);
    // The prompt still carries the id of the deleted task, so the answer has to cope with an id
    // that finds nothing.
    store->resolveAway(false, false);
    EXPECT_FALSE(store->away());
    EXPECT_TRUE(store->tasks().isEmpty());
}

TEST_F(StoreAwayTest, SleepLongerThanTheThresholdAsks) {
    struct Case {
        const char* name;
        qint64 idleMinutes, autoStopMinutes;
        int sleepMinutes;
        bool asks, stopped;
    };
    const Case cases[] = {
        {"30 min sleep", 5, 0, 30, true, false},
        {"30 min sleep with auto-stop at 20", 5, 20, 30, true, true},
        {"2 min sleep", 5, 0, 2, false, false},
        {"an hour with detection off", 0, 0, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture and would otherwise carry over from the row before.
        attention = 0;
        startRunning(c.idleMinutes, c.autoStopMinutes);
        // Puts a minute between the last input and the sleep, so the check on `since` shows that
        // this absence begins when the machine falls asleep and not at the last input.
        clock.advance(60);
        const QDateTime slept = clock.now();
        sleepWatcher.sleep();
        clock.advance(c.sleepMinutes * 60);
        // No tick follows: the prompt and the automatic stop have to come from the wake itself.
        sleepWatcher.wake();

        EXPECT_EQ(store->away().has_value(), c.asks);
        EXPECT_EQ(attention, c.asks ? 1 : 0);
        EXPECT_EQ(store->runningTask().has_value(), !c.stopped);
        if (c.asks) {
            EXPECT_EQ(store->away()->since, slept);
            EXPECT_EQ(store->away()->returned, clock.now());
            EXPECT_EQ(store->away()->autoStopped, c.stopped);
        }
        if (c.stopped) {
            EXPECT_EQ(entries().first().end, slept);
        }
    }
}

TEST_F(StoreAwayTest, WakeWithoutARunningTaskDoesNothing) {
    startRunning(5, 0);
    sleepWatcher.sleep();
    store->toggleTimer(task);
    clock.advance(3600);
    sleepWatcher.wake();
    EXPECT_FALSE(store->away());

    // Nothing ran when the machine went to sleep.
    store->start(QUuid::createUuid());
    sleepWatcher.sleep();
    // This run begins only after the machine went to sleep, so the sleep is not held against it,
    // although an hour is far past the 5-minute threshold.
    store->start(task);
    clock.advance(3600);
    sleepWatcher.wake();
    EXPECT_FALSE(store->away());
}

// Reading the idle time is a round trip to the display: it is asked for only
// when an absence could have begun or is in progress.
TEST_F(StoreAwayTest, TheIdleTimeIsReadOnlyWhenItCanTellSomething) {
    open();
    store->updateSettings([](Preferences& s) { s.idleMinutes = 5; });
    idle.reads = 0;
    // lastInput is still an invalid QDateTime here, for which msecsTo gives 0, so the idle counter
    // stays at zero.
    walkAway(60);
    EXPECT_EQ(idle.reads, 0) << "nothing runs";

    startRunning(5, 0);
    const QDateTime since = lastInput;
    idle.reads = 0;
    walkAway(4 * 60);
    EXPECT_EQ(idle.reads, 1) << "four minutes idle cannot reach five";
    // Brings the idle time to 302 s, just over the 300 s threshold. A next reading planned too
    // late would miss the absence and leave no prompt.
    walkAway(62);
    comeBack();
    ASSERT_TRUE(store->away());
    EXPECT_EQ(store->away()->since, since) << "the absence began at the last input";
}

TEST_F(StoreAwayTest, TheNextIdleReadingFollowsTheSettingAndTheClock) {
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a shorter threshold", [this] { store->updateSettings([](Preferences& s) { s.idleMinutes = 1; }); }},
        {"the clock set back", [this] { clock.advance(-3600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startRunning(5, 0);
        // Lets the store take its first reading, so that the count below starts with the next one
        // already put off.
        ticks(3);
        idle.reads = 0;
        walkAway(57);
        ASSERT_EQ(idle.reads, 0);
        c.change();
        // Keeps the idle time going from 57 s after the change. With the clock set back an hour,
        // the old lastInput would lie in the future and give a negative idle time. Six more
        // seconds reach 63 s, past the one-minute threshold of the first case.
        lastInput = clock.now().addSecs(-57);
        walkAway(6);
        EXPECT_GE(idle.reads, 1);
    }
}
