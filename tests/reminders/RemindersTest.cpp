/*
 * Drives the reminder engine tick by tick, with a clock, sounds and store supplied by the test.
 * Health kinds and interval reminders count active seconds, while clock reminders compare their
 * next firing with the clock; both end in the one banner held by `due`. That banner is then
 * answered by `done`, or put off by `expireDue` or by running out of time. Settings live in the
 * store and counts only in the engine, so the tests read the former back from the store and ask
 * the engine for the latter.
 */
#include "reminders/Reminders.h"
#include "support/StoreEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = Reminders::Kind;
using Rule = CustomReminder::Rule;

// The engine is built from the store, and the store from the environment, so the members must stay
// in this order: they are initialised from top to bottom and destroyed from bottom to top.
struct Engine : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    Reminders reminders{*store, env.clock, env.sounds};

    // Only the kinds named are on, each at its minutes.
    void health(std::initializer_list<std::pair<Kind, qint64>> on) {
        Preferences p = store->settings();
        // An explicit off entry is needed for every kind, because a missing one falls back to the
        // default, and water and walk are on by default.
        for (Kind k : Reminders::allKinds())
            p.health[Reminders::info(k).raw] = HealthPref{false, Reminders::info(k).defaultMinutes};
        for (auto [k, minutes] : on)
            p.health[Reminders::info(k).raw] = HealthPref{true, minutes};
        store->setSettings(p);
    }
    // Active ticks of 10 s, the clock moving with them.
    void active(double seconds, double idle = 0) {
        for (double t = 0; t < seconds; t += 10) {
            // The clock moves before the tick, so the engine sees the time at the end of the step.
            // Durations round up to whole steps: `active(5)` would still pass 10 s.
            env.clock.advance(10);
            reminders.tick(10, idle);
        }
    }
    CustomReminder clockReminder(Rule rule, QTime at) {
        // The date is set to 2 March 2026, so tests that need a moment relative to the clock
        // overwrite `time` afterwards.
        CustomReminder r = CustomReminder::make(QDateTime(QDate(2026, 3, 2), at, QTimeZone("Europe/Berlin")));
        r.rule = rule;
        r.title = "Stand-up";
        return r;
    }
    // Dereferences without a check, so the id must be in the store.
    CustomReminder stored(const QUuid& id) { return *reminders.reminder(id); }
    // An optional lets a test compare the source in one step, even when nothing is due.
    std::optional<Reminders::Source> dueSource() {
        return reminders.due() ? std::optional(reminders.due()->source) : std::nullopt;
    }
};

TEST(RemindersKinds, TableAndDefaults) {
    EXPECT_EQ(Reminders::allKinds().size(), 6);
    EXPECT_EQ(Reminders::kindFromRaw("posture"), Kind::posture);
    // Raw names match by exact case.
    EXPECT_EQ(Reminders::kindFromRaw("Water"), std::nullopt);
    EXPECT_EQ(Reminders::info(Kind::eyes).message, "Look 20 feet away for 20 seconds");
    EXPECT_EQ(Reminders::color(Kind::walk), QColor(0x8C, 0xE9, 0x9A));
    const Reminders::Due due = Reminders::Due::health(Kind::water);
    EXPECT_EQ(due.symbol, "drop.fill");
    EXPECT_EQ(due.message, "Time for some water");
}

TEST_F(Engine, IntervalsFollowTheStoredEntryOrTheDefault) {
    // Nothing is stored for these kinds yet, so the defaults apply: 120 minutes is 7200 s. Eyes is
    // off by default and so has no interval.
    EXPECT_EQ(reminders.interval(Kind::water), 7200);
    EXPECT_EQ(reminders.interval(Kind::walk), 3600);
    EXPECT_EQ(reminders.interval(Kind::eyes), std::nullopt);
    Preferences p = store->settings();
    // The off flag wins over the minutes, so 45 here still gives no interval.
    p.health["water"] = HealthPref{false, 45};
    p.health["posture"] = HealthPref{true, 15};
    p.health["Posture"] = HealthPref{false, 99}; // no kind's name: never read
    store->setSettings(p);
    EXPECT_EQ(reminders.interval(Kind::water), std::nullopt);
    EXPECT_EQ(reminders.interval(Kind::posture), 900);
}

