/*
 * Exercises the Usage page as a whole: use goes in through the tracker, tracked time and locks
 * through the store, and the checks read what the page, its chart, its rows and its battery card
 * then show. Data fed before makePage tests the first build, while data fed afterwards tests that
 * an open page keeps up. Time moves only when a test moves it, so jumpTo has to come before the
 * use or page that should fall on that day. A changed battery reading needs a readBattery call
 * before the card is checked. The chart's scale and labels and the battery glyph are tested
 * without a page.
 */
#include "UsagePageHarness.h"
#include "services/UsageChart.h"
#include "services/UsageViewParts.h"
#include "ui/Theme.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

using widgettest::click;
using widgettest::enter;
using widgettest::leave;

// Adds the page-reading helpers to the harness. Each test gets a new fixture object, so its store,
// tracker, clock and battery start afresh and no test depends on another's use.
struct UsagePage : ::testing::Test, UsagePageHarness {
    // Keeps the page's own row order, so comparing the result with a list checks the sorting as
    // well as which applications are there.
    QStringList rowIds(const UsageView& page) const {
        QStringList ids;
        for (const AppRow* row : page.rows())
            ids << row->id();
        return ids;
    }
    // Jumps each running animation under the chart to its end, so colours can be compared without
    // waiting in real time. Animations that aren't running are left alone, which means it has to
    // be called after the click that starts the highlight.
    static void finishHighlight(UsageView& page) {
        for (QVariantAnimation* a : page.chart()->findChildren<QVariantAnimation*>())
            if (a->state() == QAbstractAnimation::Running)
                a->setCurrentTime(a->duration());
    }
    // The centre of day `index`'s column of the chart.
    static QPointF dayCentre(const UsageChart& chart, int index) {
        // The plot is split into equal columns, one per day: with seven days, index 3 gives 3.5
        // sevenths of the width, the middle of the plot. The chart must already hold its days, or
        // the column width has no meaning.
        const QRectF plot = chart.plotArea();
        const double column = plot.width() / double(chart.days().size());
        return {plot.left() + column * (index + 0.5), plot.center().y()};
    }
};

TEST_F(UsagePage, ShowsTheDaysApplicationsMostUsedFirstWithTheirTotals) {
    // The three uses add up to 315 s, or 5 min 15 s, and the page drops the odd seconds to read
    // "5m". Bars are measured against the longest use of 180 s, so xterm's 90 s gives 0.5 and the
    // editor's 45 s gives 0.25. The feeding order differs from the expected order, so the rows
    // must really be sorted.
    use("firefox", 180);
    use("gnome-text-editor", 45);
    use("xterm", 90); // no desktop entry: named by its window class
    auto page = makePage();

    EXPECT_EQ(page->dayCaption()->shownText(), "TODAY");
    EXPECT_EQ(page->dateText(), "Monday, 2 Mar");
    EXPECT_EQ(page->screenTimeBlock()->value(), "5m");
    EXPECT_EQ(page->mostUsedBlock()->value(), "Firefox");
    EXPECT_TRUE(page->mostUsedBlock()->hasIcon());
    EXPECT_EQ(page->mostUsedBlock()->subLine(), "3m");
    EXPECT_EQ(page->appsBlock()->value(), "3");
    EXPECT_EQ(page->appsBlock()->subLine(), "used");
    EXPECT_EQ(page->screenLegend()->valueText(), "5m");
    EXPECT_FALSE(page->showsEmptyList());

    EXPECT_EQ(rowIds(*page), QStringList({"org.mozilla.firefox", "xterm", "org.gnome.TextEditor"}));
    const QList<AppRow*> rows = page->rows();
    EXPECT_EQ(rows[0]->name(), "Firefox");
    EXPECT_EQ(rows[1]->name(), "xterm");
    EXPECT_EQ(rows[2]->durationText(), "<1m");
    EXPECT_DOUBLE_EQ(rows[0]->fraction(), 1.0);
    EXPECT_DOUBLE_EQ(rows[1]->fraction(), 0.5);
    EXPECT_DOUBLE_EQ(rows[2]->fraction(), 0.25);
    EXPECT_DOUBLE_EQ(rows[0]->barRect().width(), rows[0]->width());
    EXPECT_DOUBLE_EQ(rows[1]->barRect().width(), rows[1]->width() * 0.5);
    EXPECT_EQ(rows[0]->height(), AppRow::rowHeight);
}

