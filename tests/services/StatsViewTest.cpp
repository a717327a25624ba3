/*
 * Drives the statistics page as a user would and reads back the texts, rows and charts it shows. A
 * page test opens the London store at a fixed time, adds tasks, builds the page and then switches
 * ranges, moves the clock or changes the store. The store and the page share one test clock, so
 * time passes only when a test advances it, and the expected durations are exact. The later tests
 * need no store: they check the tile, the bar width, the timeline scale and the axis labels
 * directly. Several tests also render an image and check that it is not blank.
 */
#include "services/StatsView.h"

#include "StatsStore.h"
#include "model/Store.h"
#include "services/LateNightTile.h"
#include "services/StatsCharts.h"
#include "support/WidgetTesting.h"
#include "ui/Controls.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Range = stats::Range;

// The two categories belong to the fixture, so their ids stay the same when a test opens several
// stores in a loop.
struct StatsPage : LondonStore {
    TaskCategory work = TaskCategory::make(QStringLiteral("Work"), QStringLiteral("#74C0FC"));
    TaskCategory personal = TaskCategory::make(QStringLiteral("Personal"), QStringLiteral("#FF8787"));

    // Hides the open() of the base, which is not virtual, and adds the two categories to the new
    // store. Call it before add() and page(), which dereference the store.
    Store& open(const QDateTime& now) {
        LondonStore::open(now);
        store->setCategories({work, personal});
        return *store;
    }
    QUuid add(const QString& title, std::optional<QUuid> category,
              const QList<std::pair<QDateTime, std::optional<QDateTime>>>& spans) {
        // Appends to a copy of the task list and sets the whole list again, so tasks added earlier
        // stay. The id is returned for tests that need the task later.
        JorvTask t = JorvTask::make(title, store->today(), env.clock.now());
        t.categoryID = category;
        for (const auto& [start, end] : spans)
            t.entries.append(TimeEntry::make(start, end));
        QList<JorvTask> tasks = store->tasks();
        tasks.append(t);
        store->setTasks(tasks);
        return t.id;
    }

    // The fall-back Sunday at 11:30 with a week of time: 4 h today (one
    // entry from the evening before, one running), 11 h in the week, and two
    // "Uncategorised" parts (no category, and a category that is gone).
    void october() {
        // Today: 1 h 30 of the report, 45 min of reviews, 1 h 15 of gym and 30 min of the old
        // project make 4 h. The week adds the hour before midnight, 3 h of report, 2 h of reading
        // and 1 h of the old project: 11 h.
        open(local(2026, 10, 25, 11, 30));
        add("Write report", work.id,
            {{local(2026, 10, 24, 23), local(2026, 10, 25, 1, 30)}, // 01:30 the first time
             {local(2026, 10, 22, 9), local(2026, 10, 22, 12)}});
        add("Review PRs", work.id, {{local(2026, 10, 25, 9, 20), local(2026, 10, 25, 10, 5)}});
        add("Gym", personal.id, {{local(2026, 10, 25, 10, 15), std::nullopt}});
        add("Read", std::nullopt, {{local(2026, 10, 20, 20), local(2026, 10, 20, 22)}});
        // A new random id matches neither category in the store, which stands for a category that
        // is gone.
        add("Old project", QUuid::createUuid(),
            {{local(2026, 10, 20, 14), local(2026, 10, 20, 15)},
             {local(2026, 10, 25, 8), local(2026, 10, 25, 8, 30)}});
    }

    std::unique_ptr<StatsView> page() {
        // The page is built on the current store and clock. Tests that open a new store in a loop
        // keep the page local to the loop body, so it is destroyed before open() replaces the
        // store under it.
        auto view = std::make_unique<StatsView>(*store, env.clock);
        view->resize(674, 378);
        view->show();
        // Lets the pending show and layout events run before a test reads the page.
        QApplication::processEvents();
        return view;
    }

