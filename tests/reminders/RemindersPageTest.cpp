/*
 * Checks the reminder drafts first as plain values, then the widgets that show and edit reminders.
 * The page tests run a real store, engine and page on a clock the test sets, so a typed title or a
 * click travels through the composer into the stored settings and comes back as rows, labels and
 * counts. Reminders are seeded with `add`, before or after `open` builds the page. Time passes
 * when a test moves the clock or ticks the engine by hand. Several tests also render a named
 * picture of the state they have reached.
 */
#include "model/Store.h"
#include "reminders/HealthGrid.h"
#include "reminders/ReminderBanner.h"
#include "reminders/ReminderComposer.h"
#include "reminders/ReminderControls.h"
#include "reminders/ReminderDraft.h"
#include "reminders/ReminderRow.h"
#include "reminders/Reminders.h"
#include "reminders/RemindersView.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = Reminders::Kind;
using Rule = CustomReminder::Rule;

// Expected moments in this file are Berlin wall-clock times, and the spring gap case below depends
// on this zone's clock change.
const QTimeZone berlin("Europe/Berlin");

// Seconds and milliseconds default to zero; they matter where a fraction of a minute changes the
// rounding or decides whether a moment has passed.
QDateTime at(int y, int m, int d, int h, int min, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), berlin);
}

