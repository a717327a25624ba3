/*
 * Checks the figures for the ranges today, 7 days and 30 days against a store kept in London, so
 * that days of 23 and 25 hours come up. A fixture test opens the store at a chosen time, fills it
 * with one task per span where it needs time, and asks for the figures with that same time,
 * because running entries and the end of the range depend on it. The expected range bounds are in
 * UTC, which leaves no doubt about the daylight-saving offset. The plain tests cover the range
 * titles and the rounding of the late-night share.
 */
#include "services/StatsRanges.h"

#include "StatsStore.h"

#include <gtest/gtest.h>

namespace {

// Call open() before track(): the store pointer is null until then.
struct StatsFixture : LondonStore {
    // One task per span, in this order.
    void track(const QList<std::pair<QDateTime, std::optional<QDateTime>>>& spans) {
        // Builds a fresh list and hands it over whole instead of adding to the tasks in the store.
        // The size is read before the append, so the first span becomes "Task 1".
        QList<JorvTask> tasks;
        for (const auto& [start, end] : spans) {
            JorvTask t = JorvTask::make(QStringLiteral("Task %1").arg(tasks.size() + 1),
                                        cal().startOfDay(start), start);
            t.entries.append(TimeEntry::make(start, end));
            tasks.append(t);
        }
        store->setTasks(tasks);
    }
};

} // namespace

TEST(StatsRange, RawValuesAreTheChipTitles) {
    const struct {
        stats::Range range;
        const char* title;
        int days;
    } cases[] = {{stats::Range::today, "Today", 1},
                 {stats::Range::week, "7 days", 7},
                 {stats::Range::month, "30 days", 30}};
    // The titles map both ways: each range gives its title, and the title leads back to the same
    // range.
    for (const auto& c : cases) {
        EXPECT_EQ(stats::rawValue(c.range), c.title);
        EXPECT_EQ(stats::rangeFromRawValue(c.title), c.range);
        EXPECT_EQ(stats::days(c.range), c.days);
    }
    // Matching is exact. Another case, an empty string or an unknown title gives nullopt, not a
    // default range.
    for (const char* other : {"today", "7 Days", "", "1 day"})
        EXPECT_EQ(stats::rangeFromRawValue(other), std::nullopt) << other;
}

