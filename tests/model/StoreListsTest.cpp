/*
 * Checks which tasks the store puts in today's and the upcoming list and in what order, which task
 * counts as running, and how late-night hours and statistics are worked out. A test opens a store,
 * hands it a task list and reads the outcome back through the store's queries. The manual clock
 * stands at 10:00 on 2 March until a test moves it, and the lists are expected to follow it. Most
 * list checks compare titles, so both membership and order count.
 */
#include "StoreFixture.h"

namespace {

// Keeps the order of the list, so a failed comparison prints readable names in the order the store
// gave them.
QStringList titles(const QList<JorvTask>& tasks) {
    QStringList out;
    for (const JorvTask& t : tasks)
        out << t.title;
    return out;
}

} // namespace

TEST_F(StoreTest, DayBoundsFollowTheStoresCalendar) {
    open();
    EXPECT_EQ(store->today(), dayStart(2));
    EXPECT_EQ(store->tomorrow(), dayStart(3));
    EXPECT_EQ(store->todayInterval(), (DateInterval{dayStart(2), dayStart(3)}));

    // The day of the spring change has 23 hours.
    clock.set(at(29, 12));
    // On 29 March midnight to midnight is 82800 s, so adding 24 hours to today would miss the
    // start of tomorrow.
    EXPECT_EQ(store->today().secsTo(store->tomorrow()), 23 * 3600);
}

TEST_F(StoreTest, TodayListOrdersOpenThenDoneTasks) {
    open();
    const auto task = [&](const char* title, int day, Priority p, QDateTime created,
                          std::optional<QDateTime> completed = std::nullopt) {
        JorvTask t = makeTask(title, dayStart(day), created);
        t.priority = p;
        t.completedAt = completed;
        return t;
    };
    // Open tasks go by priority, then by creation time: "medium first" (07:00) comes before
    // "medium second" (09:00), and the twin with equal keys follows in list order. Done tasks come
    // last, by completion time and regardless of priority. Completion today brings in even the
    // task planned for the 5th; the one finished on the 1st drops out, while the open one left
    // from the 1st stays.
    store->setTasks({
        task("low early", 2, Priority::low, at(2, 8)),
        task("done at 11", 2, Priority::high, at(1, 8), at(2, 11)),
        task("high late", 2, Priority::high, at(2, 10)),
        task("yesterday, open", 1, Priority::none, at(1, 8)),
        task("medium second", 2, Priority::medium, at(2, 9)),
        task("medium first", 2, Priority::medium, at(2, 7)),
        task("done at 9", 5, Priority::none, at(1, 8), at(2, 9)),
        task("tomorrow", 3, Priority::high, at(1, 8)),
        task("done yesterday", 1, Priority::none, at(1, 8), at(1, 20)),
        task("done at 10", 2, Priority::none, at(1, 8), at(2, 10)),
        task("medium twin A", 2, Priority::medium, at(2, 7)),
    });
    EXPECT_EQ(titles(store->todayTasks()),
              (QStringList{"high late", "medium first", "medium twin A", "medium second", "low early",
                           "yesterday, open", "done at 9", "done at 10", "done at 11"}));
}

TEST_F(StoreTest, UpcomingListHoldsLaterOpenTasksByDay) {
    open();
    JorvTask doneLater = makeTask("done, next week", dayStart(9), at(1, 8));
    doneLater.completedAt = at(2, 8);
    store->setTasks({
        makeTask("day after tomorrow", dayStart(4), at(1, 8)),
        makeTask("tomorrow A", dayStart(3), at(1, 9)),
        doneLater,
        makeTask("today", dayStart(2), at(1, 8)),
        makeTask("tomorrow B", dayStart(3), at(1, 7)),
    });
    // Within one day the list order stands: A stays ahead of B although B was created two hours
    // earlier.
    EXPECT_EQ(titles(store->upcomingTasks()),
              (QStringList{"tomorrow A", "tomorrow B", "day after tomorrow"}));
    EXPECT_EQ(titles(store->todayTasks()), (QStringList{"today", "done, next week"}));
}