// The composer's draft rules, as pure values.
TEST(ReminderDraftRules, DefaultTimeRoundsUpToFiveMinutesAnHourAhead) {
    StoreEnvironment env;
    // An hour is added first, then the result goes up to the next multiple of five minutes. 14:55
    // gives 15:55, already a multiple, so it stays. Half a second more pushes it on to 16:00, so
    // the rounding must not drop milliseconds. 14:07:10 gives 15:07:10 and then 15:10.
    const struct {
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {at(2026, 3, 2, 14, 55), at(2026, 3, 2, 15, 55)},
        {at(2026, 3, 2, 14, 55, 0, 500), at(2026, 3, 2, 16, 0)},
        {at(2026, 3, 2, 14, 7, 10), at(2026, 3, 2, 15, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReminderDraft::defaultTime(c.now), c.expected) << c.now.toString().toStdString();
}

// For a one-off, the draft combines the picked clock time with today or tomorrow. A moment today
// that has already passed moves to the next day.
TEST(ReminderDraftRules, OnceFireDates) {
    StoreEnvironment env;
    const Calendar cal = env.zone.calendar();
    struct Case {
        const char* name;
        QDateTime now;
        QTime picked;
        bool tomorrow;
        QDateTime expected;
    };
    // At 10:00:20 a picked 10:00 is twenty seconds gone, so it lands on the next day. With
    // tomorrow chosen at 23:45, 23:30 goes one day ahead and not two, although that clock time has
    // passed today. A time inside the spring gap becomes 03:00, the first moment after it.
    const Case cases[] = {
        {"today, already past", at(2026, 3, 2, 10, 0), QTime(8, 0), false, at(2026, 3, 3, 8, 0)},
        {"today, later", at(2026, 3, 2, 10, 0), QTime(11, 0), false, at(2026, 3, 2, 11, 0)},
        {"the current minute, seconds past", at(2026, 3, 2, 10, 0, 20), QTime(10, 0), false,
         at(2026, 3, 3, 10, 0)},
        {"tomorrow, earlier clock", at(2026, 3, 2, 23, 45), QTime(23, 30), true, at(2026, 3, 3, 23, 30)},
        // Spring forward in Berlin: 02:30 does not exist on 29 March.
        {"in the gap", at(2026, 3, 28, 12, 0), QTime(2, 30), true, at(2026, 3, 29, 3, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderDraft d = ReminderDraft::fresh(c.now);
        d.title = "Call";
        // The picked time is put on today's date even when tomorrow is chosen; the flag alone
        // carries the day. In the gap case 02:30 still exists on 28 March and is lost only when
        // the draft moves it to the 29th.
        d.time = cal.moment(cal.date(c.now), c.picked);
        d.tomorrow = c.tomorrow;
        const std::optional<CustomReminder> r = d.toReminder(c.now, cal);
        // An assertion that stops the test, because the lines below dereference the result.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->time, c.expected);
        // A one-off's next firing is its own moment, so both fields must agree.
        EXPECT_EQ(r->nextFire, c.expected);
        EXPECT_TRUE(r->enabled);
    }
}

TEST(ReminderDraftRules, TitleIntervalAndWeekdays) {
    StoreEnvironment env;
    const Calendar cal = env.zone.calendar();
    ReminderDraft d = ReminderDraft::fresh(at(2026, 3, 6, 19, 0)); // a Friday evening
    d.title = "   \t ";
    // A title of spaces and tabs counts as empty and yields no reminder.
    EXPECT_FALSE(d.toReminder(at(2026, 3, 6, 19, 0), cal));
    d.title = " Stand-up ";
    d.rule = Rule::weekdays;
    d.time = at(2026, 3, 6, 9, 30);
    std::optional<CustomReminder> r = d.toReminder(at(2026, 3, 6, 19, 0), cal);
    EXPECT_EQ(r->title, "Stand-up");
    // Friday's 09:30 has passed by 19:00 and the weekend is skipped, so the next firing is Monday
    // the 9th.
    EXPECT_EQ(r->nextFire, at(2026, 3, 9, 9, 30));
    d.rule = Rule::interval;
    d.minutes = 90;
    r = d.toReminder(at(2026, 3, 6, 19, 0), cal);
    EXPECT_EQ(r->minutes, 90);
    // The picked time is kept for an interval rule too, but there is no next firing, because the
    // engine counts active time for such reminders instead of comparing a moment with the clock.
    EXPECT_EQ(r->time, d.time);
    EXPECT_EQ(r->nextFire, std::nullopt);
}

// The cycle wraps from the last colour to the first, and a colour outside the palette also starts
// again at the first.
TEST(ReminderDraftRules, ColourCycle) {
    EXPECT_EQ(nextPaletteColor("#FFA94D"), "#FFD43B");
    EXPECT_EQ(nextPaletteColor("#74C0FC"), "#FFA94D");
    EXPECT_EQ(nextPaletteColor("#123456"), "#FFA94D");
}

// A one-off reminder three days ahead keeps its day when it is edited and saved.
TEST(ReminderDraftRules, OnceReminderDaysAheadKeepsItsDay) {
    StoreEnvironment env;
    const Calendar cal = env.zone.calendar();
    const QDateTime now = at(2026, 3, 2, 10, 0);
    CustomReminder r = CustomReminder::make(at(2026, 3, 5, 18, 0));
    r.title = "Dentist";
    ReminderDraft d = ReminderDraft::from(r, now, cal);
    // The reminder is for neither today nor tomorrow, so the flag stays false and the draft holds
    // the date in `day`.
    EXPECT_FALSE(d.tomorrow);
    d.title = "Dentist, bring card";
    EXPECT_EQ(d.toReminder(now, cal, r.id)->time, at(2026, 3, 5, 18, 0));
    d.day.reset(); // "Today" picked
    // Without a kept day the draft falls back to today, and 18:00 is still ahead of 10:00, so it
    // stays on the 2nd.
    EXPECT_EQ(d.toReminder(now, cal, r.id)->time, at(2026, 3, 2, 18, 0));
}

// Members are destroyed in reverse order, so the page goes before the engine and store it refers
// to, and those go before the environment. Keep this order when adding members.
struct Page : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store;
    std::unique_ptr<Reminders> reminders;
    std::unique_ptr<RemindersView> page;

    // The clock is set before the store and engine are built, so they start at Monday 10:00, the
    // moment the expected labels are worked out from.
    void SetUp() override {
        env.clock.set(at(2026, 3, 2, 10, 0));
        store = std::make_unique<Store>(env.services());
        reminders = std::make_unique<Reminders>(*store, env.clock, env.sounds);
    }
    // Not part of SetUp, so a test can store reminders or preferences before the page exists. The
    // size is set to keep the layout and the pictures alike from run to run, and the event loop
    // runs once so that showing takes effect.
    void open() {
        page = std::make_unique<RemindersView>(*store, *reminders, env.clock);
        page->resize(700, 380);
        page->show();
        QApplication::processEvents();
    }
    // Saves through the engine and returns the copy built here. That copy does not follow later
    // changes, so tests that need the current state ask the engine by id.
    CustomReminder add(const QString& title, Rule rule, QDateTime time, bool on = true, qint64 minutes = 60) {
        CustomReminder r = CustomReminder::make(time);
        r.title = title;
        r.rule = rule;
        r.minutes = minutes;
        r.enabled = on;
        // The colour follows the number already stored: the first reminder gets index 0 and the
        // seventh gets index 0 again.
        r.colorHex = reminderPalette[store->settings().customReminders.size() % 6];
        reminders->save(r);
        return r;
    }
    // Searches the rows the page has now and gives null if none matches. Callers dereference the
    // result directly, so the id must belong to a shown reminder.
    ReminderRow* row(const QUuid& id) {
        for (ReminderRow* r : page->rows())
            if (r->reminder().id == id)
                return r;
        return nullptr;
    }
    // Typing adds to what the field already holds: " twice" after "Pills" gives "Pills twice".
    // Clear the field first to replace the title.
    void typeTitle(const QString& text) {
        QLineEdit* field = page->composer()->titleField();
        field->setFocus();
        widgettest::type(field, text);
    }
};

TEST_F(Page, EmptyStateThenHeaderCounts) {
    open();
    EXPECT_TRUE(page->showsEmptyState());
    // With no reminders the count is an empty string, unlike "0 active" below, where one reminder
    // exists but is off.
    EXPECT_EQ(page->headerCount(), QString());
    widgettest::render(*page, "reminders", "page-empty");
    add("Stand-up", Rule::daily, at(2026, 3, 2, 9, 30));
    const CustomReminder off = add("Old", Rule::once, at(2026, 3, 2, 12, 0), false);
    add("Water plants", Rule::interval, env.clock.now(), true, 45);
    EXPECT_FALSE(page->showsEmptyState());
    EXPECT_EQ(page->headerCount(), "2 active");
    reminders->remove(page->rows()[0]->reminder().id);
    // The first removal has already updated the rows, so index 1 is now "Water plants" and the
    // switched-off "Old" is the one left.
    reminders->remove(page->rows()[1]->reminder().id);
    EXPECT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->headerCount(), "0 active");
    EXPECT_EQ(page->rows()[0]->reminder().id, off.id);
}

TEST_F(Page, RowScheduleAndNextFireLabels) {
    const CustomReminder daily = add("Stand-up", Rule::daily, at(2026, 3, 2, 11, 30));
    const CustomReminder every = add("Stretch", Rule::interval, env.clock.now(), true, 45);
    const CustomReminder doneOnce = add("Call mum", Rule::once, at(2026, 3, 2, 12, 0), false);
    const CustomReminder offDaily = add("Pills", Rule::daily, at(2026, 3, 2, 8, 0), false);
    open();
    EXPECT_EQ(row(daily.id)->scheduleLine(env.clock.now()), "Every day · 11:30  · in 1h 30m");
    EXPECT_EQ(row(every.id)->scheduleLine(env.clock.now()), "Every 45 min at your computer  · in 45m");
    // A one-off that is off reads as done, while a daily reminder that is off merely loses its
    // countdown.
    EXPECT_EQ(row(doneOnce.id)->scheduleLine(env.clock.now()), "Today · 12:00  · done");
    EXPECT_EQ(row(offDaily.id)->scheduleLine(env.clock.now()), "Every day · 08:00");
    widgettest::enter(*row(every.id));
    widgettest::render(*page, "reminders", "page-rows");

    // Seconds until the next firing to the label's text.
    CustomReminder probe = daily;
    // Minutes are rounded down, and a minute or less, including a moment already past, reads as
    // now. 61 s gives 1m, 3599 s gives 59m, and 5459 s is still 1h 30m.
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {{61, "· in 1m"},    {60, "· now"},     {0, "· now"},          {-30, "· now"},
                 {3599, "· in 59m"}, {3600, "· in 1h"}, {5400, "· in 1h 30m"}, {5459, "· in 1h 30m"}};
    for (const auto& c : cases) {
        // The probe is never saved, so for a clock rule the text must come from the value passed
        // in.
        probe.nextFire = env.clock.now().addSecs(c.seconds);
        EXPECT_EQ(nextFireText(*reminders, probe, env.clock.now()), c.text) << c.seconds;
    }
    probe.nextFire.reset();
    EXPECT_EQ(nextFireText(*reminders, probe, env.clock.now()), "");
    // The local copy still says enabled and only the engine knows it is off. The empty text shows
    // that an interval rule's countdown is asked from the engine.
    reminders->setEnabled(every.id, false);
    EXPECT_EQ(nextFireText(*reminders, every, env.clock.now()), "") << "no interval: no text";
}

TEST_F(Page, RowSwitchTrashAndClick) {
    const CustomReminder r = add("Stand-up", Rule::daily, at(2026, 3, 2, 11, 30));
    const CustomReminder other = add("Pills", Rule::daily, at(2026, 3, 2, 8, 0));
    open();
    auto* toggle = row(r.id)->findChild<ToggleSwitch*>("switch");
    widgettest::click(*toggle);
    QApplication::processEvents();
    EXPECT_FALSE(reminders->reminder(r.id)->enabled);
    EXPECT_EQ(page->editing(), std::nullopt) << "the switch does not open the reminder";
    ReminderRow* target = row(other.id);
    // The delete button is hidden until the pointer enters the row, so the test must hover before
    // it can click.
    EXPECT_FALSE(target->findChild<IconButton*>("delete")->isVisible());
    widgettest::enter(*target);
    auto* trash = target->findChild<IconButton*>("delete");
    ASSERT_TRUE(trash->isVisible());
    widgettest::click(*trash);
    EXPECT_FALSE(reminders->reminder(other.id));
    EXPECT_EQ(page->editing(), std::nullopt);
    // The point is on the body of the row, away from its buttons, so this click opens the reminder
    // for editing.
    widgettest::click(*row(r.id), QPointF(60, 10));
    EXPECT_EQ(page->editing(), r.id);
    EXPECT_TRUE(row(r.id)->selected());
}

TEST_F(Page, ComposerAddsAndStepsThroughThePalette) {
    open();
    ReminderComposer* composer = page->composer();
    EXPECT_FALSE(composer->submitButton()->isEnabled());
    EXPECT_EQ(composer->submitButton()->text(), "Add");
    EXPECT_EQ(composer->titleField()->placeholderText(), "Remind me to…");
    typeTitle("   ");
    EXPECT_FALSE(composer->submitButton()->isEnabled());
    // Return goes by the same rule as the disabled button: a blank title stores nothing.
    widgettest::key(composer->titleField(), Qt::Key_Return);
    EXPECT_TRUE(store->settings().customReminders.isEmpty());
    // The three spaces are still in the field, since a refused submit does not clear it.
    composer->titleField()->clear();
    typeTitle(" Stretch ");
    widgettest::click(*composer->findChild<Chip*>("rule_interval"));
    EXPECT_EQ(page->draft().rule, Rule::interval);
    auto* interval = composer->findChild<MenuButton*>("interval");
    // The menu has to be shown before `openMenu` can hand out its actions.
    interval->showMenu();
    widgettest::menuAction(interval->openMenu(), "1h 30m")->trigger();
    EXPECT_EQ(interval->label(), "1h 30m");
    widgettest::render(*page, "reminders", "composer-interval");
    widgettest::key(composer->titleField(), Qt::Key_Return);
    const QList<CustomReminder> list = store->settings().customReminders;
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].title, "Stretch");
    // The menu's "1h 30m" is stored as 90 minutes.
    EXPECT_EQ(list[0].minutes, 90);
    EXPECT_EQ(list[0].nextFire, std::nullopt);
    // After a submit the draft starts afresh, with the palette index taken from the number of
    // stored reminders. One is stored, so it gets the second colour, and the click below steps to
    // the third.
    EXPECT_EQ(page->draft().colorHex, "#FFD43B") << "a reset picks by count";
    EXPECT_EQ(page->draft().title, "");
    widgettest::click(*composer->findChild<QWidget*>("colour"));
    EXPECT_EQ(page->draft().colorHex, "#B197FC");
}