// What one tick does to the counts, by idle time.
TEST_F(Engine, IdleThresholds) {
    struct Case {
        double idle;
        bool grows;
        bool resetsWalk;
    };
    // Below 120 s idle the counts grow, from 120 s they stand still, and from 300 s walk and eyes
    // go back to zero while water is kept. The pairs 119.9 and 120, and 299 and 300, hold both
    // limits in place.
    const Case cases[] = {{0, true, false},    {119.9, true, false}, {120, false, false},
                          {299, false, false}, {300, false, true},   {1000, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        Engine::health({{Kind::water, 120}, {Kind::walk, 60}, {Kind::eyes, 20}});
        // One engine serves all the cases, so water carries over from one to the next. This tick
        // makes the counts nonzero, so that a reset shows, and the checks compare with the values
        // read just after it.
        reminders.tick(15, 0);
        const double water = reminders.count(Kind::water);
        const double walk = reminders.count(Kind::walk);
        reminders.tick(10, c.idle);
        EXPECT_EQ(reminders.count(Kind::water), water + (c.grows ? 10 : 0));
        EXPECT_EQ(reminders.count(Kind::walk), c.resetsWalk ? 0 : walk + (c.grows ? 10 : 0));
        EXPECT_EQ(reminders.count(Kind::eyes) == 0, c.resetsWalk);
    }
}

TEST_F(Engine, AwayFiveMinutesResetsOnlyWalkEyesAndPosture) {
    health(
        {{Kind::water, 120}, {Kind::walk, 60}, {Kind::eyes, 20}, {Kind::posture, 30}, {Kind::stretch, 60}});
    active(119 * 60 - 600); // eyes and posture fire on the way; answer them
    // No banner may be left up, as the last check expects none after the break.
    while (reminders.due())
        reminders.done();
    const double water = reminders.count(Kind::water);
    const double stretch = reminders.count(Kind::stretch);
    // 300 s is the shortest idle time that counts as a break. Water and stretch keep their counts,
    // since sitting still elsewhere does not reset them.
    reminders.tick(10, 300);
    EXPECT_EQ(reminders.count(Kind::walk), 0);
    EXPECT_EQ(reminders.count(Kind::eyes), 0);
    EXPECT_EQ(reminders.count(Kind::posture), 0);
    EXPECT_EQ(reminders.count(Kind::water), water);
    EXPECT_EQ(reminders.count(Kind::stretch), stretch);
    EXPECT_FALSE(reminders.due());
}

TEST_F(Engine, KindFiresAtItsIntervalWithTheSound) {
    health({{Kind::eyes, 20}});
    // 1190 s is one step short of twenty minutes; the next step reaches exactly 1200 s and fires,
    // so the limit itself counts.
    active(20 * 60 - 10);
    EXPECT_FALSE(reminders.due());
    active(10);
    ASSERT_TRUE(reminders.due());
    EXPECT_EQ(*reminders.due(), Reminders::Due::health(Kind::eyes));
    EXPECT_EQ(env.sounds.played, QStringList{"Blow"});
    EXPECT_EQ(reminders.dueSince(), env.clock.now());
}

TEST_F(Engine, OneBannerAtATimeInKindThenListOrder) {
    health({{Kind::water, 60}, {Kind::walk, 60}});
    CustomReminder every = CustomReminder::make(env.clock.now());
    every.rule = Rule::interval;
    every.minutes = 60;
    reminders.save(every);
    // Water, walk and the interval reminder reach 3600 s on the same tick. Only the first is shown
    // and only one sound plays; the others stay ready and take their turn on the next active tick
    // after an answer.
    active(3600);
    EXPECT_EQ(dueSource(), Reminders::Source(Kind::water));
    EXPECT_EQ(env.sounds.played.size(), 1);
    reminders.done();
    active(10);
    EXPECT_EQ(dueSource(), Reminders::Source(Kind::walk));
    reminders.done();
    active(10);
    EXPECT_EQ(dueSource(), Reminders::Source(every.id));
    reminders.done();
    active(10);
    // Each answer set its own count back to zero, so nobody is left waiting.
    EXPECT_FALSE(reminders.due());
}

TEST_F(Engine, BannerTimesOutAfterThreeMinutesEvenWhileAway) {
    health({{Kind::water, 120}});
    active(7200);
    ASSERT_TRUE(reminders.due());
    env.clock.advance(180);
    // The user is away at 500 s idle, so nothing is counted, but the banner's own time limit still
    // runs by the clock. It ends after more than 180 s, not at 180 s.
    reminders.tick(10, 500);
    EXPECT_TRUE(reminders.due()) << "exactly 180 s is not yet over";
    env.clock.advance(1);
    reminders.tick(10, 500);
    EXPECT_FALSE(reminders.due());
    // Running out of time has the effect of Later: 7200 - 900 = 6300, which leaves 900 s to go.
    EXPECT_EQ(reminders.count(Kind::water), 7200 - 900);
    EXPECT_EQ(reminders.remaining(Kind::water), 900);
}

// "Later" and "Done" on each counted source.
TEST_F(Engine, AnswersOfCountedSources) {
    struct Case {
        qint64 minutes;
        bool later;
        double countAfter;
    };
    // Later sets the count to the interval less 900 s, but never below zero: 7200 - 900 = 6300,
    // while 600 - 900 becomes 0. Done gives 0 whatever the interval.
    const Case cases[] = {{120, true, 6300}, {10, true, 0}, {120, false, 0}, {45, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        health({{Kind::water, c.minutes}});
        // Clears what the previous case left. The first case ends at 6300 s, far beyond the second
        // case's 600 s, so this tick fires at once and the answer below zeroes it. Where nothing
        // is due, the answer does nothing and the count starts at 15 s. It then passes 7200 at
        // 7205, yet 6300 is expected, so Later is measured from the interval and not from the
        // overshoot.
        reminders.tick(15, 0);
        reminders.done();
        active(double(c.minutes) * 60);
        ASSERT_EQ(dueSource(), Reminders::Source(Kind::water));
        c.later ? reminders.expireDue() : reminders.done();
        EXPECT_FALSE(reminders.due());
        EXPECT_EQ(reminders.count(Kind::water), c.countAfter);
    }
}

TEST_F(Engine, SwitchingAKindOffZeroesItsCountAtTheNextActiveTick) {
    health({{Kind::walk, 60}});
    active(600);
    health({});
    // At 200 s idle the tick counts nothing and leaves the old count alone; only the active tick
    // after it clears the count.
    reminders.tick(10, 200);
    EXPECT_EQ(reminders.count(Kind::walk), 600) << "no active tick yet";
    reminders.tick(10, 0);
    EXPECT_EQ(reminders.count(Kind::walk), 0);
    EXPECT_EQ(reminders.remaining(Kind::walk), std::nullopt);
}

TEST_F(Engine, DailyReminderDoneAndLater) {
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 29, 55), QTimeZone("Europe/Berlin")));
    CustomReminder r = clockReminder(Rule::daily, QTime(9, 30));
    reminders.save(r);
    const QDateTime nine30(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(stored(r.id).nextFire, nine30);
    // Five seconds before to five seconds after 09:30.
    active(10);
    ASSERT_EQ(dueSource(), Reminders::Source(r.id));
    EXPECT_EQ(reminders.due()->symbol, "bell.fill");
    EXPECT_EQ(reminders.due()->message, "Stand-up");
    env.clock.set(nine30.addSecs(60));
    reminders.expireDue();
    // Later counts fifteen minutes from the moment of the answer, 09:31, and not from the planned
    // 09:30, so the next firing is 09:46.
    EXPECT_EQ(stored(r.id).nextFire, nine30.addSecs(60 + 900));
    // 890 s lead to 09:45:50, still too early; the next ten seconds reach 09:46 exactly.
    active(890);
    EXPECT_FALSE(reminders.due());
    active(10);
    ASSERT_TRUE(reminders.due());
    reminders.done();
    // The delay does not shift the daily time: after Done the next firing is 09:30 the next day.
    EXPECT_EQ(stored(r.id).nextFire, nine30.addDays(1));
    EXPECT_TRUE(stored(r.id).enabled);
}

