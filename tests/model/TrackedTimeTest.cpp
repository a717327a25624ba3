/*
 * Checks the statistics computed from tracked time: totals, shares per category, late-night time,
 * top tasks, sessions and bars per day. Tasks are built mainly from Berlin wall-clock times and
 * evaluated with an explicit interval and now, and with a calendar where days matter. The expected
 * figures concentrate on the days when clocks change, on clipping at interval ends and on the
 * order of equal values. Near the end, two slow literal versions of the night total and the day
 * bars are compared with the real functions on seeded random tasks. Intervals include their start
 * and exclude their end.
 */
#include "model/TrackedTime.h"

#include "model/Json.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace trackedTime {
// GoogleTest finds PrintTo through the namespace of its argument, so these overloads must stay in
// trackedTime; elsewhere a failed comparison would not use them. The colour is quoted so that an
// empty one remains visible as ''.
static void PrintTo(const Slice& s, std::ostream* os) {
    *os << "{" << s.id.toStdString() << ", " << s.name.toStdString() << ", '" << s.colorHex.toStdString()
        << "', " << s.seconds << "}";
}
static void PrintTo(const Session& s, std::ostream* os) {
    *os << "{" << s.title.toStdString() << ", " << s.start.toString(Qt::ISODate).toStdString() << " - "
        << s.end.toString(Qt::ISODate).toStdString() << ", '" << s.colorHex.toStdString() << "'}";
}
static void PrintTo(const DayBar& b, std::ostream* os) {
    *os << "{" << b.day.toString(Qt::ISODate).toStdString() << ", " << b.category.toStdString() << ", '"
        << b.colorHex.toStdString() << "', " << b.hours << "}";
}
} // namespace trackedTime