TEST_F(Page, ComposerTimeAndDayMakeTheOneOffsMoment) {
    open();
    ReminderComposer* composer = page->composer();
    typeTitle("Call");
    auto* time = composer->findChild<QTimeEdit*>("time");
    // Asks whether the field would show if the composer did, so the result does not depend on the
    // window itself.
    ASSERT_TRUE(time->isVisibleTo(composer));
    time->setTime(QTime(8, 0)); // 10:00 now: today's 08:00 has passed
    widgettest::click(*composer->submitButton());
    ASSERT_EQ(store->settings().customReminders.size(), 1);
    EXPECT_EQ(store->settings().customReminders[0].time, at(2026, 3, 3, 8, 0));

    typeTitle("Lunch");
    composer->findChild<QTimeEdit*>("time")->setTime(QTime(12, 30));
    auto* day = composer->findChild<SegmentedChoice*>("day");
    // Emits the choice's signal directly instead of clicking a segment; index 1 means tomorrow.
    Q_EMIT day->picked(1);
    EXPECT_TRUE(page->draft().tomorrow);
    widgettest::click(*composer->submitButton());
    // 12:30 is still ahead today, so only the tomorrow choice can have moved it to the 3rd.
    EXPECT_EQ(store->settings().customReminders[1].time, at(2026, 3, 3, 12, 30));
    widgettest::click(*composer->findChild<Chip*>("rule_daily"));
    EXPECT_FALSE(composer->findChild<SegmentedChoice*>("day")->isVisibleTo(composer))
        << "no day for a daily rule";
}