TEST_F(UsagePage, FollowsTheTrackerAndKeepsEachApplicationsRow) {
    use("firefox", 60);
    use("gnome-text-editor", 30);
    auto page = makePage();
    // Held across the updates below to prove that the row object survives the re-sort. A rebuilt
    // row would also lose the hover state set on the next line.
    AppRow* editor = page->rows()[1];
    enter(*editor);

    // The editor rises from 30 s to 90 s and overtakes Firefox at 60 s. With 15 s of Terminal the
    // day comes to 165 s, shown as "2m", and the editor's 90 s reads "1m", since both are rounded
    // down.
    use("gnome-text-editor", 60);
    use("gnome-terminal", 15);

    EXPECT_EQ(rowIds(*page),
              QStringList({"org.gnome.TextEditor", "org.mozilla.firefox", "org.gnome.Terminal"}));
    EXPECT_EQ(page->rows()[0], editor) << "the row moved rather than being built anew";
    EXPECT_TRUE(editor->hovered());
    EXPECT_EQ(editor->durationText(), "1m");
    EXPECT_EQ(page->screenTimeBlock()->value(), "2m");
    EXPECT_EQ(page->mostUsedBlock()->value(), "Text Editor");
    EXPECT_EQ(page->appsBlock()->value(), "3");
    // The layout shows the rows in the list's order.
    const int y0 = page->rows()[0]->y(), y1 = page->rows()[1]->y(), y2 = page->rows()[2]->y();
    EXPECT_LT(y0, y1);
    EXPECT_LT(y1, y2);
}

TEST_F(UsagePage, BarsAreMeasuredAgainstAtLeastOneSecond) {
    workspace.front = RunningApp{4242, "firefox"};
    // A single 0.05 s step is the day's whole use. Measured against itself it would fill the bar,
    // but the one-second minimum makes the fraction 0.05 / 1. The bar is still drawn at least as
    // wide as the row is high.
    clock.advance(0.05);
    tracker->tick(0);
    auto page = makePage();
    ASSERT_EQ(page->rows().size(), 1);
    const AppRow* row = page->rows().first();
    EXPECT_DOUBLE_EQ(row->fraction(), 0.05);
    EXPECT_DOUBLE_EQ(row->barRect().width(), AppRow::rowHeight) << "never shorter than the row is high";
    EXPECT_EQ(page->screenTimeBlock()->value(), "<1m");
}

TEST_F(UsagePage, ADayWithoutDataShowsZeroAndTheEmptyText) {
    // Nothing has been fed to the tracker, so this is the page's state with no use at all. The
    // list is hidden in favour of the text, while the blocks stay and show placeholders or zeros.
    auto page = makePage();
    EXPECT_EQ(page->screenTimeBlock()->value(), "0m");
    EXPECT_EQ(page->mostUsedBlock()->value(), "—");
    EXPECT_FALSE(page->mostUsedBlock()->hasIcon());
    EXPECT_EQ(page->mostUsedBlock()->subLine(), std::nullopt);
    EXPECT_EQ(page->appsBlock()->value(), "0");
    EXPECT_EQ(page->appsBlock()->subLine(), "used");
    EXPECT_TRUE(page->showsEmptyList());
    EXPECT_TRUE(page->appList()->isHidden());
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_EQ(page->emptyText(),
              "Nothing yet. tallyo counts the app in front while you're using your computer.");
}

TEST_F(UsagePage, ListsEveryApplicationOfABusyDay) {
    // app00 gets 600 s and each later one 15 s less, down to 15 s for app39. No two totals are
    // equal, so the order is fixed. Together they take 12,300 s, which carries the clock from
    // 10:00 to 13:25 and so stays within one day.
    for (int i = 0; i < 40; ++i)
        use(QStringLiteral("app%1").arg(i, 2, 10, QLatin1Char('0')), 15.0 * (40 - i));
    auto page = makePage();
    ASSERT_EQ(page->rows().size(), 40);
    EXPECT_EQ(page->rows().first()->id(), "app00");
    EXPECT_EQ(page->rows().last()->id(), "app39");
    // All of them can be scrolled to.
    QScrollArea* list = page->appList();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const AppRow* last = page->rows().last();
    // The viewport's top-left corner is mapped into the scrolled widget, giving the visible part
    // in the same coordinates as the row's geometry. At the maximum scroll value the last row must
    // lie wholly inside it.
    const QRect shown(list->widget()->mapFrom(list->viewport(), QPoint(0, 0)), list->viewport()->size());
    EXPECT_TRUE(shown.contains(last->geometry())) << "the last row is within reach of the scroll";
}