namespace {

using namespace trackedTime;

// Returns a calendar, not a moment; wall-clock moments come from local below.
Calendar berlin() {
    return Calendar(QTimeZone("Europe/Berlin"), QLocale("de_DE"));
}

// The hour has no default here, so midnight has to be written as an explicit 0.
QDateTime utc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// A wall-clock time in Berlin (a repeated time is the first of the two).
QDateTime local(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    // The conversion is left to Calendar::moment, so the expected values share its rules for
    // skipped and repeated times. Where the offset itself matters, the tests use utc for the
    // expected value instead.
    return berlin().moment(QDate(y, mo, d), QTime(h, mi, s));
}

// Runs from midnight to the next date's midnight. The day is added to the date, not as 24 hours to
// the moment, so 29 March 2026 comes out 23 hours long and 25 October 25 hours.
DateInterval berlinDay(int y, int mo, int d) {
    const Calendar cal = berlin();
    return DateInterval{cal.startOfDay(QDate(y, mo, d)), cal.startOfDay(QDate(y, mo, d).addDays(1))};
}

struct Span {
    QDateTime start;
    std::optional<QDateTime> end; // absent: running
};

// The day and creation time are the same for each task made here; the title, category and entries
// are what vary. Entries keep the order of the spans, which matters where equal values fall back
// on stored order.
JorvTask task(const QString& title, std::optional<QUuid> category, std::initializer_list<Span> spans) {
    JorvTask t = JorvTask::make(title, utc(2026, 1, 1, 0), utc(2026, 1, 1, 0));
    t.categoryID = category;
    for (const Span& s : spans)
        t.entries.append(TimeEntry::make(s.start, s.end));
    return t;
}

// The ids are fixed so that expected results can name them and stay the same from run to run.
const TaskCategory kWork{QUuid::fromString(QStringLiteral("6F1C2A4E-1B7D-4C55-9E0A-3B2D4C5E6F70")), "Work",
                         "#4DABF7"};
const TaskCategory kPersonal{QUuid::fromString(QStringLiteral("0A9B8C7D-6E5F-4A3B-8C2D-1E0F9A8B7C6D")),
                             "Personal", "#69DB7C"};
// Belongs to neither category in kCategories, so a task with this id acts like one whose category
// has been removed.
const QUuid kDeleted = QUuid::fromString(QStringLiteral("DEADBEEF-0000-4000-8000-00000000CAFE"));
const QList<TaskCategory> kCategories{kWork, kPersonal};

// Berlin is one hour ahead of UTC in winter and two in summer. The spring day runs from 28 March
// 23:00 to 29 March 22:00 UTC, which is 23 hours; the autumn day runs from 24 October 22:00 to 25
// October 23:00 UTC, which is 25. Midnight itself belongs to the day it starts.
TEST(TrackedTimeBounds, TodayFollowsTheCalendarAcrossDaylightSaving) {
    struct Case {
        const char* name;
        QDateTime now;
        QDateTime today;
        double hours;
    } cases[] = {
        {"winter day", local(2026, 1, 10, 15, 30), utc(2026, 1, 9, 23), 24},
        {"just before midnight", local(2026, 1, 10, 23, 59, 59), utc(2026, 1, 9, 23), 24},
        {"at midnight", local(2026, 1, 11, 0), utc(2026, 1, 10, 23), 24},
        {"spring forward", local(2026, 3, 29, 10), utc(2026, 3, 28, 23), 23},
        {"fall back", local(2026, 10, 25, 10), utc(2026, 10, 24, 22), 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DateInterval day = todayInterval(berlin(), c.now);
        EXPECT_EQ(today(berlin(), c.now), c.today);
        // tomorrow must agree with the end of todayInterval, so that consecutive days meet without
        // a gap or an overlap.
        EXPECT_EQ(tomorrow(berlin(), c.now), day.end);
        EXPECT_EQ(day.start, c.today);
        EXPECT_EQ(day.start.secsTo(day.end), qint64(c.hours * 3600));
    }
}

TEST(TrackedTimeSeconds, CountsTheOverlapWithTheInterval) {
    const QList<JorvTask> acrossMidnight{
        task("late", std::nullopt, {{local(2026, 1, 9, 23, 30), local(2026, 1, 10, 0, 30)}})};
    // Five hours on the clock but four in reality, as 02:00 to 03:00 does not exist that night:
    // one hour before midnight and three after.
    const QList<JorvTask> acrossShortNight{
        task("night", std::nullopt, {{local(2026, 3, 28, 23), local(2026, 3, 29, 4)}})};
    const QList<JorvTask> running{task("run", std::nullopt, {{local(2026, 1, 10, 9, 30), std::nullopt}})};
    // The two entries overlap in time, and both count in full. From 10:00 to 12:00 the first gives
    // 3600 seconds and the second 900, hence 4500.
    const QList<JorvTask> twoTasks{
        task("a", std::nullopt, {{local(2026, 1, 10, 9), local(2026, 1, 10, 11)}}),
        task("b", kWork.id, {{local(2026, 1, 10, 10), local(2026, 1, 10, 10, 15)}})};
    const QList<JorvTask> backwards{
        task("odd", std::nullopt, {{local(2026, 1, 10, 11), local(2026, 1, 10, 9)}})};
    const QDateTime noon = local(2026, 1, 10, 12);
    struct Case {
        const char* name;
        // Refers to one of the lists above, so those must stay alive until the loop has finished.
        const QList<JorvTask>& tasks;
        DateInterval interval;
        QDateTime now;
        double seconds;
    } cases[] = {
        {"across midnight, first day", acrossMidnight, berlinDay(2026, 1, 9), noon, 1800},
        {"across midnight, second day", acrossMidnight, berlinDay(2026, 1, 10), noon, 1800},
        {"into the 23-hour day, first day", acrossShortNight, berlinDay(2026, 3, 28), noon, 3600},
        {"into the 23-hour day, second day", acrossShortNight, berlinDay(2026, 3, 29), noon, 3 * 3600},
        {"running entry up to now", running, berlinDay(2026, 1, 10), local(2026, 1, 10, 10), 1800},
        {"running entry clipped to the interval",
         running,
         {local(2026, 1, 10, 0), local(2026, 1, 10, 10)},
         local(2026, 1, 10, 23),
         1800},
        {"running entry that starts after now", running, berlinDay(2026, 1, 10), local(2026, 1, 10, 9), 0},
        {"two tasks, part interval", twoTasks, {local(2026, 1, 10, 10), local(2026, 1, 10, 12)}, noon, 4500},
        {"end before start", backwards, berlinDay(2026, 1, 10), noon, 0},
        {"other day", twoTasks, berlinDay(2026, 1, 11), noon, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(trackedSeconds(c.tasks, c.interval, c.now), c.seconds);
    }
}

// An empty task list must give zero or an empty list from each function, even over a whole week.
TEST(TrackedTimeStatistics, NoTasksGiveNothing) {
    const DateInterval week{local(2026, 1, 5, 0), local(2026, 1, 12, 0)};
    const QDateTime now = local(2026, 1, 8, 2);
    EXPECT_EQ(trackedSeconds({}, week, now), 0);
    EXPECT_TRUE(slices({}, kCategories, week, now).isEmpty());
    EXPECT_EQ(lateNightSeconds({}, berlin(), week, now), 0);
    EXPECT_TRUE(topTasks({}, week, 4, now).isEmpty());
    EXPECT_TRUE(sessions({}, kCategories, week, now).isEmpty());
    EXPECT_TRUE(dayBars({}, kCategories, berlin(), week, now).isEmpty());
}

// The uncategorised tasks add up to 2 + 0.5 hours, and Work to 1 hour plus 45 minutes of the
// running entry. The closed entry from 13:00 counts although now is 12:45, because now limits
// running entries only. Personal has no time on this day and so gets no slice.
TEST(TrackedTimeSlices, OneSlicePerCategoryLargestFirst) {
    const QList<JorvTask> tasks{
        task("report", kWork.id, {{local(2026, 1, 10, 8), local(2026, 1, 10, 9)}}),
        task("inbox", std::nullopt, {{local(2026, 1, 10, 9), local(2026, 1, 10, 11)}}),
        task("orphan", kDeleted, {{local(2026, 1, 10, 11), local(2026, 1, 10, 11, 30)}}),
        task("review", kWork.id, {{local(2026, 1, 10, 12), std::nullopt}}), // running: up to now
        task("yesterday", kPersonal.id, {{local(2026, 1, 9, 8), local(2026, 1, 9, 9)}}),
        task("empty", kPersonal.id, {}),
        task("more inbox", std::nullopt, {{local(2026, 1, 10, 13), local(2026, 1, 10, 13, 30)}}),
    };
    // Tasks without a category share the id "none", while an unknown category keeps its own id.
    // Both are named Uncategorised with no colour, so the name alone does not identify a slice.
    const QList<Slice> expected{
        {"none", "Uncategorised", "", 2.5 * 3600},
        {json::uuidText(kWork.id), "Work", "#4DABF7", 1.75 * 3600},
        {json::uuidText(kDeleted), "Uncategorised", "", 0.5 * 3600},
    };
    EXPECT_EQ(slices(tasks, kCategories, berlinDay(2026, 1, 10), local(2026, 1, 10, 12, 45)), expected);
    EXPECT_EQ(json::uuidText(kDeleted), QStringLiteral("DEADBEEF-0000-4000-8000-00000000CAFE"));
}

// Each category totals one hour, with Work's hour split over two tasks. The order therefore
// depends on where a category first contributes time, not on where its total is completed: in the
// second row Work leads because w1 comes first, although w2 is last.
TEST(TrackedTimeSlices, EqualSharesKeepTheOrderOfFirstAppearance) {
    const JorvTask personal = task("p", kPersonal.id, {{local(2026, 1, 10, 8), local(2026, 1, 10, 9)}});
    const JorvTask none = task("n", std::nullopt, {{local(2026, 1, 10, 9), local(2026, 1, 10, 10)}});
    const JorvTask work1 = task("w1", kWork.id, {{local(2026, 1, 10, 10), local(2026, 1, 10, 10, 30)}});
    const JorvTask work2 = task("w2", kWork.id, {{local(2026, 1, 10, 11), local(2026, 1, 10, 11, 30)}});
    const JorvTask idle = task("idle", kWork.id, {});
    struct Case {
        QList<JorvTask> tasks;
        QStringList names;
    } cases[] = {
        {{personal, none, work1, work2}, {"Personal", "Uncategorised", "Work"}},
        {{work1, none, personal, work2}, {"Work", "Uncategorised", "Personal"}},
        // A category's first task without time does not place it.
        {{idle, none, personal, work1, work2}, {"Uncategorised", "Personal", "Work"}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const Slice& s : slices(c.tasks, kCategories, berlinDay(2026, 1, 10), local(2026, 1, 11, 0)))
            names.append(s.name);
        EXPECT_EQ(names, c.names);
    }
}

// The window is 01:00 to 05:00 on the wall clock of each day, cut to the interval. In the first
// row, 00:30 to 02:00 gives one hour and 04:30 to 06:00 half an hour. When clocks change, the
// window's real length changes as well, to 3 hours in spring and 5 in autumn.
TEST(TrackedTimeLateNight, CountsOneToFiveOfEachDay) {
    const QList<JorvTask> twoEntries{
        task("a", std::nullopt, {{local(2026, 1, 10, 0, 30), local(2026, 1, 10, 2)}}),
        task("b", kWork.id, {{local(2026, 1, 10, 4, 30), local(2026, 1, 10, 6)}}),
    };
    // Midnight to 06:00 covers the whole window with a margin on both sides, so the window's own
    // length shows in the result.
    const auto wholeNight = [](int y, int mo, int d) {
        return QList<JorvTask>{task("n", std::nullopt, {{local(y, mo, d, 0), local(y, mo, d, 6)}})};
    };
    // The entry is open, so it ends at now or at the interval's end, whichever is earlier. With
    // now at 03:00 on 12 January it fills two whole windows and two hours of the third: 4 + 4 + 2.
    const QList<JorvTask> threeNights{
        task("marathon", std::nullopt, {{local(2026, 1, 10, 0), std::nullopt}})};
    const QDateTime later = local(2026, 2, 1, 0);
    struct Case {
        const char* name;
        QList<JorvTask> tasks;
        // May start or end inside a window, or at noon: from noon on the 10th to noon on the 12th,
        // just the windows of the 11th and 12th count, which is 2 * 4 hours.
        DateInterval interval;
        QDateTime now;
        double seconds;
    } cases[] = {
        {"two entries at the window's edges", twoEntries, berlinDay(2026, 1, 10), later, 3600 + 1800},
        {"23-hour day: the night lasts 3 h", wholeNight(2026, 3, 29), berlinDay(2026, 3, 29), later,
         3 * 3600},
        {"25-hour day: the night lasts 5 h", wholeNight(2026, 10, 25), berlinDay(2026, 10, 25), later,
         5 * 3600},
        {"interval starts inside the window",
         wholeNight(2026, 1, 10),
         {local(2026, 1, 10, 3), local(2026, 1, 11, 0)},
         later,
         2 * 3600},
        {"interval ends inside the window",
         wholeNight(2026, 1, 10),
         {local(2026, 1, 9, 12), local(2026, 1, 10, 2)},
         later,
         3600},
        {"interval from noon: the first day's window is outside",
         threeNights,
         {local(2026, 1, 10, 12), local(2026, 1, 12, 12)},
         later,
         2 * 4 * 3600},
        {"running entry counts up to now",
         threeNights,
         {local(2026, 1, 10, 0), local(2026, 1, 13, 0)},
         local(2026, 1, 12, 3),
         (4 + 4 + 2) * 3600},
        {"no time in the night", twoEntries, berlinDay(2026, 1, 11), later, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(lateNightSeconds(c.tasks, berlin(), c.interval, c.now), c.seconds);
    }
}

// A task with no time in the interval is left out even when the limit has room for it. Equal times
// keep the stored order, also at the cut: with limit 3, task a gets in and c, which has the same
// two hours, does not. A limit of zero or less gives an empty list.
TEST(TrackedTimeTopTasks, LargestFirstUpToTheLimit) {
    // All entries start at 06:00 and so overlap, which is harmless because each task is measured
    // by itself. With h = 0, start and end coincide.
    const auto hours = [](const QString& title, double h) {
        const QDateTime start = local(2026, 1, 10, 6);
        return task(title, std::nullopt, {{start, start.addSecs(qint64(h * 3600))}});
    };
    const QList<JorvTask> fiveTasks{hours("one", 1),   hours("two", 2),  hours("zero", 0),
                                    hours("three", 3), hours("four", 4), hours("five", 5)};
    const QList<JorvTask> ties{hours("a", 2), hours("b", 3), hours("c", 2), hours("d", 3), hours("e", 1)};
    struct Case {
        const char* name;
        const QList<JorvTask>& tasks;
        int limit;
        QStringList titles;
    } cases[] = {
        {"limit 4 of five", fiveTasks, 4, {"five", "four", "three", "two"}},
        {"limit above the count; no zero task", fiveTasks, 10, {"five", "four", "three", "two", "one"}},
        {"ties keep the stored order", ties, 3, {"b", "d", "a"}},
        {"ties at the cut", ties, 4, {"b", "d", "a", "c"}},
        {"limit 0", fiveTasks, 0, {}},
        {"negative limit", fiveTasks, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TaskSeconds> top =
            topTasks(c.tasks, berlinDay(2026, 1, 10), c.limit, local(2026, 1, 11, 0));
        QStringList titles;
        for (const auto& [t, seconds] : top) {
            titles.append(t.title);
            // The reported figure must equal what the task itself returns for the same interval
            // and now.
            EXPECT_DOUBLE_EQ(seconds, t.seconds(berlinDay(2026, 1, 10), local(2026, 1, 11, 0)));
            // The task in the result must equal the stored one, with its entries unclipped.
            EXPECT_TRUE(c.tasks.contains(t));
        }
        EXPECT_EQ(titles, c.titles);
    }
}

// Sessions come from all tasks together and are sorted by their start after clipping. Three of
// them start at 09:00 and keep the order of tasks and entries, whatever their length. Entries that
// are empty or outside the interval disappear.
TEST(TrackedTimeSessions, EntriesClippedToTheIntervalEarliestFirst) {
    const JorvTask work = task("write", kWork.id,
                               {{local(2026, 1, 9, 23), local(2026, 1, 10, 1)},
                                {local(2026, 1, 10, 9), local(2026, 1, 10, 10)},
                                {local(2026, 1, 10, 9), local(2026, 1, 10, 9, 15)}});
    const JorvTask orphan =
        task("orphan", kDeleted,
             {{local(2026, 1, 10, 23), std::nullopt}, // running, listed later by its start
              {local(2026, 1, 10, 9), local(2026, 1, 10, 9, 30)}});
    const JorvTask loose = task("loose", std::nullopt,
                                {{local(2026, 1, 10, 5), local(2026, 1, 10, 5)},        // empty
                                 {local(2026, 1, 8, 5), local(2026, 1, 8, 6)},          // outside
                                 {local(2026, 1, 10, 23, 45), local(2026, 1, 11, 1)}}); // past the end
    const DateInterval day = berlinDay(2026, 1, 10);
    // Falls between the two late entries: the running one from 23:00 ends here, while the closed
    // one from 23:45 is still listed, because now does not cut closed entries.
    const QDateTime now = local(2026, 1, 10, 23, 30);

    const QList<Session> found = sessions({work, orphan, loose}, kCategories, day, now);
    // Ids are those of the entries, not the tasks, so several sessions of one task stay distinct.
    // The first session starts at midnight instead of 23:00 the evening before, and the last ends
    // at midnight instead of 01:00.
    const QList<Session> expected{
        {work.entries[0].id, "write", day.start, local(2026, 1, 10, 1), "#4DABF7"},
        {work.entries[1].id, "write", local(2026, 1, 10, 9), local(2026, 1, 10, 10), "#4DABF7"},
        {work.entries[2].id, "write", local(2026, 1, 10, 9), local(2026, 1, 10, 9, 15), "#4DABF7"},
        {orphan.entries[1].id, "orphan", local(2026, 1, 10, 9), local(2026, 1, 10, 9, 30), ""},
        {orphan.entries[0].id, "orphan", local(2026, 1, 10, 23), now, ""},
        {loose.entries[2].id, "loose", local(2026, 1, 10, 23, 45), day.end, ""},
    };
    EXPECT_EQ(found, expected);
    // A running entry that has not begun by now has nothing to show.
    const QList<Session> beforeStart = sessions({orphan}, kCategories, day, local(2026, 1, 10, 22));
    // Stops here on a wrong count, since the next line indexes the list.
    ASSERT_EQ(beforeStart.size(), 1);
    EXPECT_EQ(beforeStart[0].id, orphan.entries[1].id);
}

// Bars are ordered by day, then by hours with the largest first, so Personal with 2 hours stands
// before Work with 1 on 28 March. Days without any time, such as 26 March, produce no bar.
TEST(TrackedTimeDayBars, OneBarPerCategoryAndDayAcrossTheShortDay) {
    const QList<JorvTask> tasks{
        task("late", kWork.id,
             {{local(2026, 3, 28, 23), local(2026, 3, 29, 4)}, // 1 h + 3 h across the jump
              {local(2026, 3, 30, 8), local(2026, 3, 30, 9)}}),
        task("garden", kPersonal.id, {{local(2026, 3, 28, 10), local(2026, 3, 28, 12)}}),
        task("misc", std::nullopt, {{local(2026, 3, 31, 9), local(2026, 3, 31, 9, 30)}}),
    };
    const DateInterval week{local(2026, 3, 26, 0), local(2026, 4, 2, 0)};
    // Each bar carries the UTC moment of its local midnight. That is 23:00 the evening before up
    // to 29 March and 22:00 from 30 March on, so steps of a fixed 24 hours would miss the later
    // ones.
    const QList<DayBar> expected{
        {utc(2026, 3, 27, 23), "Personal", "#69DB7C", 2}, {utc(2026, 3, 27, 23), "Work", "#4DABF7", 1},
        {utc(2026, 3, 28, 23), "Work", "#4DABF7", 3}, // the 23-hour day
        {utc(2026, 3, 29, 22), "Work", "#4DABF7", 1}, // summer time from here
        {utc(2026, 3, 30, 22), "Uncategorised", "", 0.5},
    };
    const QList<DayBar> bars = dayBars(tasks, kCategories, berlin(), week, local(2026, 4, 5, 0));
    EXPECT_EQ(bars, expected);
    ASSERT_FALSE(bars.isEmpty());
    // The id is the day in seconds since 1970, a dash and the category name.
    EXPECT_EQ(bars[0].id(), QStringLiteral("1774652400-Personal"));
    EXPECT_EQ(bars[3].id(), QStringLiteral("1774821600-Work"));
}

// Ties are settled within each day. On the 10th, p comes before w2 in the list, so Personal leads;
// on the 11th, w1 comes before p, so Work leads. One order shared by the whole interval would get
// one of the days wrong.
TEST(TrackedTimeDayBars, EqualSharesKeepEachDaysOwnOrder) {
    // Work appears first in the task list, but on the 10th Personal is the
    // first with time.
    const QList<JorvTask> tasks{
        task("w1", kWork.id, {{local(2026, 1, 11, 8), local(2026, 1, 11, 9)}}),
        task("p", kPersonal.id,
             {{local(2026, 1, 10, 8), local(2026, 1, 10, 9)},
              {local(2026, 1, 11, 10), local(2026, 1, 11, 11)}}),
        task("w2", kWork.id, {{local(2026, 1, 10, 10), local(2026, 1, 10, 11)}}),
    };
    const QList<DayBar> expected{
        {local(2026, 1, 10, 0), "Personal", "#69DB7C", 1},
        {local(2026, 1, 10, 0), "Work", "#4DABF7", 1},
        {local(2026, 1, 11, 0), "Work", "#4DABF7", 1},
        {local(2026, 1, 11, 0), "Personal", "#69DB7C", 1},
    };
    EXPECT_EQ(dayBars(tasks, kCategories, berlin(), {local(2026, 1, 10, 0), local(2026, 1, 12, 0)},
                      local(2026, 2, 1, 0)),
              expected);
}

// The single step runs from noon to noon. It takes in 20:00 to 21:00 and also 08:00 to 09:00,
// although the interval ends at 06:00, which makes 2 hours. The entry at 12:00 begins exactly
// where the step ends and is excluded.
TEST(TrackedTimeDayBars, StepsRunFromTheIntervalStartAndMayPassItsEnd) {
    // From noon to 06:00 the next morning: one step to noon, so 08:00 still counts.
    const QList<JorvTask> tasks{task("t", kWork.id,
                                     {{local(2026, 1, 10, 20), local(2026, 1, 10, 21)},
                                      {local(2026, 1, 11, 8), local(2026, 1, 11, 9)},
                                      {local(2026, 1, 11, 12), local(2026, 1, 11, 13)}})};
    const DateInterval interval{local(2026, 1, 10, 12), local(2026, 1, 11, 6)};
    const QList<DayBar> expected{{local(2026, 1, 10, 12), "Work", "#4DABF7", 2}};
    const QList<DayBar> bars = dayBars(tasks, kCategories, berlin(), interval, local(2026, 2, 1, 0));
    EXPECT_EQ(bars, expected);
    ASSERT_EQ(bars.size(), 1);
    // The id uses the start of the step, here noon in Berlin or 11:00 UTC, not the midnight of
    // that day.
    EXPECT_EQ(bars[0].id(), QStringLiteral("1768042800-Work"));
}

// Half a second shows up as .5 in the id, while whole seconds are written without a decimal point.
// A dash in the category name is kept as it is, so splitting an id at its last dash would give the
// wrong name.
TEST(TrackedTimeDayBars, IdentityTextDiffersByDayAndCategory) {
    struct Case {
        DayBar bar;
        QString id;
    } cases[] = {
        {{utc(2026, 3, 27, 23), "Work", "", 1}, "1774652400-Work"},
        {{utc(2026, 3, 28, 23), "Work", "", 1}, "1774738800-Work"},
        {{utc(2026, 3, 28, 23), "Uncategorised", "", 1}, "1774738800-Uncategorised"},
        {{utc(2026, 3, 28, 23).addMSecs(500), "Work", "", 1}, "1774738800.5-Work"},
        {{utc(1970, 1, 1, 0), "x-y", "", 1}, "0-x-y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bar.id(), c.id);
}

// The hour on the calendar's wall clock decides, from 01:00:00 up to but not including 05:00:00.
// On 25 October, 01:30 UTC is the second 02:30 in Berlin and counts as well.
TEST(TrackedTimeIsLateNight, HoursOneToFourOfTheGivenCalendar) {
    struct Case {
        QDateTime at;
        bool lateNight;
    } cases[] = {
        {local(2026, 1, 10, 0, 30), false},    {local(2026, 1, 10, 0, 59, 59), false},
        {local(2026, 1, 10, 1, 0), true},      {local(2026, 1, 10, 4, 59), true},
        {local(2026, 1, 10, 4, 59, 59), true}, {local(2026, 1, 10, 5, 0), false},
        {local(2026, 1, 10, 13, 0), false},    {utc(2026, 10, 25, 1, 30), true}, // 02:30 the second time
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLateNight(c.at, berlin()), c.lateNight) << c.at.toString(Qt::ISODate).toStdString();
    // The same moment is 03:00 in Berlin and 11:00 in Tokyo.
    const Calendar tokyo(QTimeZone("Asia/Tokyo"), QLocale("ja_JP"));
    EXPECT_TRUE(isLateNight(utc(2026, 1, 10, 2), berlin()));
    EXPECT_FALSE(isLateNight(utc(2026, 1, 10, 2), tokyo));
}

// Adding a day moves the date and keeps the clock time, so the real distance may be 23 or 25
// hours. From 28 March 02:30, the next day's 02:30 does not exist and the result is 03:00 summer
// time, or 01:00 UTC. On 25 October 02:30 occurs twice, and the earlier one, 00:30 UTC, is taken.
TEST(CalendarAddDays, KeepsTheWallClockTime) {
    const Calendar cal = berlin();
    struct Case {
        const char* name;
        QDateTime from;
        int days;
        QDateTime expected;
    } cases[] = {
        {"midnight into the 23-hour day", local(2026, 3, 28, 0), 1, utc(2026, 3, 28, 23)},
        {"midnight after the 23-hour day", local(2026, 3, 29, 0), 1, utc(2026, 3, 29, 22)},
        {"skipped time: the next existing one", local(2026, 3, 28, 2, 30), 1, utc(2026, 3, 29, 1)},
        {"repeated time: the first", local(2026, 10, 24, 2, 30), 1, utc(2026, 10, 25, 0, 30)},
        {"milliseconds are kept", local(2026, 1, 10, 10).addMSecs(250), 1,
         local(2026, 1, 11, 10).addMSecs(250)},
        {"backwards", local(2026, 3, 30, 0), -2, local(2026, 3, 28, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cal.addDays(c.from, c.days), c.expected);
    }
}

// The literal definitions, one interval at a time, against which the
// single-pass forms are checked on mixed data.
double nightByDefinition(const QList<JorvTask>& tasks, const Calendar& cal, const DateInterval& interval,
                         const QDateTime& now) {
    double total = 0;
    // Walks from midnight to midnight, not from the interval's start. With an interval from 27
    // March 13:17 to 1 April 09:05, steps starting at 13:17 would end before reaching 1 April and
    // lose that morning's window.
    for (QDateTime day = cal.startOfDay(interval.start); day < interval.end; day = cal.addDays(day, 1)) {
        const QDate date = cal.date(day);
        const QDateTime from = std::max(cal.moment(date, QTime(1, 0)), interval.start);
        const QDateTime to = std::min(cal.moment(date, QTime(5, 0)), interval.end);
        // Skips days whose window lies outside the interval. If the interval starts at 13:17, the
        // first day gives from = 13:17 and to = 05:00, which is no interval at all.
        if (from < to)
            total += trackedSeconds(tasks, {from, to}, now);
    }
    return total;
}

QList<DayBar> barsByDefinition(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                               const Calendar& cal, const DateInterval& interval, const QDateTime& now) {
    QList<DayBar> out;
    // Steps start at the interval's own start, unlike in nightByDefinition, and the last one is
    // not cut at the interval's end. This matches what dayBars is expected to do.
    for (QDateTime day = interval.start; day < interval.end;) {
        const QDateTime next = cal.addDays(day, 1);
        // slices already sorts by time and settles ties within its interval, so appending its
        // results day by day gives the expected order of bars.
        for (const Slice& s : slices(tasks, categories, {day, next}, now))
            out.append({day, s.name, s.colorHex, s.seconds / 3600});
        day = next;
    }
    return out;
}

// Builds 60 tasks of up to six entries each, with starts spread over 20 days from the given
// moment. The seed fixes the sequence of draws, so a failing seed can be run again; adding,
// removing or reordering calls to pick changes the data that follows.
QList<JorvTask> mixedTasks(const QDateTime& from, unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    // Includes the unknown category and none at all, so both kinds of Uncategorised are mixed in.
    const std::optional<QUuid> categories[] = {kWork.id, kPersonal.id, kDeleted, std::nullopt};
    QList<JorvTask> tasks;
    for (int i = 0; i < 60; ++i) {
        JorvTask t = task(QString::number(i), categories[pick(0, 3)], {});
        const int count = pick(0, 6);
        for (int e = 0; e < count; ++e) {
            // Quarter hours, so that equal shares are common.
            const QDateTime start = from.addSecs(15 * 60 * qint64(pick(0, 20 * 24 * 4)));
            // Mostly short, sometimes a day and a half, now and then backwards.
            const int minutes = pick(0, 9) == 0 ? 15 * pick(-8, 36 * 4) : 15 * pick(1, 8);
            // Only the last entry of a task can be open, with a chance of one in ten. Because &&
            // stops early, the draw is made for the last entry alone.
            const bool open = e == count - 1 && pick(0, 9) == 0;
            // One in ten entries has a length between minus 2 hours and 36 hours, so empty,
            // backwards and midnight-crossing entries occur; the others last 15 minutes to 2
            // hours.
            t.entries.append(TimeEntry::make(
                start, open ? std::nullopt : std::optional<QDateTime>(start.addSecs(60 * minutes))));
        }
        tasks.append(t);
    }
    return tasks;
}

TEST(TrackedTimeStatistics, SinglePassFormsMatchTheDefinitions) {
    const Calendar cal = berlin();
    struct Case {
        const char* name;
        // The data begins about a week before the interval and continues past its end, so entries
        // also lie outside it on both sides.
        QDateTime dataFrom;
        DateInterval interval;
        // In the first two rows now lies inside the interval, so it can cut running entries, at
        // 03:17 in the autumn row even within a night window. In the last row it comes after the
        // interval.
        QDateTime now;
    } cases[] = {
        {"week with the 23-hour day",
         local(2026, 3, 20, 0),
         {local(2026, 3, 26, 0), local(2026, 4, 2, 0)},
         local(2026, 3, 31, 12)},
        {"week with the 25-hour day",
         local(2026, 10, 18, 0),
         {local(2026, 10, 22, 0), local(2026, 10, 29, 0)},
         local(2026, 10, 27, 3, 17)},
        {"ragged interval",
         local(2026, 3, 20, 0),
         {local(2026, 3, 27, 13, 17), local(2026, 4, 1, 9, 5)},
         local(2026, 4, 8, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each interval is tried with five different sets of tasks.
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const QList<JorvTask> tasks = mixedTasks(c.dataFrom, seed);
            EXPECT_DOUBLE_EQ(lateNightSeconds(tasks, cal, c.interval, c.now),
                             nightByDefinition(tasks, cal, c.interval, c.now));
            EXPECT_EQ(dayBars(tasks, kCategories, cal, c.interval, c.now),
                      barsByDefinition(tasks, kCategories, cal, c.interval, c.now));
            // The clipped sessions must add up to trackedSeconds over the same interval, so none
            // may be lost, listed twice or clipped differently. Generated times are whole seconds,
            // so secsTo drops no fraction.
            double sessionSeconds = 0;
            const QList<Session> found = sessions(tasks, kCategories, c.interval, c.now);
            for (qsizetype i = 0; i < found.size(); ++i) {
                sessionSeconds += found[i].start.secsTo(found[i].end);
                if (i > 0) {
                    // Equal starts are allowed, since quarter-hour times and clipping to the
                    // interval's start make them likely.
                    EXPECT_LE(found[i - 1].start, found[i].start);
                }
            }
            EXPECT_DOUBLE_EQ(sessionSeconds, trackedSeconds(tasks, c.interval, c.now));
        }
    }
}

} // namespace