TEST_F(Page, EditSavesInPlaceAndASecondClickDiscards) {
    const CustomReminder a = add("Stand-up", Rule::daily, at(2026, 3, 2, 9, 30));
    // Placed in the middle and switched off, so the checks at the end can tell saving in place
    // from appending and show that a save enables it.
    const CustomReminder b = add("Pills", Rule::once, at(2026, 3, 3, 8, 0), false);
    const CustomReminder c = add("Lunch", Rule::daily, at(2026, 3, 2, 12, 30));
    open();
    page->edit(*reminders->reminder(b.id));
    ReminderComposer* composer = page->composer();
    // The 3rd is the day after the clock's date, so the draft opens with tomorrow chosen.
    EXPECT_TRUE(page->draft().tomorrow);
    EXPECT_EQ(composer->submitButton()->text(), "Save");
    EXPECT_EQ(composer->titleField()->placeholderText(), "Reminder");
    EXPECT_TRUE(composer->findChild<QWidget*>("cancel")->isVisible());
    widgettest::render(*page, "reminders", "composer-editing");
    typeTitle(" now");
    // Editing the reminder that is already open closes it. The typed " now" lived only in the
    // draft, so the stored title is unchanged.
    page->edit(*reminders->reminder(b.id));
    EXPECT_EQ(page->editing(), std::nullopt);
    EXPECT_EQ(reminders->reminder(b.id)->title, "Pills");
    page->edit(*reminders->reminder(b.id));
    typeTitle(" twice");
    page->submit();
    const QList<CustomReminder> list = store->settings().customReminders;
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].id, b.id);
    EXPECT_EQ(list[1].title, "Pills twice");
    EXPECT_TRUE(list[1].enabled) << "a save switches it on again";
    EXPECT_EQ(list[0].id, a.id);
    EXPECT_EQ(list[2].id, c.id);
}