TEST_F(UsagePage, KeepsTheDayPastMidnight) {
    jumpTo(at(2026, 3, 2, 23, 59, 40));
    // The clock now stands at 23:59:55, still on Monday, so the page opens with that day selected
    // as today.
    use("firefox", 15);
    auto page = makePage();
    EXPECT_EQ(page->dayCaption()->shownText(), "TODAY");

    use("gnome-terminal", 15); // ends at 00:00:10, all of it on Tuesday
    EXPECT_EQ(tracker->total(clock.now()), 15);

    // The selection is a fixed date, not "whatever today is". When the clock passes midnight the
    // page stays on Monday, and only the caption changes, from "TODAY" to the weekday's name.
    EXPECT_EQ(page->selected(), dayStart(2026, 3, 2));
    EXPECT_EQ(page->dayCaption()->shownText(), "MONDAY");
    EXPECT_EQ(rowIds(*page), QStringList({"org.mozilla.firefox"}));
    // The chart moved on by a day; Monday is now the one before last.
    const UsageChart* chart = page->chart();
    ASSERT_EQ(chart->days().size(), 7);
    EXPECT_EQ(chart->days().last().date, QDate(2026, 3, 3));
    EXPECT_EQ(chart->screenColor(5), Theme::screenTimePurple);
    EXPECT_NEAR(chart->screenColor(6).alphaF(), 0.35, 0.005);

    // Tapping today's pair brings "Today" back.
    click(*page->chart(), dayCentre(*chart, 6));
    // The click only starts the change of colour, so the animation has to be brought to its end
    // before the full purple can be expected.
    finishHighlight(*page);
    EXPECT_EQ(chart->screenColor(6), Theme::screenTimePurple);
    EXPECT_EQ(page->dayCaption()->shownText(), "TODAY");
    EXPECT_EQ(rowIds(*page), QStringList({"org.gnome.Terminal"}));
}

TEST_F(UsagePage, TappingADayOfTheChartShowsThatDay) {
    // Friday 27 February: 30 minutes in Files.
    jumpTo(at(2026, 2, 27, 14));
    use("org.gnome.Nautilus", 1800);
    // The idle tick inside jumpTo moves the tracker's starting point to Monday morning, so the
    // days between the two uses aren't counted as screen time.
    jumpTo(at(2026, 3, 2, 10));
    use("firefox", 600);
    track(at(2026, 2, 27, 9), 3600);
    auto page = makePage();
    const UsageChart* chart = page->chart();
    // The chart's seven days end with today, 2 March, so index 0 is 24 February and index 3 is
    // Friday the 27th. The 1,800 s in Files become 0.5 hours and the 3,600 s entry becomes 1.0.
    EXPECT_EQ(chart->weekdayLabel(3), "F");
    EXPECT_DOUBLE_EQ(chart->days()[3].screenHours, 0.5);
    EXPECT_DOUBLE_EQ(chart->days()[3].trackedHours, 1.0);

    click(*page->chart(), dayCentre(*chart, 3));
    EXPECT_LT(chart->screenColor(3).alphaF(), 1.0f) << "the highlight eases over";
    finishHighlight(*page);

    EXPECT_EQ(page->selected(), dayStart(2026, 2, 27));
    EXPECT_EQ(page->dayCaption()->shownText(), "FRIDAY");
    EXPECT_EQ(page->dateText(), "Friday, 27 Feb");
    EXPECT_EQ(page->screenTimeBlock()->value(), "30m");
    EXPECT_EQ(page->mostUsedBlock()->value(), "Files");
    EXPECT_EQ(page->screenLegend()->valueText(), "30m");
    EXPECT_EQ(page->trackedLegend()->valueText(), "1h");
    EXPECT_EQ(rowIds(*page), QStringList({"org.gnome.Nautilus"}));
    // Exactly one day may be at full strength once the highlight has settled, and both of its bars
    // change together. Checking all seven also catches a day that stayed lit from the earlier
    // selection.
    for (int i = 0; i < 7; ++i) {
        const bool full = i == 3;
        EXPECT_EQ(chart->screenColor(i).alphaF() == 1.0f, full) << i;
        EXPECT_EQ(chart->trackedColor(i).alphaF() == 1.0f, full) << i;
    }
    // Each day's screen-time bar stands left of its tracked bar.
    EXPECT_LT(chart->screenBar(3).right(), chart->trackedBar(3).left());
    // Both kinds of bar share one scale, so 1 hour tracked stands twice as high as 0.5 hours of
    // screen time.
    EXPECT_DOUBLE_EQ(chart->trackedBar(3).height(), 2 * chart->screenBar(3).height());
}