TEST_F(StoreTest, ListsFollowTheClockWithoutAnyChange) {
    open();
    JorvTask doneToday = makeTask("done today");
    doneToday.completedAt = at(2, 9, 30);
    store->setTasks({makeTask("tomorrow", dayStart(3), at(1, 8)), doneToday});
    EXPECT_EQ(titles(store->todayTasks()), QStringList{"done today"});

    clock.set(at(3, 0, 5));
    EXPECT_EQ(titles(store->todayTasks()), QStringList{"tomorrow"});
    EXPECT_TRUE(store->upcomingTasks().isEmpty());

    // A clock set back past the moment the lists were indexed.
    clock.set(at(1, 12));
    JorvTask doneYesterday = makeTask("done on the 1st");
    doneYesterday.completedAt = at(1, 11);
    QList<JorvTask> list = store->tasks();
    list.append(doneYesterday);
    clock.set(at(2, 12));
    store->setTasks(list);
    clock.set(at(1, 12));
    // "done today" was completed on the 2nd at 09:30, which is still ahead of this clock, yet it
    // stays listed: a completion after the current day does not hide a task.
    EXPECT_EQ(titles(store->todayTasks()), (QStringList{"done on the 1st", "done today"}));
}

TEST_F(StoreTest, ReopeningMovesATaskBackToTheOpenPart) {
    open();
    JorvTask t = makeTask("Was done", dayStart(9), at(1, 8));
    t.completedAt = at(2, 8);
    const QUuid id = add(t);
    const QUuid other = add(makeTask("Other"));
    EXPECT_EQ(titles(store->todayTasks()), (QStringList{"Other", "Was done"}));
    store->reopen(id);
    // The task was planned for the 9th but stays in today's list once open again, ahead of
    // "Other", which was created a day later.
    EXPECT_EQ(titles(store->todayTasks()), (QStringList{"Was done", "Other"}));
    (void)other;
}

TEST_F(StoreTest, RunningTaskIsTheFirstWithAnOpenLastEntry) {
    open();
    JorvTask earlierOpen = makeTask("open entry, then closed");
    // The open entry comes first and a closed one last, so this task must not count as running.
    earlierOpen.entries = {TimeEntry::make(at(2, 8)), TimeEntry::make(at(2, 8, 10), at(2, 8, 20))};
    JorvTask first = makeTask("first running");
    first.entries = {TimeEntry::make(at(2, 9))};
    JorvTask second = makeTask("second running");
    second.entries = {TimeEntry::make(at(2, 9, 30))};
    store->setTasks({earlierOpen, first, second});

    EXPECT_EQ(store->runningTask()->id, first.id);
    EXPECT_EQ(store->runningEntry(), first.entries.first());

    // Closing stops every task whose last entry is open.
    store->closeRunning(clock.now());
    EXPECT_FALSE(store->runningTask());
    EXPECT_FALSE(store->runningEntry());
    EXPECT_TRUE(store->task(earlierOpen.id)->entries.first().isRunning())
        << "only last entries are looked at";
    EXPECT_EQ(store->task(second.id)->entries.last().end, clock.now());
}

TEST_F(StoreTest, LateNight) {
    open();
    struct Case {
        int hour, minute, second;
        bool late;
    };
    // The late hours include 01:00:00 and exclude 05:00:00.
    for (const Case c : {Case{0, 30, 0, false}, Case{0, 59, 59, false}, Case{1, 0, 0, true},
                         Case{4, 59, 59, true}, Case{5, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        EXPECT_EQ(store->isLateNight(at(2, c.hour, c.minute, c.second)), c.late);
    }
    EXPECT_FALSE(store->isLateNightTracking(at(2, 2)));
    store->start(add(makeTask("Night shift")));
    // Needs both a running task and a late hour; the hour is that of the time passed in, not of
    // the clock, which still shows 10:00.
    EXPECT_TRUE(store->isLateNightTracking(at(2, 2)));
    EXPECT_FALSE(store->isLateNightTracking(at(2, 12)));
}

TEST_F(StoreTest, StatisticsCoverTheStoresTasks) {
    open();
    JorvTask t = makeTask("Tracked");
    t.categoryID = store->categories().first().id;
    t.entries = {TimeEntry::make(at(1, 23, 30), at(2, 0, 30)), TimeEntry::make(at(2, 2), at(2, 3))};
    store->setTasks({t});
    const DateInterval day2{dayStart(2), dayStart(3)};
    // The first entry crosses midnight, so only its 30 minutes after 00:00 count for the 2nd, plus
    // the full hour from 02:00.
    EXPECT_EQ(store->trackedSeconds(day2, clock.now()), 1800 + 3600);
    // The half hour from 00:00 to 00:30 lies before 01:00 and adds nothing here.
    EXPECT_EQ(store->lateNightSeconds(day2, clock.now()), 3600);
    ASSERT_EQ(store->slices(day2).size(), 1);
    EXPECT_EQ(store->slices(day2).first().name, "Work");
    EXPECT_EQ(store->topTasks(day2, 4).size(), 1);
    EXPECT_EQ(store->sessions(day2, clock.now()).size(), 2);
    EXPECT_EQ(store->dayBars(DateInterval{dayStart(1), dayStart(3)}).size(), 2);
}