    // This helper and the next two turn rows into plain strings, in the order the page holds them,
    // so one comparison covers order, names and durations.
    static QStringList names(const StatsView& view) {
        QStringList list;
        for (const StatsCategoryRow* row : view.categoryRows())
            list << row->slice().name + " " + row->durationText();
        return list;
    }
    static QStringList tasks(const StatsView& view) {
        QStringList list;
        for (const StatsTaskRow* row : view.taskRows())
            list << row->title() + " " + row->durationText();
        return list;
    }
    static QStringList sessions(const StatsView& view) {
        QStringList list;
        for (const StatsSessionRow* row : view.sessionRows())
            list << row->session().title + " " + row->rangeText() + " " + row->durationText();
        return list;
    }

    // Call it last for a range, since it waits for the rolling figure to stop. The headline must
    // be at least as wide as its size hint, or its text would be cut.
    void expectRendered(StatsView& view, const QString& name) {
        // The figure at rest and the layout settled, as a user sees it.
        EXPECT_TRUE(widgettest::spinUntil([&] { return !view.headline()->isRolling(); }));
        QApplication::processEvents();
        EXPECT_GE(view.headline()->width(), view.headline()->sizeHint().width()) << name.toStdString();
        const QImage image = widgettest::render(view, "services", name);
        // The image is rendered at twice the size of the widget.
        EXPECT_EQ(image.size(), view.size() * 2);
        // A blank or almost blank page would stay under this number of lit pixels.
        EXPECT_GT(widgettest::litPixels(image), 2000) << name.toStdString();
    }
};

} // namespace

TEST_F(StatsPage, WithNothingTrackedEveryRangeShowsItsEmptyState) {
    open(local(2026, 10, 25, 11, 30));
    // Time outside every range counts for none of them.
    add("Long ago", work.id, {{local(2026, 8, 1, 9), local(2026, 8, 1, 12)}});
    const struct {
        Range range;
        const char* subtitle;
        const char* png;
    } cases[] = {{Range::today, "since midnight", "stats-empty-today"},
                 {Range::week, "0m per day on average", "stats-empty-week"},
                 {Range::month, "0m per day on average", "stats-empty-month"}};
    // One page goes through all the ranges, so each one has to show its empty state after a switch
    // too.
    auto view = page();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        view->setRange(c.range);
        EXPECT_EQ(view->chart(), StatsView::Chart::empty);
        EXPECT_TRUE(view->emptyChart()->isVisible());
        EXPECT_EQ(view->emptyChart()->text(), "Start a timer and your day will draw itself here.");
        EXPECT_FALSE(view->timeline()->isVisible());
        EXPECT_FALSE(view->barChart()->isVisible());
        EXPECT_EQ(view->headline()->totalText(), "0m");
        EXPECT_EQ(view->headline()->subtitleText(), c.subtitle);
        EXPECT_TRUE(view->noCategories()->isVisible());
        // The placeholder is a single em dash.
        EXPECT_EQ(view->noCategories()->text(), QString(QChar(0x2014)));
        EXPECT_TRUE(view->categoryRows().isEmpty());
        EXPECT_TRUE(view->taskRows().isEmpty());
        EXPECT_EQ(view->tile()->valueText(), "0h");
        // With nothing tracked there is no share at all, rather than 0%.
        EXPECT_EQ(view->tile()->shareText(), std::nullopt);
        expectRendered(*view, c.png);
    }
}