// Under a minute of use reads as a sliver of the hour, not a full bar.
TEST(UsageChartScale, TheScaleReachesAtLeastAnHour) {
    struct Case {
        double hours;
        double scale;
    } cases[] = {{0, 1}, {30.0 / 3600, 1}, {0.5, 1}, {1, 1}, {2.5, 3}};
    // The scale is the longest day rounded up to whole hours, but at least 1. So 30 s fills 1/120
    // of the plot's height, and 2.5 hours on a scale of 3 fills five sixths of it.
    for (const Case& c : cases) {
        UsageChart chart;
        chart.resize(300, 120);
        // Seven days with only the last one filled, so index 6 alone sets the scale.
        QList<UsageChart::Day> days(7);
        days[6].screenHours = c.hours;
        chart.setDays(days, QDate(2026, 3, 2), QLocale(QLocale::English));
        EXPECT_DOUBLE_EQ(chart.scaleHours(), c.scale) << c.hours;
        EXPECT_NEAR(chart.screenBar(6).height(), chart.plotArea().height() * c.hours / c.scale, 1e-6)
            << c.hours;
    }
}

TEST_F(UsagePage, ATapOutsideTheDaysChangesNothing) {
    auto page = makePage();
    UsageChart* chart = page->chart();
    const QDateTime before = page->selected();
    // The two points lie 4 pixels beyond the left and right edges. A column worked out from such a
    // position must not be pulled in to the first or last day.
    click(*chart, QPointF(-4, chart->height() / 2.0));
    click(*chart, QPointF(chart->width() + 4, chart->height() / 2.0));
    EXPECT_EQ(page->selected(), before);
    // A press on one day released over another is no tap.
    widgettest::mouse(*chart, QEvent::MouseButtonPress, dayCentre(*chart, 1));
    widgettest::mouse(*chart, QEvent::MouseButtonRelease, dayCentre(*chart, 2));
    EXPECT_EQ(page->selected(), before);
}

TEST_F(UsagePage, ADayOutsideTheWeekLeavesEveryBarFaint) {
    auto page = makePage();
    jumpTo(at(2026, 3, 10, 10)); // the page stayed open for eight days
    // The chart now covers 4 to 10 March while the page still has 2 March selected. No column
    // matches the selection, so none may be highlighted, not even today's.
    use("firefox", 15);
    const UsageChart* chart = page->chart();
    EXPECT_EQ(page->dayCaption()->shownText(), "MONDAY");
    for (int i = 0; i < 7; ++i)
        EXPECT_LT(chart->screenColor(i).alphaF(), 1.0f) << i;
}

TEST_F(UsagePage, TrackedTimeCountsTheSelectedDayOnly) {
    // The entry runs from 23:30 on Sunday to 00:30 on Monday, and only the 1,800 s after midnight
    // count here. With the 1,500 s entry that makes 3,300 s, or 55 minutes, and the later 600 s
    // bring it to 1h 5m.
    track(at(2026, 3, 1, 23, 30), 3600); // half of it on Monday
    track(at(2026, 3, 2, 8), 1500);
    auto page = makePage();
    EXPECT_DOUBLE_EQ(page->tracked(dayStart(2026, 3, 2)), 1800 + 1500);
    EXPECT_EQ(page->trackedLegend()->valueText(), "55m");
    // A task tracked later shows at once.
    track(at(2026, 3, 2, 9), 600);
    EXPECT_EQ(page->trackedLegend()->valueText(), "1h 5m");
}

TEST(UsageChart, LabelsEachDayWithALetterOfItsWeekday) {
    // Monday 2 March 2026.
    const struct {
        QLocale locale;
        const char* label;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "M"},
        {QLocale(QLocale::German, QLocale::Germany), "M"},
        {QLocale::c(), "M"}, // whose narrow names are numbers
    };
    // The locale is handed to the chart by each case, so the expected letter doesn't depend on the
    // language of the machine running the test.
    for (const auto& c : cases) {
        UsageChart chart;
        chart.setDays({{QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QDate(2026, 3, 2), 1, 0}},
                      QDate(2026, 3, 2), c.locale);
        EXPECT_EQ(chart.weekdayLabel(0), c.label) << c.locale.name().toStdString();
    }
}