TEST_F(Engine, ClockReminderWaitsForTheUserToComeBack) {
    CustomReminder r = clockReminder(Rule::once, QTime(10, 0));
    r.time = env.clock.now().addSecs(60);
    reminders.save(r);
    env.clock.advance(3600);
    // The moment passed long ago, but at 600 s idle nobody is there to see the banner, so it is
    // held back. The first tick with the user present shows it.
    reminders.tick(10, 600);
    EXPECT_FALSE(reminders.due());
    reminders.tick(10, 5);
    EXPECT_EQ(dueSource(), Reminders::Source(r.id));
}

TEST_F(Engine, OnceReminderDoneSwitchesItOffLaterKeepsItOn) {
    CustomReminder r = clockReminder(Rule::once, QTime(10, 0));
    r.time = env.clock.now().addSecs(30);
    reminders.save(r);
    // Three ticks end exactly on the reminder's moment, and reaching it is enough to fire.
    active(30);
    ASSERT_TRUE(reminders.due());
    reminders.expireDue();
    EXPECT_TRUE(stored(r.id).enabled);
    EXPECT_EQ(stored(r.id).nextFire, env.clock.now().addSecs(900));
    active(900);
    ASSERT_TRUE(reminders.due());
    reminders.done();
    EXPECT_FALSE(stored(r.id).enabled);
    EXPECT_EQ(stored(r.id).nextFire, std::nullopt);
    // Done switches a one-off off and clears its next firing, but the reminder stays in the list.
    EXPECT_EQ(store->settings().customReminders.size(), 1);
    reminders.done(); // nothing due: nothing happens
    EXPECT_FALSE(reminders.due());
}