TEST_F(StatsPage, TodayClipsAtMidnightAndCountsTheRunningTimer) {
    october();
    auto view = page();
    EXPECT_EQ(view->range(), Range::today);
    EXPECT_TRUE(view->chips()[0]->selected());
    EXPECT_EQ(view->headline()->totalText(), "4h");
    EXPECT_EQ(view->headline()->subtitleText(), "since midnight");
    EXPECT_EQ(view->chart(), StatsView::Chart::timeline);
    EXPECT_TRUE(view->timeline()->isVisible());
    EXPECT_FALSE(view->noCategories()->isVisible());
    // Work is 1 h 30 of report plus 45 min of reviews. The last row is the old project alone, as
    // the reading was on Tuesday.
    EXPECT_EQ(names(*view), (QStringList{"Work 2h 15m", "Personal 1h 15m", "Uncategorised 30m"}));
    EXPECT_EQ(tasks(*view),
              (QStringList{"Write report 1h 30m", "Gym 1h 15m", "Review PRs 45m", "Old project 30m"}));
    // Latest first; the entry from last night starts at midnight.
    EXPECT_EQ(sessions(*view),
              (QStringList{"Gym 10:15–11:30 1h 15m", "Review PRs 09:20–10:05 45m",
                           "Old project 08:00–08:30 30m", "Write report 00:00–01:30 1h 30m"}));
    // The scale starts at midnight (hour 0 minus 1 held at 0) and ends an
    // hour after now.
    EXPECT_EQ(view->timeline()->domain().start, utc(2026, 10, 24, 23));
    EXPECT_EQ(view->timeline()->domain().end, utc(2026, 10, 25, 12, 30));
    // Every second hour up to 12, the last even hour before 12:30. On this day 00 and 02 are three
    // real hours apart.
    EXPECT_EQ(view->timeline()->labels(), (QList<QString>{"00", "02", "04", "06", "08", "10", "12"}));
    // From 01:00 (the first one) to 01:30 of the report's entry.
    EXPECT_EQ(view->tile()->valueText(), "30m");
    // 30 min of 4 h is 12.5 %, rounded up.
    EXPECT_EQ(view->tile()->shareText(), "13%");
    expectRendered(*view, "stats-today");
}