// ---- the lock switch

TEST_F(UsagePage, TheLockSwitchWritesTheLockedApplications) {
    use("firefox", 30);
    auto page = makePage();
    AppRow* row = page->rows().first();
    EXPECT_TRUE(row->lockButton()->isHidden()) << "unlocked, pointer away";

    // The lock button of an unlocked row shows only under the pointer, so the row has to be
    // entered before the button can be clicked.
    enter(*row);
    ASSERT_FALSE(row->lockButton()->isHidden());
    EXPECT_EQ(row->lockSymbol(), "lock.open");
    EXPECT_EQ(row->lockToolTip(), "Lock Firefox with your password");

    click(*row->lockButton());
    EXPECT_EQ(store->settings().lockedApps, QStringList({"org.mozilla.firefox"}));
    EXPECT_TRUE(store->isSavePending());
    EXPECT_EQ(row->lockSymbol(), "lock.fill");
    EXPECT_EQ(row->lockToolTip(), "Stop locking Firefox");
    leave(*row);
    EXPECT_FALSE(row->lockButton()->isHidden()) << "a locked application keeps its lock in view";

    // No remove-lock handler is set on this page, so the click takes the lock away directly. The
    // pointer has already left, which is why the button disappears together with the lock.
    click(*row->lockButton());
    EXPECT_TRUE(store->settings().lockedApps.isEmpty());
    EXPECT_TRUE(row->lockButton()->isHidden());
}

TEST_F(UsagePage, RowsFollowLocksSetElsewhere) {
    use("firefox", 30);
    use("gnome-terminal", 15);
    auto page = makePage();
    // The settings are changed behind the page's back, and with the same id twice. The row must
    // pick up the lock without being touched, and a single click must clear both entries, or the
    // application would stay locked.
    store->updateSettings([](Preferences& p) {
        p.lockedApps = {"org.gnome.Terminal", "org.gnome.Terminal"};
    });
    const AppRow* terminal = page->rows()[1];
    EXPECT_TRUE(terminal->locked());
    EXPECT_FALSE(terminal->lockButton()->isHidden());
    EXPECT_TRUE(page->rows()[0]->lockButton()->isHidden());
    // Unlocking takes every occurrence away.
    click(*terminal->lockButton());
    EXPECT_TRUE(store->settings().lockedApps.isEmpty());
}

TEST_F(UsagePage, TakingALockAwayGoesThroughTheOwnersCheckWhenOneIsGiven) {
    use("firefox", 30);
    store->updateSettings([](Preferences& p) { p.lockedApps = {"org.mozilla.firefox"}; });
    auto page = makePage();
    QStringList asked;
    // With a handler set, clicking a locked row only passes on the application's id and leaves the
    // settings as they are. Whoever set the handler has to remove the lock.
    page->setRemoveLock([&asked](const QString& id) { asked << id; });
    AppRow* row = page->rows().first();
    click(*row->lockButton());
    EXPECT_EQ(asked, QStringList({"org.mozilla.firefox"}));
    EXPECT_EQ(store->settings().lockedApps, QStringList({"org.mozilla.firefox"})) << "the check decides";
    // Locking needs no check.
    store->updateSettings([](Preferences& p) { p.lockedApps.clear(); });
    // Starts from the unlocked state that was just written to the store. This click goes straight
    // to the settings, so the handler's list must still hold only the first request.
    enter(*row);
    click(*row->lockButton());
    EXPECT_EQ(store->settings().lockedApps, QStringList({"org.mozilla.firefox"}));
    EXPECT_EQ(asked.size(), 1);
}

// ---- the battery

TEST_F(UsagePage, ReadsTheBatteryOnlyWhileShown) {
    // Built by hand because makePage shows the page at once, which would hide the difference
    // between constructing it and showing it. Construction must not read the battery; showing it
    // reads once and starts the polling, and hiding it stops the polling.
    auto page = std::make_unique<UsageView>(*tracker, *store, battery, clock);
    EXPECT_EQ(battery.reads, 0);
    EXPECT_FALSE(page->batteryPolling());

    page->resize(674, 378);
    page->show();
    EXPECT_EQ(battery.reads, 1);
    EXPECT_TRUE(page->batteryPolling());
    EXPECT_TRUE(page->batteryCard()->showsNoBattery());

    // A battery reported later shows on the next reading.
    battery.reading = reading(64);
    page->readBattery();
    EXPECT_FALSE(page->batteryCard()->showsNoBattery());
    EXPECT_EQ(page->batteryCard()->percentText(), "64%");

    page->hide();
    EXPECT_FALSE(page->batteryPolling());
}