// Deleting the reminder being edited ends the edit, so a submit cannot bring it back.
TEST_F(Page, DeletingTheEditedReminderEndsTheEdit) {
    const CustomReminder a = add("Stand-up", Rule::daily, at(2026, 3, 2, 9, 30));
    add("Pills", Rule::daily, at(2026, 3, 2, 8, 0));
    open();
    page->edit(*reminders->reminder(a.id));
    // Removed through the engine and not through the page, so the page has to notice the change by
    // itself.
    reminders->remove(a.id);
    EXPECT_EQ(page->editing(), std::nullopt);
    EXPECT_EQ(page->draft().title, "");
    // The draft is now a blank new one, so this submit adds nothing and only "Pills" remains.
    page->submit();
    EXPECT_EQ(store->settings().customReminders.size(), 1);
}

TEST_F(Page, HealthGridDefaultsTapsAndMenus) {
    open();
    HealthGrid* grid = page->grid();
    EXPECT_EQ(grid->countText(), "2 on");
    const QStringList labels{"2h", "1h", "20 min", "30 min", "1h", "1h 30m"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(grid->tiles()[i]->intervalLabel(), labels[i]);
    // A kind that is on shows its full interval before anything has been counted; one that is off
    // shows its interval but no countdown.
    EXPECT_EQ(grid->tiles()[0]->countdown(), "in 2h");
    EXPECT_EQ(grid->tiles()[2]->countdown(), "");
    widgettest::render(*grid, "reminders", "health-defaults");

    HealthTile* eyes = grid->tiles()[2];
    widgettest::click(*eyes, QPointF(20, 20));
    // The tap stores a full entry, taking the twenty minutes from the kind's default.
    EXPECT_EQ(store->settings().health.value("eyes"), (HealthPref{true, 20}));
    EXPECT_EQ(grid->countText(), "3 on");

    HealthTile* stretch = grid->tiles()[4];
    stretch->menu()->showMenu();
    EXPECT_EQ(widgettest::menuTexts(stretch->menu()->openMenu()),
              (QStringList{"30 min", "45 min", "1h", "1h 30m", "2h", "3h"}));
    widgettest::menuAction(stretch->menu()->openMenu(), "45 min")->trigger();
    // Choosing an interval on a tile that is off stores the minutes without switching it on, so
    // there is still no countdown.
    EXPECT_EQ(store->settings().health.value("stretch"), (HealthPref{false, 45}));
    EXPECT_EQ(stretch->countdown(), "");

    Preferences p = store->settings();
    p.health["posture"] = HealthPref{true, 25};
    // Written straight to the store, so the open tile must follow the settings and not only its
    // own clicks.
    store->setSettings(p);
    EXPECT_EQ(grid->tiles()[3]->intervalLabel(), "25 min");
    widgettest::enter(*grid->tiles()[1]);
    widgettest::enter(*stretch);
    QApplication::processEvents();
    widgettest::render(*grid, "reminders", "health-tiles");
    // A click toggles a tile, so those already off are skipped; otherwise the loop would turn them
    // on.
    for (HealthTile* t : grid->tiles())
        if (t->pref().on)
            widgettest::click(*t, QPointF(20, 20));
    EXPECT_EQ(grid->countText(), "0 on");
    widgettest::render(*grid, "reminders", "health-all-off");
}

TEST(HealthCountdown, Texts) {
    // The same rounding as in the rows, but a minute or less reads "soon". No value, as for a kind
    // that is off, gives empty text.
    const struct {
        std::optional<double> left;
        const char* text;
    } cases[] = {{61, "in 1m"},       {60, "soon"},    {0, "soon"},
                 {5400, "in 1h 30m"}, {3600, "in 1h"}, {std::nullopt, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(healthCountdownText(c.left), c.text);
}

TEST_F(Page, CountdownFollowsTheEngine) {
    Preferences p = store->settings();
    p.health["water"] = HealthPref{true, 120};
    // Walk is on by default and would come due after an hour, ahead of water, so it is switched
    // off.
    p.health["walk"] = HealthPref{false, 60};
    store->setSettings(p);
    open();
    HealthTile* water = page->grid()->tiles()[0];
    // 720 ticks of 10 s make 7200 s, the full 120 minutes. The clock stands still, so the
    // countdown follows the ticks alone.
    for (int i = 0; i < 720; ++i)
        reminders->tick(10, 0);
    ASSERT_TRUE(reminders->due());
    EXPECT_EQ(water->countdown(), "soon");
    reminders->expireDue();
    // Putting it off leaves 900 s to go, which reads as 15m.
    EXPECT_EQ(water->countdown(), "in 15m");
}

TEST_F(Page, BannerButtonsAnswerTheEngine) {
    Preferences p = store->settings();
    p.health["water"] = HealthPref{true, 30};
    store->setSettings(p);
    // 1800 s of ticks reach water's 30 minutes, while walk, on by default, is only halfway to its
    // hour.
    for (int i = 0; i < 180; ++i)
        reminders->tick(10, 0);
    ASSERT_TRUE(reminders->due());
    ReminderBanner banner(*reminders);
    banner.resize(420, 40);
    banner.show();
    QApplication::processEvents();
    EXPECT_EQ(banner.findChild<CapsuleButton*>("done")->fill().color(), Reminders::color(Kind::water));
    widgettest::render(banner, "reminders", "banner");
    widgettest::click(*banner.findChild<QWidget*>("later"));
    EXPECT_FALSE(reminders->due());
    // Later leaves the count 900 s short of the interval: 1800 - 900 = 900.
    EXPECT_EQ(reminders->count(Kind::water), 900);

    const CustomReminder r = [&] {
        CustomReminder c = CustomReminder::make(env.clock.now().addSecs(5));
        c.title = "A very long reminder title that cannot possibly fit on the one line the banner has";
        c.colorHex = "#F783AC";
        reminders->save(c);
        return c;
    }();
    // Ten seconds take the clock past the firing five seconds ahead. The tick then finds it due
    // while the open banner looks on.
    env.clock.advance(10);
    reminders->tick(10, 0);
    ASSERT_EQ(reminders->due()->source, Reminders::Source(r.id));
    // Lets the banner take up the new reminder before its colour and text are read.
    QApplication::processEvents();
    EXPECT_EQ(banner.findChild<CapsuleButton*>("done")->fill().color(), QColor(0xF7, 0x83, 0xAC));
    auto* message = banner.findChild<QLabel*>("message");
    // A title too wide for the line is cut and ends in an ellipsis character.
    EXPECT_TRUE(message->text().endsWith(QChar(0x2026))) << message->text().toStdString();
    widgettest::render(banner, "reminders", "banner-long");
    widgettest::click(*banner.findChild<QWidget*>("done"));
    // This reminder is a one-off, so answering Done switches it off.
    EXPECT_FALSE(reminders->reminder(r.id)->enabled);
}

} // namespace