TEST_F(StatsPage, LongerRangesAverageOverAllTheirDaysAndStackTheDayBars) {
    october();
    auto view = page();
    // Goes through the chip rather than setRange(), so the click itself is tested.
    widgettest::click(*view->chips()[1]);
    EXPECT_EQ(view->range(), Range::week);
    EXPECT_FALSE(view->chips()[0]->selected());
    EXPECT_TRUE(view->chips()[1]->selected());
    EXPECT_EQ(view->headline()->totalText(), "11h");
    // 660 min over 7 days is 94.3 min, shown without the fraction.
    EXPECT_EQ(view->headline()->subtitleText(), "1h 34m per day on average");
    EXPECT_EQ(view->chart(), StatsView::Chart::bars);
    EXPECT_FALSE(view->timeline()->isVisible());
    EXPECT_TRUE(view->barChart()->isVisible());
    // Time without a category and time on a category that is gone are two rows.
    EXPECT_EQ(names(*view),
              (QStringList{"Work 6h 15m", "Uncategorised 2h", "Uncategorised 1h 30m", "Personal 1h 15m"}));
    // Equal names, so the ids are what tells the two rows apart.
    EXPECT_NE(view->categoryRows()[1]->slice().id, view->categoryRows()[2]->slice().id);
    EXPECT_EQ(view->categoryRows()[1]->color(), Theme::systemGray);
    // Four rows at most: the 45 min of reviews come fifth and drop out, though they still count in
    // the Work row.
    EXPECT_EQ(tasks(*view),
              (QStringList{"Write report 5h 30m", "Read 2h", "Old project 1h 30m", "Gym 1h 15m"}));
    // Either is fine: no session rows, or rows that are hidden.
    EXPECT_TRUE(view->sessionRows().isEmpty() || !view->sessionRows().first()->isVisible());
    EXPECT_EQ(view->tile()->valueText(), "30m");
    // 30 min of 11 h is 4.5 %, rounded to 5.
    EXPECT_EQ(view->tile()->shareText(), "5%");

    const DayBarChart& bars = *view->barChart();
    // An assertion that stops the test, because first(), last() and the index below need the
    // slots.
    ASSERT_EQ(bars.slots().size(), 7);
    // Midnight of Monday 19 October, which is still in summer time.
    EXPECT_EQ(bars.slots().first().start, utc(2026, 10, 18, 23));
    EXPECT_EQ(bars.slots().last().end, utc(2026, 10, 26, 0)); // the 25-hour Sunday is one slot
    QStringList labels;
    for (const statsChart::DayMark& m : bars.marks())
        labels << m.label;
    EXPECT_EQ(labels, (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // Today is the tallest bar with 4 h, so the axis ends exactly there.
    EXPECT_EQ(bars.axisLabels(), (QList<QString>{"0h", "1h", "2h", "3h", "4h"}));
    // Tuesday's two gray parts stack, one on the other.
    const QList<trackedTime::DayBar>& records = view->figures().dayBars;
    // Collects indices rather than records, since segmentRect() takes the position in dayBars.
    // Slot 1 is Tuesday 20 October, with 2 h of reading and 1 h of the old project.
    QList<qsizetype> tuesday;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records[i].day == bars.slots()[1].start)
            tuesday.append(i);
    ASSERT_EQ(tuesday.size(), 2);
    const QRectF lower = bars.segmentRect(tuesday[0]);
    const QRectF upper = bars.segmentRect(tuesday[1]);
    EXPECT_FALSE(lower.isEmpty());
    EXPECT_FALSE(upper.isEmpty());
    // Widget coordinates grow downwards, so the bottom of the upper part meets the top of the
    // lower one.
    EXPECT_NEAR(upper.bottom(), lower.top(), 0.01);
    // The 2 h part comes first and lies below, twice as high as the 1 h part.
    EXPECT_NEAR(lower.height(), 2 * upper.height(), 0.01);
    expectRendered(*view, "stats-week");

    widgettest::click(*view->chips()[2]);
    EXPECT_EQ(view->range(), Range::month);
    EXPECT_TRUE(view->chips()[2]->selected());
    EXPECT_EQ(view->headline()->totalText(), "11h");
    // 660 min over 30 days.
    EXPECT_EQ(view->headline()->subtitleText(), "22m per day on average");
    ASSERT_EQ(view->barChart()->slots().size(), 30);
    QList<int> marked;
    for (const statsChart::DayMark& m : view->barChart()->marks())
        marked << m.slot;
    // A label on every fifth day; one for each of the 30 would be too many to expect here.
    EXPECT_EQ(marked, (QList<int>{0, 5, 10, 15, 20, 25}));
    EXPECT_EQ(view->barChart()->marks().first().label, "26"); // 26 September
    expectRendered(*view, "stats-month");

    widgettest::click(*view->chips()[0]);
    EXPECT_EQ(view->chart(), StatsView::Chart::timeline);
    // Going back to today brings back the first figure, so nothing of the longer ranges stays
    // behind.
    EXPECT_EQ(view->headline()->totalText(), "4h");
}

// The average divides by every day of the range, however few had time.
TEST_F(StatsPage, TheHeadlineDividesTheTotalByTheRangesDays) {
    const struct {
        double seconds; // tracked this morning
        Range range;
        const char* total;
        const char* subtitle;
    } cases[] = {
        {45, Range::today, "<1m", "since midnight"},
        {45, Range::month, "<1m", "<1m per day on average"},
        {14 * 3600, Range::week, "14h", "2h per day on average"},
        {14 * 3600, Range::month, "14h", "28m per day on average"},
    };
    // 45 s over 30 days is 1.5 s a day and still reads "<1m", as "0m" is kept for no time at all.
    // 14 h gives 2 h a day over 7 days and 28 min over 30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtitle);
        // Late enough that the longest entry, 09:00 to 23:00, is already over.
        open(local(2026, 6, 10, 23, 59));
        const QDateTime start = local(2026, 6, 10, 9);
        add("Deep work", work.id, {{start, start.addMSecs(qint64(c.seconds * 1000))}});
        auto view = page();
        view->setRange(c.range);
        EXPECT_EQ(view->headline()->totalText(), c.total);
        EXPECT_EQ(view->headline()->subtitleText(), c.subtitle);
        EXPECT_NE(view->chart(), StatsView::Chart::empty);
    }
}