TEST_F(UsagePage, NoBatteryShowsTheMainsPowerLineAlone) {
    auto page = makePage();
    BatteryCard* card = page->batteryCard();
    EXPECT_TRUE(card->showsNoBattery());
    EXPECT_TRUE(card->readingRow()->isHidden());
    EXPECT_TRUE(card->metricBlocks().isEmpty());
    EXPECT_EQ(BatteryCard::noBatteryText(), "No battery — this computer runs on mains power");
}

TEST_F(UsagePage, GradesTheBatteryHealth) {
    // The grade comes from the exact ratio of full to design capacity, not from the rounded
    // percentage shown. 4000 / 5000 is 0.80 and "Fair", whereas 3995 / 5000 is 0.799: it also
    // reads "80%" but falls below the limit. "Good" begins at 0.85.
    const struct {
        std::optional<qint64> full;
        std::optional<qint64> design;
        const char* value;
        const char* label;
        QColor color;
    } cases[] = {
        {4375, 5000, "88%", "Good", Theme::green}, // 0.875 rounds up
        {4250, 5000, "85%", "Good", Theme::green},
        {4000, 5000, "80%", "Fair", Theme::yellow},
        {3995, 5000, "80%", "Service recommended", Theme::red}, // just below 0.80
        {std::nullopt, 5000, "—", "Unknown", QColor(255, 255, 255, 128)},
    };
    auto page = makePage();
    for (const auto& c : cases) {
        BatteryReading r = reading();
        r.fullCapacity = c.full;
        r.designCapacity = c.design;
        battery.reading = r;
        page->readBattery();
        const QList<StatBlock*> blocks = page->batteryCard()->metricBlocks();
        // Stops the test here if blocks are missing, because the next line takes the first one by
        // index.
        ASSERT_GE(blocks.size(), 2);
        const StatBlock* health = blocks[0];
        EXPECT_EQ(health->title(), "Health");
        EXPECT_EQ(health->value(), c.value) << c.label;
        EXPECT_EQ(health->valueColor(), c.color) << c.label;
        EXPECT_EQ(health->subLine(), c.label);
        // The sub-line uses the value's colour at 70% of its own opacity. The unknown grade is
        // already half transparent, so the factor multiplies that alpha instead of replacing it:
        // about 0.5 becomes about 0.35.
        EXPECT_EQ(health->subColor(), withOpacity(c.color, c.color.alphaF() * 0.7)) << c.label;
    }
}

TEST_F(UsagePage, ShowsTheMetricsTheBatteryGives) {
    BatteryReading plain = reading();
    BatteryReading full = reading();
    full.cycles = 312;
    full.temperature = 31.2;
    full.chargerWatts = 65;
    full.externalPower = true;
    full.charging = true;
    // Copied from the full reading so that chargerWatts stays at 65. The charger block must
    // therefore depend on external power and not just on a wattage being present.
    BatteryReading unplugged = full;
    unplugged.externalPower = false; // an adapter figure without external power
    unplugged.charging = false;
    BatteryReading connected = full;
    connected.charging = false;

    // Health and Cycles appear even without figures, shown as a dash, while Temp and Charger
    // appear only when there is something to show. None of the readings has capacities, so Health
    // is "Unknown" throughout. The temperature of 31.2 is rounded to whole degrees.
    const struct {
        const char* name;
        BatteryReading reading;
        QStringList titles;
        QStringList values;
        QStringList subLines;
    } cases[] = {
        {"plain", plain, {"Health", "Cycles"}, {"—", "—"}, {"Unknown", "of 1,000 rated"}},
        {"charging",
         full,
         {"Health", "Cycles", "Temp", "Charger"},
         {"—", "312", "31°C", "65W"},
         {"Unknown", "of 1,000 rated", "battery", "charging"}},
        {"connected",
         connected,
         {"Health", "Cycles", "Temp", "Charger"},
         {"—", "312", "31°C", "65W"},
         {"Unknown", "of 1,000 rated", "battery", "connected"}},
        {"unplugged",
         unplugged,
         {"Health", "Cycles", "Temp"},
         {"—", "312", "31°C"},
         {"Unknown", "of 1,000 rated", "battery"}},
    };
    auto page = makePage();
    for (const auto& c : cases) {
        battery.reading = c.reading;
        page->readBattery();
        QStringList titles, values, subLines;
        for (const StatBlock* b : page->batteryCard()->metricBlocks()) {
            titles << b->title();
            values << b->value();
            // A missing sub-line becomes a visible word, so it shows up as a mismatch in the list
            // instead of passing for an empty text.
            subLines << b->subLine().value_or("(none)");
            EXPECT_FALSE(b->isHidden());
        }
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(values, c.values) << c.name;
        EXPECT_EQ(subLines, c.subLines) << c.name;
    }
    // The white metrics' sub-lines are dim white.
    EXPECT_EQ(page->batteryCard()->metricBlocks()[1]->subColor(), whiteAt(0.35));
}