// Every range ends at the start of tomorrow and holds whole local days, 23
// or 25 hours long across a daylight-saving change.
TEST_F(StatsFixture, IntervalsAreWholeLocalDaysEndingTomorrow) {
    using stats::Range;
    struct Case {
        const char* name;
        QDateTime now;
        Range range;
        QDateTime start;
        QDateTime end;
    };
    // Local midnight is 23:00 UTC of the day before in summer and 00:00 UTC in winter. The summer
    // month therefore runs from 12 May to 11 June, both at local midnight, which is 30 days; the
    // month over spring forward also has 30 days, but 719 hours.
    const Case cases[] = {
        {"summer today", utc(2026, 6, 10, 14), Range::today, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23)},
        {"summer week", utc(2026, 6, 10, 14), Range::week, utc(2026, 6, 3, 23), utc(2026, 6, 10, 23)},
        {"summer month", utc(2026, 6, 10, 14), Range::month, utc(2026, 5, 11, 23), utc(2026, 6, 10, 23)},
        {"half an hour after midnight", utc(2026, 6, 10, 23, 30), Range::today, utc(2026, 6, 10, 23),
         utc(2026, 6, 11, 23)},
        {"a minute before midnight", utc(2026, 6, 10, 22, 59), Range::today, utc(2026, 6, 9, 23),
         utc(2026, 6, 10, 23)},
        {"spring-forward day", utc(2026, 3, 29, 12), Range::today, utc(2026, 3, 29, 0), utc(2026, 3, 29, 23)},
        {"week ending on spring forward", utc(2026, 3, 29, 12), Range::week, utc(2026, 3, 23, 0),
         utc(2026, 3, 29, 23)},
        {"fall-back day", utc(2026, 10, 25, 12), Range::today, utc(2026, 10, 24, 23), utc(2026, 10, 26, 0)},
        {"week ending on fall back", utc(2026, 10, 25, 12), Range::week, utc(2026, 10, 18, 23),
         utc(2026, 10, 26, 0)},
        {"month over spring forward", utc(2026, 4, 10, 12), Range::month, utc(2026, 3, 12, 0),
         utc(2026, 4, 10, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, its clock at the moment that figures() gets as now.
        open(c.now);
        const DateInterval interval = stats::interval(c.range, *store, cal());
        EXPECT_EQ(interval.start, c.start);
        EXPECT_EQ(interval.end, c.end);
        // The figures carry the interval they were computed for, and it has to be the one
        // interval() gives.
        EXPECT_EQ(stats::figures(*store, c.range, c.now, cal()).interval, interval);
    }
}

TEST_F(StatsFixture, TotalsCountRunningEntriesAndClipAtMidnight) {
    const QDateTime now = local(2026, 6, 10, 23, 40);
    open(now);
    track({
        {local(2026, 6, 9, 23), local(2026, 6, 10, 1)},  // 1 h before and 1 h after midnight
        {local(2026, 6, 10, 9), local(2026, 6, 10, 21)}, // 12 h
        {local(2026, 6, 10, 23, 10), std::nullopt},      // running: 30 min so far
    });
    const auto today = stats::figures(*store, stats::Range::today, now, cal());
    // The first entry gives just its hour after midnight and the running one 23:10 to 23:40: 1 +
    // 12 + 0.5 = 13.5 h.
    EXPECT_DOUBLE_EQ(today.total, (1 + 12 + 0.5) * 3600);
    EXPECT_DOUBLE_EQ(today.average, today.total);
    // The first entry ends at 01:00, the moment the late-night window opens, so it adds nothing.
    EXPECT_DOUBLE_EQ(today.lateNight, 0);
    // Stops the test on a wrong count, because the next lines index into the list.
    ASSERT_EQ(today.sessions.size(), 3);
    EXPECT_EQ(today.sessions[0].start, local(2026, 6, 10, 0)); // clipped to today
    EXPECT_EQ(today.sessions[2].end, now);
    // Today lists sessions and has no day bars; the week below is the reverse.
    EXPECT_TRUE(today.dayBars.isEmpty());

    const auto week = stats::figures(*store, stats::Range::week, now, cal());
    // The first entry now counts in full, as both its days lie in the week: 2 + 12 + 0.5 = 14.5 h.
    EXPECT_DOUBLE_EQ(week.total, 14.5 * 3600);
    EXPECT_DOUBLE_EQ(week.average, 14.5 * 3600 / 7); // all of it today, still divided by 7
    EXPECT_TRUE(week.sessions.isEmpty());
    EXPECT_FALSE(week.dayBars.isEmpty());
    const auto month = stats::figures(*store, stats::Range::month, now, cal());
    EXPECT_DOUBLE_EQ(month.average, 14.5 * 3600 / 30);
}

TEST_F(StatsFixture, TopTasksAreTheFourLargest) {
    const QDateTime now = local(2026, 6, 10, 20);
    open(now);
    track({
        {local(2026, 6, 10, 8), local(2026, 6, 10, 9)},       // 1 h
        {local(2026, 6, 10, 9), local(2026, 6, 10, 12)},      // 3 h
        {local(2026, 6, 10, 12), local(2026, 6, 10, 12, 30)}, // 30 min: left out
        {local(2026, 6, 10, 13), local(2026, 6, 10, 15)},     // 2 h
        {local(2026, 6, 10, 15), local(2026, 6, 10, 16)},     // 1 h, after the other hour
    });
    const auto f = stats::figures(*store, stats::Range::today, now, cal());
    QStringList titles;
    for (const auto& [task, seconds] : f.topTasks)
        titles << task.title;
    // Longest first. Tasks 1 and 5 tie at one hour and keep their order in the store.
    EXPECT_EQ(titles, (QStringList{"Task 2", "Task 4", "Task 1", "Task 5"}));
}

// The late-night tile counts 01:00 to 05:00 of each day in the store's
// calendar: 3 hours on the spring-forward day (01:00 does not exist) and 5
// on the fall-back day (01:00 comes twice, the first counts).
TEST_F(StatsFixture, LateNightWindowFollowsDaylightSaving) {
    struct Case {
        const char* name;
        QDate day;
        double hours;
    };
    const Case cases[] = {
        {"ordinary day", QDate(2026, 6, 10), 4},
        {"spring forward", QDate(2026, 3, 29), 3},
        {"fall back", QDate(2026, 10, 25), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime midnight = cal().startOfDay(c.day);
        const QDateTime now = cal().moment(c.day, QTime(12, 0));
        open(now);
        track({{midnight, cal().moment(c.day, QTime(6, 0))}});
        const auto f = stats::figures(*store, stats::Range::today, now, cal());
        // In spring the window is 02:00 to 05:00 BST, 3 h. In autumn it runs from the first 01:00,
        // which is 00:00 UTC, to 05:00 UTC, 5 h.
        EXPECT_DOUBLE_EQ(f.lateNight, c.hours * 3600);
        // Midnight to 06:00 is 6 h on an ordinary day, 5 in spring and 7 in autumn, so the
        // expected total is measured between the two instants.
        EXPECT_DOUBLE_EQ(f.total, double(midnight.secsTo(cal().moment(c.day, QTime(6, 0)))));
    }
}

TEST_F(StatsFixture, LateNightOfAWeekAddsEachNight) {
    const QDateTime now = local(2026, 6, 10, 12);
    open(now);
    track({
        {local(2026, 6, 4, 0, 30), local(2026, 6, 4, 1, 30)}, // 30 min inside, first day of the week
        {local(2026, 6, 8, 4), local(2026, 6, 8, 6)},         // 1 h inside
        {local(2026, 6, 3, 2), local(2026, 6, 3, 3)},         // the day before the week
    });
    // The week is 4 to 10 June. The entry of 3 June lies in the night hours but before the range,
    // so it counts for neither figure.
    const auto week = stats::figures(*store, stats::Range::week, now, cal());
    EXPECT_DOUBLE_EQ(week.lateNight, 1.5 * 3600);
    EXPECT_DOUBLE_EQ(week.total, 3 * 3600);
    // 1.5 h of 1 + 2 = 3 h tracked.
    EXPECT_EQ(stats::lateNightShare(week.lateNight, week.total), 50);
}

TEST(StatsLateNightShare, RoundsHalvesAwayFromZeroAndNeedsBothFigures) {
    const struct {
        double seconds;
        double total;
        std::optional<int> share;
    } cases[] = {
        {2.5 * 3600, 10 * 3600, 25}, {1, 1000 * 3600, 0},  {1, 8, 13},           {3, 8, 38}, {10, 10, 100},
        {0, 10, std::nullopt},       {5, 0, std::nullopt}, {0, 0, std::nullopt},
    };
    // 1 of 8 is 12.5 % and gives 13, where rounding halves to even would give 12. One second of
    // 1000 hours rounds to 0 and is still a value; a zero on either side gives nullopt.
    for (const auto& c : cases)
        EXPECT_EQ(stats::lateNightShare(c.seconds, c.total), c.share) << c.seconds << " of " << c.total;
}