// The big figure rolls to a new range's value; a figure that moves with the
// clock does not.
TEST_F(StatsPage, OnlyARangeChangeRollsTheBigFigure) {
    october();
    auto view = page();
    // The gym timer is running, so half an hour on the clock adds half an hour to the total.
    env.clock.advance(30 * 60);
    view->refresh();
    EXPECT_EQ(view->headline()->totalText(), "4h 30m");
    EXPECT_FALSE(view->headline()->isRolling());
    view->setRange(Range::week);
    EXPECT_TRUE(view->headline()->isRolling());
    // Waits for the roll to end before the final text is read.
    EXPECT_TRUE(widgettest::spinUntil([&] { return !view->headline()->isRolling(); }));
    EXPECT_EQ(view->headline()->totalText(), "11h 30m");
}

TEST_F(StatsPage, ReadsTheStoreOnlyWhileShownAndTicksOnlyWithATimerRunning) {
    october();
    auto view = page();
    EXPECT_TRUE(view->isTicking());
    EXPECT_EQ(view->headline()->totalText(), "4h");

    // The live timer reads the running timer's time again.
    env.clock.advance(5 * 60);
    // Fires the active timers by hand instead of waiting for them. The direct connection runs
    // their slots before the call returns, so the new figure can be read at once.
    for (QTimer* t : view->findChildren<QTimer*>())
        if (t->isActive())
            QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
    EXPECT_EQ(view->headline()->totalText(), "4h 5m");

    view->hide();
    EXPECT_FALSE(view->isTicking());
    // Changes the store while the page is hidden; the old figure has to stay.
    add("Late entry", work.id, {{local(2026, 10, 25, 6), local(2026, 10, 25, 7)}});
    EXPECT_EQ(view->headline()->totalText(), "4h 5m"); // hidden: nothing read
    env.clock.advance(10 * 60);
    view->show();
    QApplication::processEvents();
    // Showing the page reads everything again: 4 h 5 min, the late hour and 10 more minutes of
    // gym.
    EXPECT_EQ(view->headline()->totalText(), "5h 15m");
    EXPECT_TRUE(view->isTicking());

    // Stopping the timer stops the ticking; a change still reads again.
    const QUuid gym = store->runningTask()->id;
    store->toggleTimer(gym);
    EXPECT_FALSE(view->isTicking());
    store->updateTask(gym, [&](JorvTask& t) { t.title = QStringLiteral("Swim"); });
    // The stopped entry ran from 10:15 to 11:45. The new title proves that the page read the store
    // again without ticking.
    EXPECT_TRUE(tasks(*view).contains("Swim 1h 30m")) << tasks(*view).join(", ").toStdString();

    // A new day moves the range.
    env.clock.set(local(2026, 10, 26, 9));
    // The test sends the signal itself, right after setting the clock. No entry reaches 26 October
    // and the timer is stopped, so today is empty.
    Q_EMIT store->dayChanged();
    EXPECT_EQ(view->headline()->totalText(), "0m");
    EXPECT_EQ(view->chart(), StatsView::Chart::empty);
}

// The late-night tile counts 01:00 to 05:00 of the day on the page: three
// hours on the spring-forward day, five on the fall-back day.
TEST_F(StatsPage, TheTileCountsTheNightWindowOfEachDay) {
    const struct {
        QDate day;
        const char* value;
        const char* share;
    } cases[] = {
        {QDate(2026, 6, 10), "4h", "67%"},
        {QDate(2026, 3, 29), "3h", "60%"},
        {QDate(2026, 10, 25), "5h", "71%"},
    };
    // The shares divide by the real length of midnight to 06:00: 4 of 6 h, 3 of 5 h and 5 of 7 h.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        open(cal().moment(c.day, QTime(12, 0)));
        add("Night shift", std::nullopt, {{cal().startOfDay(c.day), cal().moment(c.day, QTime(6, 0))}});
        auto view = page();
        EXPECT_EQ(view->tile()->valueText(), c.value);
        EXPECT_EQ(view->tile()->shareText(), c.share);
    }
}