TEST_F(Engine, OnceReminderForTheCurrentMinuteFiresAtTheNextActiveTick) {
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(14, 7, 0), Qt::UTC));
    CustomReminder r = clockReminder(Rule::once, QTime(0, 0));
    r.time = QDateTime(QDate(2026, 3, 2), QTime(14, 7, 30), Qt::UTC);
    env.clock.set(QDateTime(QDate(2026, 3, 2), QTime(14, 7, 10), Qt::UTC));
    reminders.save(r);
    // Seconds are respected: 14:07:30 is still ahead of 14:07:10, so the reminder is kept for
    // today although it falls in the current minute.
    EXPECT_EQ(stored(r.id).nextFire, r.time);
    // At 14:07:20 it is too early; the following two steps pass 14:07:30.
    active(10);
    EXPECT_FALSE(reminders.due());
    active(20);
    EXPECT_EQ(dueSource(), Reminders::Source(r.id));
}

TEST_F(Engine, WeekdaysDoneOnFridaySkipsTheWeekend) {
    // 2026-03-06 is a Friday.
    env.clock.set(QDateTime(QDate(2026, 3, 6), QTime(9, 29, 55), QTimeZone("Europe/Berlin")));
    CustomReminder r = clockReminder(Rule::weekdays, QTime(9, 30));
    reminders.save(r);
    active(10);
    ASSERT_TRUE(reminders.due());
    env.clock.set(QDateTime(QDate(2026, 3, 6), QTime(9, 31), QTimeZone("Europe/Berlin")));
    reminders.done();
    EXPECT_EQ(stored(r.id).nextFire, QDateTime(QDate(2026, 3, 9), QTime(9, 30), QTimeZone("Europe/Berlin")));
}

TEST_F(Engine, IntervalReminderSwitchSaveAndDelete) {
    // Health kinds are off so that none of them can take the banner from the interval reminder.
    health({});
    CustomReminder r = CustomReminder::make(env.clock.now());
    r.rule = Rule::interval;
    r.minutes = 45;
    reminders.save(r);
    EXPECT_EQ(stored(r.id).nextFire, std::nullopt);
    active(600);
    // 2700 s less the 600 s counted leaves 2100 s.
    EXPECT_EQ(reminders.remaining(r.id), 45 * 60 - 600);
    reminders.setEnabled(r.id, false);
    // Switching off through the engine clears the count at once, whereas a health kind switched
    // off in the settings waits for the next active tick.
    EXPECT_EQ(reminders.count(r.id), 0);
    active(600);
    EXPECT_EQ(reminders.count(r.id), 0) << "does not grow while off";
    EXPECT_EQ(reminders.remaining(r.id), std::nullopt);
    reminders.setEnabled(r.id, true);
    active(300);
    EXPECT_EQ(reminders.count(r.id), 300);
    r.title = "Renamed";
    reminders.save(r);
    EXPECT_EQ(reminders.count(r.id), 0) << "a save restarts the count";
    active(45 * 60);
    ASSERT_EQ(dueSource(), Reminders::Source(r.id));
    reminders.done();
    // Done starts a whole new interval.
    EXPECT_EQ(reminders.remaining(r.id), 45 * 60);
}

TEST_F(Engine, DeletingOrSwitchingOffTheShownReminderHidesItsBannerOnly) {
    health({});
    CustomReminder shown = clockReminder(Rule::once, QTime(0, 0));
    shown.time = env.clock.now().addSecs(5);
    CustomReminder other = clockReminder(Rule::daily, QTime(18, 0));
    reminders.save(shown);
    reminders.save(other);
    active(10);
    ASSERT_EQ(dueSource(), Reminders::Source(shown.id));
    // Removing a reminder that is not on the banner must leave the banner alone.
    reminders.remove(other.id);
    EXPECT_TRUE(reminders.due());
    reminders.setEnabled(shown.id, false);
    EXPECT_FALSE(reminders.due());

    reminders.setEnabled(shown.id, true);
    Preferences p = store->settings();
    // The other reminder is gone, so index 0 is the shown one. Its next firing is written straight
    // into the store to bring the banner up again without waiting.
    p.customReminders[0].nextFire = env.clock.now();
    store->setSettings(p);
    active(10);
    ASSERT_TRUE(reminders.due());
    reminders.remove(shown.id);
    EXPECT_FALSE(reminders.due());
    EXPECT_TRUE(store->settings().customReminders.isEmpty());
    reminders.expireDue(); // nothing due
}