TEST_F(UsagePage, StatusLineFollowsTheChargingState) {
    // Charging is decided first, then external power, then the time left. The third case has a
    // time to empty but is plugged in, so that time is ignored; the last one has both times and
    // uses the one to empty. 95 * 60 s is written as "1h 35m".
    const struct {
        bool charging;
        bool plugged;
        std::optional<qint64> secondsToFull;
        std::optional<qint64> secondsToEmpty;
        const char* status;
    } cases[] = {
        {true, true, std::nullopt, std::nullopt, "Charging"},
        {true, true, 95 * 60, std::nullopt, "Full in 1h 35m"},
        {false, true, std::nullopt, 95 * 60, "Plugged in"},
        {false, false, std::nullopt, std::nullopt, "On battery"},
        {false, false, 95 * 60, 95 * 60, "1h 35m left"},
    };
    auto page = makePage();
    for (const auto& c : cases) {
        BatteryReading r = reading();
        r.charging = c.charging;
        r.externalPower = c.plugged;
        r.secondsToFull = c.secondsToFull;
        r.secondsToEmpty = c.secondsToEmpty;
        battery.reading = r;
        page->readBattery();
        EXPECT_EQ(page->batteryCard()->shownStatus(), c.status);
    }
}

TEST_F(UsagePage, TheCapacityTipNamesTheBatterysUnit) {
    // The capacities are printed as they come, with no conversion between units; only the unit's
    // name changes. The last two cases each leave out one of the two figures the sentence needs.
    const struct {
        std::optional<qint64> full;
        std::optional<qint64> design;
        BatteryReading::Unit unit;
        const char* tip;
    } cases[] = {
        {4100, 5000, BatteryReading::Unit::milliampHours,
         "Full charge holds 4100 mAh of the original 5000 mAh"},
        {48000, 57000, BatteryReading::Unit::milliwattHours,
         "Full charge holds 48000 mWh of the original 57000 mWh"},
        {std::nullopt, 57000, BatteryReading::Unit::milliwattHours, ""},
        {48000, std::nullopt, BatteryReading::Unit::milliwattHours, ""},
    };
    auto page = makePage();
    for (const auto& c : cases) {
        BatteryReading r = reading();
        r.fullCapacity = c.full;
        r.designCapacity = c.design;
        r.unit = c.unit;
        battery.reading = r;
        page->readBattery();
        EXPECT_EQ(page->batteryCard()->readingRow()->toolTip(), c.tip);
    }
}

TEST(BatteryGlyph, TintAndLevelFollowTheCharge) {
    // The level is 24 wide at 100%, so 20% gives 4.8 and 21% gives 5.04. It never drops below 2.0:
    // 5% would be 1.2 and is raised. Red holds up to and including 20%, and charging turns the
    // tint green even at 5%.
    const struct {
        int percent;
        bool charging;
        QColor tint;
        double level;
    } cases[] = {
        {20, false, Theme::red, 4.8}, {21, false, Qt::white, 5.04},  {5, true, Theme::green, 2.0},
        {0, false, Theme::red, 2.0},  {100, false, Qt::white, 24.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatteryGlyph::tint(c.percent, c.charging), c.tint) << c.percent;
        EXPECT_DOUBLE_EQ(BatteryGlyph::levelWidth(c.percent), c.level) << c.percent;
    }
}

// ---- how the page looks