TEST(LateNightTile, ShowsTheNightTimeAndItsShareOfTheTotal) {
    const struct {
        double seconds;
        double total;
        const char* value;
        std::optional<QString> share;
    } cases[] = {
        {2.5 * 3600, 10 * 3600, "2h 30m", "25%"},
        {1, 1000 * 3600, "<1m", "0%"},
        {0, 10 * 3600, "0h", std::nullopt},
        {0, 0, "0h", std::nullopt},
        {3600, 3600, "1h", "100%"},
    };
    // Time under a minute reads "<1m" with a share of 0%, while no night time reads "0h" without a
    // share.
    for (const auto& c : cases) {
        LateNightTile tile(c.seconds, c.total);
        EXPECT_EQ(tile.valueText(), c.value) << c.seconds;
        EXPECT_EQ(tile.shareText(), c.share) << c.seconds;
    }
    LateNightTile tile(0, 0);
    // The narrowest value, "0h", gives the width to compare with.
    EXPECT_EQ(tile.toolTip(), "Time tracked between 1am and 5am");
    // The value's width follows its text.
    const int narrow = tile.sizeHint().width();
    tile.setFigures(2.5 * 3600, 10 * 3600);
    EXPECT_GT(tile.sizeHint().width(), narrow);
    // The tile must not need more height than the headline has.
    EXPECT_LE(tile.sizeHint().height(), StatsView::headlineHeight);
    tile.resize(tile.sizeHint());
    widgettest::render(tile, "services", "stats-tile");
}

TEST(StatsCategoryRow, BarIsTheShareOfTheTotalWithAStub) {
    const struct {
        double seconds;
        double total;
        double width;
    } cases[] = {
        {1, 10 * 3600, 4}, // a second among ten hours
        {3600, 3600, 230}, // all of it
        {1800, 3600, 115}, // half
        {0.5, 0.5, 115},   // a total of 1 s or less is not divided
        {0.25, 0.5, 57.5}, //
        {3 * 3600, 4 * 3600, 172.5},
    };
    // The cases fit width × seconds ÷ total, with the total taken as at least 1 and the bar as at
    // least 4 wide. So 0.5 s of 0.5 s gives 230 × 0.5 = 115, not the full 230, and a tiny share is
    // still visible.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StatsCategoryRow::barWidth(230, c.seconds, c.total), c.width)
            << c.seconds << " of " << c.total;
}