TEST_F(Engine, SaveReplacesInPlaceOrAppends) {
    CustomReminder a = clockReminder(Rule::daily, QTime(8, 0));
    CustomReminder b = clockReminder(Rule::daily, QTime(9, 0));
    reminders.save(a);
    reminders.save(b);
    // The id stays the same, so this save must replace the first entry, not append a third. A
    // disabled reminder gets no next firing.
    a.title = "Edited";
    a.enabled = false;
    reminders.save(a);
    const QList<CustomReminder> list = store->settings().customReminders;
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].title, "Edited");
    EXPECT_EQ(list[0].nextFire, std::nullopt);
    EXPECT_EQ(list[1].id, b.id);
}

TEST_F(Engine, ClockReminderWhoseReminderIsGoneOnlyClearsTheBanner) {
    CustomReminder ghost = clockReminder(Rule::daily, QTime(9, 0));
    // Puts up a banner for a reminder that was never stored. Answering it must clear the banner
    // without adding the reminder to the list.
    reminders.setDue(Reminders::Due::reminder(ghost));
    reminders.expireDue();
    EXPECT_FALSE(reminders.due());
    EXPECT_TRUE(store->settings().customReminders.isEmpty());
}

TEST_F(Engine, RelaunchKeepsClockRemindersAndForgetsCounts) {
    health({{Kind::water, 120}});
    CustomReminder r = clockReminder(Rule::daily, QTime(9, 30));
    reminders.save(r);
    active(600);
    // A second engine on the same store stands in for a restart. Counts are held in the engine and
    // start at zero; the daily reminder is in the store and still fires at its moment.
    Reminders fresh(*store, env.clock, env.sounds);
    EXPECT_EQ(fresh.count(Kind::water), 0);
    EXPECT_FALSE(fresh.due());
    env.clock.set(*stored(r.id).nextFire);
    fresh.tick(10, 0);
    EXPECT_EQ(fresh.due()->source, Reminders::Source(r.id));
}

TEST(RemindersInert, WithoutAStoreNothingCountsOrFires) {
    // Built without a store, the engine has no settings to read, so ticks and answers do nothing
    // and even water has no interval.
    Reminders inert;
    inert.tick(15, 0);
    EXPECT_FALSE(inert.due());
    EXPECT_EQ(inert.interval(Kind::water), std::nullopt);
    inert.done();
}

// A daily reminder keeps its wall-clock time across both clock changes.
TEST(RemindersDaylightSaving, DailyAcrossBothChangesInLondon) {
    StoreEnvironment env;
    // Set up after the environment, so it is also undone before it, since locals are destroyed in
    // reverse order.
    ScopedCalendar london{"Europe/London", QStringLiteral("en_GB")};
    Store store(env.services());
    Reminders reminders(store, env.clock, env.sounds);
    const QTimeZone zone("Europe/London");
    struct Case {
        QDate answered; // "Done" at 09:31 that day
        QDateTime expected;
    };
    // The days between these firings last 23 and 25 hours. Adding 24 hours would give 10:30 in
    // spring and 08:30 in autumn, so the next firing must be found by date and clock time.
    const Case cases[] = {
        {QDate(2026, 3, 28), QDateTime(QDate(2026, 3, 29), QTime(9, 30), zone)},   // spring forward
        {QDate(2026, 10, 24), QDateTime(QDate(2026, 10, 25), QTime(9, 30), zone)}, // fall back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answered.toString(Qt::ISODate).toStdString());
        env.clock.set(QDateTime(c.answered, QTime(9, 29, 55), zone));
        CustomReminder r = CustomReminder::make(QDateTime(c.answered, QTime(9, 30), zone));
        r.rule = Rule::daily;
        reminders.save(r);
        env.clock.advance(10);
        reminders.tick(10, 0);
        ASSERT_TRUE(reminders.due());
        env.clock.set(QDateTime(c.answered, QTime(9, 31), zone));
        reminders.done();
        const CustomReminder after = *reminders.reminder(r.id);
        EXPECT_EQ(after.nextFire, c.expected);
        // Comparing two date-times compares instants, so the wall-clock time is checked
        // separately.
        EXPECT_EQ(after.nextFire->toTimeZone(zone).time(), QTime(9, 30));
        // The clock jumps from March to October for the next case, where this reminder would be
        // long overdue and could take the banner.
        reminders.remove(r.id);
    }
}

} // namespace