struct UsagePageLooks : UsagePage {
    void fillWeek() {
        const struct {
            int day;
            double firefox, editor, terminal, files;
            double tracked;
        } week[] = {
            {24, 5400, 3000, 1200, 300, 7200}, {25, 7200, 4200, 600, 900, 9000},
            {26, 3600, 1800, 2400, 0, 5400},   {27, 6600, 2400, 1800, 600, 10800},
            {28, 1800, 0, 0, 1200, 0},         {1, 900, 0, 300, 0, 0},
            {2, 4200, 2700, 1500, 420, 5400},
        };
        for (const auto& d : week) {
            // The week crosses a month's end: days 24 to 28 belong to February, 1 and 2 to March.
            // The rows run in date order, so the clock ends on 2 March.
            const int month = d.day > 20 ? 2 : 3;
            jumpTo(at(2026, month, d.day, 8));
            use("firefox", d.firefox);
            use("gnome-text-editor", d.editor);
            use("gnome-terminal", d.terminal);
            // A duration of 0 makes no tick at all, so that application gets no time on that day.
            use("org.gnome.Nautilus", d.files);
            if (d.tracked > 0)
                track(at(2026, month, d.day, 9), d.tracked);
        }
        // These land on 2 March, the last day of the loop, and have no desktop entry, so their
        // window classes serve as names. The long one tests how a row copes with a name that may
        // not fit.
        use("spotify", 240);
        use("jetbrains-idea-ultimate-edition-with-a-long-name", 600);
    }
    // A healthy battery on the charger with every optional figure set, so all four metric blocks
    // appear. 4460 / 5000 is 0.892, which grades as "Good".
    BatteryReading laptop() const {
        BatteryReading r = reading(72);
        r.charging = true;
        r.externalPower = true;
        r.fullCapacity = 4460;
        r.designCapacity = 5000;
        r.cycles = 318;
        r.temperature = 31.2;
        r.chargerWatts = 65;
        r.secondsToFull = 48 * 60;
        return r;
    }
};

TEST_F(UsagePageLooks, WithDataAndABattery) {
    fillWeek();
    battery.reading = laptop();
    auto page = makePage();
    const QImage image = widgettest::render(*page, "services", "usage-page");
    EXPECT_GT(widgettest::pixelsBrighterThan(image, 0.6), 2000);
}

TEST_F(UsagePageLooks, AnotherDayChosenOnABatteryRunningLow) {
    fillWeek();
    // The worn counterpart: 3700 / 5000 is 0.74, below the 0.80 limit for "Fair", and 1,120 cycles
    // exceed the 1,000 rated. At 14% the charge is also within the glyph's red range.
    BatteryReading r = reading(14);
    r.fullCapacity = 3700;
    r.designCapacity = 5000;
    r.cycles = 1120;
    r.secondsToEmpty = 38 * 60;
    battery.reading = r;
    auto page = makePage();
    click(*page->chart(), dayCentre(*page->chart(), 3));
    // The highlight has to end before the render, or the image would catch the bars halfway
    // between two colours and differ from run to run.
    finishHighlight(*page);
    settle();
    widgettest::render(*page, "services", "usage-page-friday-low-battery");
    EXPECT_EQ(page->dayCaption()->shownText(), "FRIDAY");
}

TEST_F(UsagePageLooks, WithDataWithoutABattery) {
    // The battery is left as the fixture creates it, which the card shows as no battery.
    fillWeek();
    auto page = makePage();
    widgettest::render(*page, "services", "usage-page-no-battery");
    EXPECT_TRUE(page->batteryCard()->showsNoBattery());
}

TEST_F(UsagePageLooks, EmptyWithoutABattery) {
    auto page = makePage();
    const QImage image = widgettest::render(*page, "services", "usage-page-empty");
    EXPECT_GT(widgettest::litPixels(image), 0);
}

TEST_F(UsagePageLooks, RowsWithTheirLocks) {
    fillWeek();
    store->updateSettings([](Preferences& p) { p.lockedApps = {"org.gnome.Terminal"}; });
    auto page = makePage();
    // The image then holds both reasons for a lock to be in view: the first row is Firefox,
    // unlocked but under the pointer, while Terminal further down is locked with the pointer
    // elsewhere.
    enter(*page->rows()[0]);
    settle();
    widgettest::render(*page, "services", "usage-page-locks");
    EXPECT_FALSE(page->rows()[0]->lockButton()->isHidden());
}

} // namespace