TEST(StatsTimeline, ScaleRunsFromTheHourBeforeTheFirstSessionToAnHourAfterNow) {
    // Has to come before Calendar::current(), which would otherwise give the calendar in force
    // outside this test.
    ScopedCalendar london{"Europe/London", QStringLiteral("en_GB")};
    const Calendar cal = Calendar::current();
    const auto at = [&](QDate d, int h, int m = 0) { return cal.moment(d, QTime(h, m)); };
    const QDate june(2026, 6, 10);
    const QDate spring(2026, 3, 29);
    const auto session = [](QDateTime s, QDateTime e) {
        return trackedTime::Session{QUuid::createUuid(), QStringLiteral("x"), s, e, QString()};
    };
    struct Case {
        const char* name;
        QList<trackedTime::Session> sessions;
        QDateTime now;
        QDateTime lower;
        QDateTime upper;
    };
    // The lower end is the hour of the first session minus one, so 09:20 gives 08:00; without
    // sessions the hour of now is used. The upper end is an hour after now, held at the end of the
    // day: 23:40 gives midnight, not 00:40. In the fall-back case the session starts at the second
    // 01:30, and the hour before is 00:00 BST, or 23:00 UTC.
    const Case cases[] = {
        {"one morning session",
         {session(at(june, 9, 20), at(june, 10, 5))},
         at(june, 11, 30),
         at(june, 8),
         at(june, 12, 30)},
        {"running late",
         {session(at(june, 23, 10), at(june, 23, 40))},
         at(june, 23, 40),
         at(june, 22),
         cal.startOfDay(june.addDays(1))},
        {"from midnight",
         {session(cal.startOfDay(june), at(june, 1))},
         at(june, 9),
         cal.startOfDay(june),
         at(june, 10)},
        {"nothing yet", {}, at(june, 15, 45), at(june, 14), at(june, 16, 45)},
        // 01:00 does not exist: the next existing time, 02:00 BST.
        {"spring forward",
         {session(at(spring, 2, 10), at(spring, 3))},
         at(spring, 4),
         utc(2026, 3, 29, 1),
         utc(2026, 3, 29, 4)},
        {"fall back",
         {session(utc(2026, 10, 25, 1, 30), utc(2026, 10, 25, 2))},
         utc(2026, 10, 25, 3),
         utc(2026, 10, 24, 23),
         utc(2026, 10, 25, 4)},
        {"after the last session",
         {session(at(june, 8), at(june, 9))},
         at(june, 14, 10),
         at(june, 7),
         at(june, 15, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate day = cal.date(c.now);
        // Both ends come from the calendar; adding 24 hours would miss midnight on the two
        // clock-change days.
        const DateInterval today{cal.startOfDay(day), cal.startOfDay(day.addDays(1))};
        const DateInterval domain = statsChart::timelineDomain(c.sessions, c.now, today, cal);
        EXPECT_EQ(domain.start, c.lower);
        EXPECT_EQ(domain.end, c.upper);
    }

    // Every even hour that exists; on the spring-forward day 00:00 and 02:00
    // are both there, an hour apart.
    const QList<QDateTime> marks = statsChart::timelineMarks({cal.startOfDay(spring), at(spring, 5)}, cal);
    // These are 00:00, 02:00 and 04:00 local time. The end, 05:00, is odd and gets no mark.
    EXPECT_EQ(marks, (QList<QDateTime>{utc(2026, 3, 29, 0), utc(2026, 3, 29, 1), utc(2026, 3, 29, 3)}));
}

TEST(StatsTimeline, HourLabelsFollowTheLocalesHourCycle) {
    const QTimeZone zone("Europe/London");
    const struct {
        const char* locale;
        int hour;
        const char* label;
    } cases[] = {
        {"en_US", 8, "8 AM"}, {"en_US", 0, "12 AM"}, {"en_US", 12, "12 PM"}, {"en_US", 14, "2 PM"},
        {"en_GB", 8, "08"},   {"en_GB", 14, "14"},   {"de_DE", 8, "08"},
    };
    for (const auto& c : cases) {
        // The calendar gets its zone and locale directly, so the labels do not depend on the
        // settings of the machine.
        const Calendar cal(zone, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(statsChart::hourLabel(cal.moment(QDate(2026, 6, 10), QTime(c.hour, 0)), cal), c.label)
            << c.locale << " " << c.hour;
    }
}

TEST(StatsDayBars, HourAxisReadsWholeHours) {
    const struct {
        double value;
        const char* label;
    } labels[] = {{0, "0h"}, {0.5, "0h"}, {0.99, "0h"}, {2, "2h"}, {2.5, "2h"}, {15, "15h"}};
    // Part hours are cut off, not rounded: 0.99 reads "0h" and 2.5 reads "2h".
    for (const auto& c : labels)
        EXPECT_EQ(statsChart::hourAxisLabel(c.value), c.label) << c.value;
    // Not a number gives an empty label instead of a made-up hour.
    EXPECT_EQ(statsChart::hourAxisLabel(std::nan("")), QString());

    // Round values from 0 up to or past the tallest bar.
    for (const double tallest : {0.0, 0.4, 0.5, 1.0, 3.0, 5.5, 14.0, 23.0, 80.0}) {
        // Even with no time at all the axis needs two values, or it would have no height; seven is
        // the most it may have, also for 80 hours.
        const QList<double> values = statsChart::hourAxisValues(tallest);
        ASSERT_GE(values.size(), 2) << tallest;
        EXPECT_EQ(values.first(), 0) << tallest;
        EXPECT_GE(values.last(), tallest) << tallest;
        EXPECT_LE(values.size(), 7) << tallest;
    }
    // Below an hour every label reads 0h.
    for (const double v : statsChart::hourAxisValues(0.5))
        EXPECT_EQ(statsChart::hourAxisLabel(v), "0h");
}
