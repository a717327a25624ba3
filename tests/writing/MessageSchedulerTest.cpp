/*
 * Drives a MessageScheduler against a test store, a hand-set clock and a calendar the test
 * controls, and judges it by the text, the on switch and the countdown it leaves behind. Settings
 * are written through the store, which tells the scheduler on a later turn, so the tests settle
 * before they look at what it did. Events reach it when tick() asks the provider given to its
 * constructor: the first fixture answers at once from a list, the second goes through
 * calendarEvents and a fake calendar that answers when told to. Countdowns are ended by calling
 * endCountdown() rather than by waiting.
 */
#include "writing/MessageScheduler.h"

#include "support/FakeCalendars.h"
#include "support/ScopedCalendar.h"
#include "support/StoreEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A scheduler on a test store, with the calendar's events in the test's hands.
struct SchedulerFixture : ::testing::Test {
    // Members are destroyed in reverse order, so at the end of a test the scheduler goes before
    // the store it was built on, and the store before its environment.
    StoreEnvironment env;
    std::unique_ptr<Store> store;
    // No value stands for a calendar that can't be read; an empty list is a readable calendar with
    // nothing in it.
    std::optional<QList<SignEvent>> events = QList<SignEvent>{};
    std::unique_ptr<MessageScheduler> scheduler;

    // What stored writes is in the settings before the scheduler exists, so the scheduler finds it
    // at construction instead of hearing of it as a change. A second call builds a new store and
    // scheduler on the same environment, which is how a restart is played.
    void start(const std::function<void(Preferences&)>& stored = {}) {
        store = std::make_unique<Store>(env.services());
        if (stored)
            store->updateSettings(stored);
        scheduler = std::make_unique<MessageScheduler>(
            *store, env.clock,
            [this](const QDateTime& from, const QDateTime& to, const MessageScheduler::Answer& answer) {
                if (!events) {
                    answer(std::nullopt);
                    return;
                }
                QList<SignEvent> window;
                // Both ends count, so an event starting exactly at the end of the window is handed
                // over. All-day and cancelled events are passed on too: leaving them out is the
                // scheduler's work, and the table of cases below depends on that.
                for (const SignEvent& e : *events)
                    if (e.start >= from && e.start <= to)
                        window.append(e);
                answer(window);
            });
        settle();
    }
    // The scheduler hears of settings one turn after they were written.
    // A change the scheduler writes in its turn comes back one turn later.
    static void settle() {
        // Two turns are needed at the least, one for the test's write and one for a write the
        // scheduler makes in answer. The event loop itself isn't run, so settling doesn't wait for
        // anything.
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::sendPostedEvents();
    }
    void set(const std::function<void(Preferences&)>& change) {
        store->updateSettings(change);
        settle();
    }
    // Text, switch and seconds go in one update, so the scheduler is never told of a half-made
    // message.
    void userMessage(const QString& text, bool on, qint64 seconds = 30) {
        set([&](Preferences& p) {
            p.messageText = text;
            p.messageOn = on;
            p.messageSeconds = seconds;
        });
    }
    SignEvent event(const QString& key, const QString& title, double secondsFromNow) const {
        // The offset is turned into whole milliseconds from the manual clock's present time. The
        // two flags say that the event is neither all-day nor cancelled.
        return SignEvent{key, title, env.clock.now().addMSecs(qint64(secondsFromNow * 1000)), false, false};
    }
    // Ending a countdown writes to the store, so the scheduler's own change has to come back to it
    // before the next step.
    void endCountdown() {
        scheduler->endCountdown();
        settle();
    }
    QString text() const { return store->settings().messageText; }
    bool on() const { return store->settings().messageOn; }
};

// Polling has to follow the setting at construction and at later changes in both directions.
TEST_F(SchedulerFixture, TheCalendarPollRunsOnlyWhileEventAlertsAreOn) {
    start([](Preferences& p) { p.messageEventAlerts = false; });
    EXPECT_FALSE(scheduler->polling());
    set([](Preferences& p) { p.messageEventAlerts = true; });
    EXPECT_TRUE(scheduler->polling());
    set([](Preferences& p) { p.messageEventAlerts = false; });
    EXPECT_FALSE(scheduler->polling());
}

TEST_F(SchedulerFixture, AMessageHidesAfterItsSecondsAndStaysWithZero) {
    start();
    EXPECT_FALSE(scheduler->countdown());
    userMessage(QStringLiteral("ON AIR"), true, 30);
    // The manual clock stands still between the write and this line, so the value is exactly 30
    // and needs no tolerance.
    EXPECT_EQ(scheduler->countdown(), 30.0);
    endCountdown();
    // Hiding turns the switch off and leaves the words, so the user can show the same message
    // again.
    EXPECT_FALSE(on());
    EXPECT_EQ(text(), QStringLiteral("ON AIR"));
    EXPECT_FALSE(scheduler->countdown());

    userMessage(QStringLiteral("Deep work"), true, 0);
    EXPECT_FALSE(scheduler->countdown()) << "until stopped";
    // A text of spaces and tabs shows nothing, so nothing counts down.
    userMessage(QStringLiteral(" \t "), true, 30);
    EXPECT_FALSE(scheduler->countdown());
}

TEST_F(SchedulerFixture, AMessageLeftOnGetsAFreshCountdownAtStart) {
    start([](Preferences& p) {
        p.messageText = QStringLiteral("Recording");
        p.messageOn = true;
        p.messageSeconds = 45;
    });
    // The message was already on when the scheduler was built, so these 45 seconds come from its
    // constructor and not from a settings change.
    EXPECT_EQ(scheduler->countdown(), 45.0);
}

TEST_F(SchedulerFixture, OnlyTheWatchedFieldsRestartTheCountdown) {
    start();
    userMessage(QStringLiteral("Hello"), true, 30);
    scheduler->endCountdown(); // the sign hides...
    // The store shows the sign off at once, though the scheduler has not yet heard of its own
    // write. The settle below delivers that before the message goes on again, so the two changes
    // aren't taken as one.
    EXPECT_FALSE(on());
    settle();
    userMessage(QStringLiteral("Hello"), true, 30);
    ASSERT_TRUE(scheduler->countdown());
    // ...a colour change leaves the running countdown as it is.
    set([](Preferences& p) { p.messageColor = QStringLiteral("pink"); });
    EXPECT_EQ(scheduler->countdown(), 30.0);
    set([](Preferences& p) { p.messageSeconds = 10; });
    EXPECT_EQ(scheduler->countdown(), 10.0);
}

// The alert's time with "until stopped": until the event starts, at least a minute.
TEST_F(SchedulerFixture, AnAlertUntilStoppedHidesAtItsEventButNotWithinAMinute) {
    start([](Preferences& p) { p.messageSeconds = 0; });
    scheduler->announce(QStringLiteral("Standup in 8 min"), env.clock.now().addSecs(8 * 60));
    settle();
    EXPECT_TRUE(on());
    // With no seconds set, the time comes from the event: 8 * 60 = 480.
    EXPECT_EQ(scheduler->countdown(), 480.0);
    endCountdown();
    scheduler->announce(QStringLiteral("Call in 1 min"), env.clock.now().addSecs(30));
    settle();
    // The event is 30 seconds away, which is lifted to the minute an alert stays at the least.
    EXPECT_EQ(scheduler->countdown(), 60.0);
    // With seconds set, those count for alerts too.
    set([](Preferences& p) { p.messageSeconds = 20; });
    // The new setting takes hold while the alert is still showing, replacing its 60 seconds.
    EXPECT_EQ(scheduler->countdown(), 20.0);
}

TEST_F(SchedulerFixture, AfterAnAlertTheUsersMessageIsBack) {
    struct Case {
        const char* name;
        bool onBefore;
    };
    // The off case matters because an alert turns the sign on by itself: the switch has to be
    // remembered along with the text, or a message the user had hidden would appear after the
    // alert.
    for (const Case c : {Case{"shown", true}, Case{"off", false}}) {
        SCOPED_TRACE(c.name);
        start();
        userMessage(QStringLiteral("Back at 3"), c.onBefore, 30);
        scheduler->announce(QStringLiteral("Review in 5 min"), env.clock.now().addSecs(300));
        settle();
        EXPECT_EQ(text(), QStringLiteral("Review in 5 min"));
        EXPECT_TRUE(on());
        endCountdown();
        EXPECT_EQ(text(), QStringLiteral("Back at 3"));
        EXPECT_EQ(on(), c.onBefore);
        EXPECT_FALSE(scheduler->showingAlert());
        // Shown again, it counts down afresh; off, nothing is pending.
        EXPECT_EQ(scheduler->countdown().has_value(), c.onBefore);
    }
}

TEST_F(SchedulerFixture, NestedAlertsRestoreTheMessageFromBeforeTheFirst) {
    events = QList<SignEvent>{};
    start([](Preferences& p) { p.messageEventLead = 10; });
    userMessage(QStringLiteral("Focus"), true, 0);
    // Both events lie within the 10-minute lead from the start, yet one tick announces one event:
    // Standup now, Lunch at the next tick. The second alert thus arrives while the first still
    // shows, and what it must set aside is "Focus", not "Standup in 5 min".
    events->append(event(QStringLiteral("a"), QStringLiteral("Standup"), 5 * 60));
    events->append(event(QStringLiteral("b"), QStringLiteral("Lunch"), 7 * 60));
    scheduler->tick();
    settle();
    EXPECT_EQ(text(), QStringLiteral("Standup in 5 min"));
    env.clock.advance(15);
    scheduler->tick();
    settle();
    // After 15 seconds Lunch is 420 - 15 = 405 seconds away, or 6.75 minutes, which is rounded up
    // to 7.
    EXPECT_EQ(text(), QStringLiteral("Lunch in 7 min"));
    // 6 min 45 s to Lunch.
    EXPECT_EQ(scheduler->countdown(), 405.0);
    endCountdown();
    EXPECT_EQ(text(), QStringLiteral("Focus"));
    EXPECT_TRUE(on());
    // Standup is still 270 seconds ahead and inside the lead, so only the memory of having
    // announced it keeps it from showing again.
    env.clock.advance(15);
    scheduler->tick();
    settle();
    EXPECT_EQ(text(), QStringLiteral("Focus")) << "each event is announced once";
}

TEST_F(SchedulerFixture, AnEditDuringAnAlertMakesItTheUsersMessage) {
    start();
    userMessage(QStringLiteral("Old"), false, 30);
    scheduler->announce(QStringLiteral("Alert"), env.clock.now().addSecs(120));
    settle();
    // New words typed over the alert end its alert state and drop the message set aside for it.
    // Had "Old" been kept, switching off below could bring it back.
    userMessage(QStringLiteral("New words"), true, 30);
    EXPECT_FALSE(scheduler->showingAlert());
    set([](Preferences& p) { p.messageOn = false; });
    EXPECT_EQ(text(), QStringLiteral("New words")) << "nothing is put back";
}

TEST_F(SchedulerFixture, AnnouncesTheEventsInsideTheLead) {
    struct Case {
        const char* name;
        // In minutes; the scheduler turns it into a window of seconds. The cases hold it between
        // one minute and a week, both ends included.
        qint64 lead;
        SignEvent event;
        QString shown; // empty: nothing announced
    };
    ManualClock& clock = env.clock;
    auto at = [&clock](double s) { return clock.now().addMSecs(qint64(s * 1000)); };
    // The times are fixed once, here, and stay right for each case because the clock doesn't move
    // in the loop. Minutes are rounded up: 61 seconds gives 2, and 59 or 30 give 1. A lead of 2^61
    // minutes would overflow 64 bits when multiplied by 60, so it has to be capped before that;
    // the cap is 7 * 86400 = 604800 seconds, or 10080 minutes, and an event 60 seconds past it is
    // left out.
    const QList<Case> cases = {
        {"61_seconds_is_2_minutes", 10, {"e1", "Sync", at(61)}, "Sync in 2 min"},
        {"30_seconds_is_1_minute", 10, {"e2", "Sync", at(30)}, "Sync in 1 min"},
        {"lead_0_is_one_minute", 0, {"e3", "Sync", at(59)}, "Sync in 1 min"},
        {"lead_below_0_is_one_minute", -5, {"e4", "Sync", at(61)}, ""},
        {"beyond_the_lead", 5, {"e5", "Sync", at(5 * 60 + 1)}, ""},
        {"at_the_lead", 5, {"e6", "Sync", at(5 * 60)}, "Sync in 5 min"},
        {"all_day", 10, {"e7", "Holiday", at(60), true, false}, ""},
        {"cancelled", 10, {"e8", "Sync", at(60), false, true}, ""},
        {"started", 10, {"e9", "Sync", at(0)}, ""},
        {"title_of_spaces", 10, {"e10", " \t ", at(120)}, "Event in 2 min"},
        {"title_trimmed", 10, {"e11", "  Retro  ", at(120)}, "Retro in 2 min"},
        // A stored lead too large for the window's seconds looks a week ahead.
        {"lead_past_any_window", qint64(1) << 61, {"e12", "Sync", at(61)}, "Sync in 2 min"},
        {"lead_at_most_a_week", qint64(1) << 61, {"e13", "Trip", at(7 * 86400 + 60)}, ""},
        {"lead_of_a_week", 7 * 24 * 60, {"e14", "Trip", at(7 * 86400)}, "Trip in 10080 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events = QList<SignEvent>{c.event};
        // The stored text is a marker: if it is still there after the tick, nothing was announced.
        // Each case also gets a new scheduler, so no announcement carries over.
        start([&c](Preferences& p) {
            p.messageEventLead = c.lead;
            p.messageText = QStringLiteral("mine");
        });
        scheduler->tick();
        settle();
        EXPECT_EQ(text(), c.shown.isEmpty() ? QStringLiteral("mine") : c.shown);
    }
}

TEST_F(SchedulerFixture, NoAlertsWhenSwitchedOffOrWithoutCalendarAccess) {
    events = QList<SignEvent>{event(QStringLiteral("x"), QStringLiteral("Sync"), 60)};
    start([](Preferences& p) { p.messageEventAlerts = false; });
    scheduler->tick();
    settle();
    EXPECT_FALSE(on());
    // The calendar is taken away before the alerts are turned on, so the event can't slip through
    // at the moment of the switch.
    events.reset();
    set([](Preferences& p) { p.messageEventAlerts = true; });
    scheduler->tick();
    settle();
    EXPECT_FALSE(on());
}

TEST_F(SchedulerFixture, ARestartAnnouncesAnEventInTheWindowAgain) {
    events = QList<SignEvent>{event(QStringLiteral("x"), QStringLiteral("Sync"), 120)};
    start();
    scheduler->tick();
    settle();
    EXPECT_EQ(text(), QStringLiteral("Sync in 2 min"));
    endCountdown();
    // The new scheduler has no memory of what the old one announced. The clock hasn't moved, so
    // the event is again 2 minutes ahead.
    start();
    scheduler->tick();
    settle();
    EXPECT_EQ(text(), QStringLiteral("Sync in 2 min"));
}

// Quitting while an alert shows saves the user's message, not the alert.
TEST_F(SchedulerFixture, QuittingDuringAnAlertKeepsTheUsersMessage) {
    start();
    userMessage(QStringLiteral("Do not disturb"), true, 0);
    scheduler->announce(QStringLiteral("Plan resets in 1 min"), env.clock.now().addSecs(60));
    settle();
    // The order matters: the scheduler first puts the user's message back into the settings, then
    // the store saves them. The other way round, the alert's words could be what is saved.
    scheduler->prepareForQuit();
    store->prepareForQuit();
    Store reopened(env.services());
    EXPECT_EQ(reopened.settings().messageText, QStringLiteral("Do not disturb"));
    EXPECT_TRUE(reopened.settings().messageOn);
}

// The delegate's events: read from the calendars for the window itself.
struct CalendarEventsFixture : SchedulerFixture {
    FakeCalendars calendars;
    QObject context;

    // Like start(), but with the provider that reads the calendars. The text "mine" again marks
    // that nothing was announced.
    void startOnCalendars(qint64 lead) {
        store = std::make_unique<Store>(env.services());
        store->updateSettings([lead](Preferences& p) {
            p.messageEventLead = lead;
            p.messageText = QStringLiteral("mine");
        });
        scheduler = std::make_unique<MessageScheduler>(*store, env.clock,
                                                       MessageScheduler::calendarEvents(calendars, &context));
        settle();
    }
    CalendarOccurrence occurrence(const QString& id, const QString& title, qint64 secondsFromNow,
                                  bool cancelled = false) const {
        const QDateTime start = env.clock.now().addSecs(secondsFromNow).toUTC();
        return CalendarOccurrence{.eventId = id,
                                  .title = title,
                                  .start = start,
                                  .end = start.addSecs(1800),
                                  .allDay = false,
                                  .calendarId = QStringLiteral("personal"),
                                  .cancelled = cancelled};
    }
    // A tick only sends the request, and the event is announced once the answer is in. When an
    // earlier read still serves the tick, there is no request to answer.
    void tickAndAnswer() {
        scheduler->tick();
        calendars.answerAll();
        settle();
    }
};

TEST_F(CalendarEventsFixture, ACancelledMeetingIsNotAnnouncedAndTheNextOneIs) {
    calendars.current = Calendars::Access::granted;
    startOnCalendars(10);
    calendars.occurrences = {occurrence(QStringLiteral("standup"), QStringLiteral("Standup"), 3 * 60, true),
                             occurrence(QStringLiteral("review"), QStringLiteral("Review"), 6 * 60)};
    tickAndAnswer();
    // The cancelled meeting is nearer but doesn't use up the tick: Review is announced in the same
    // one.
    EXPECT_EQ(text(), QStringLiteral("Review in 6 min"));
    env.clock.advance(15);
    tickAndAnswer();
    EXPECT_EQ(text(), QStringLiteral("Review in 6 min")) << "the cancelled one never comes";
}

TEST_F(CalendarEventsFixture, AnEventJustAfterMidnightIsSeenBeforeIt) {
    ScopedCalendar zone("Europe/Berlin", QStringLiteral("de_DE"));
    // The meeting is 8 minutes after 23:55, at 00:03 the next day, while the 10-minute window
    // reaches 00:05.
    env.clock.set(QDateTime(QDate(2026, 3, 10), QTime(23, 55), QTimeZone("Europe/Berlin")));
    calendars.current = Calendars::Access::granted;
    startOnCalendars(10);
    calendars.occurrences = {occurrence(QStringLiteral("late"), QStringLiteral("Deploy"), 8 * 60)};
    scheduler->tick();
    ASSERT_EQ(calendars.requests.size(), 1);
    // The window reaches past midnight: the read is of the lead, not of the day.
    EXPECT_EQ(calendars.requests[0].start, env.clock.now().toUTC());
    // The end lies beyond the lead because a read takes in extra time, to serve later polls as
    // well.
    EXPECT_GT(calendars.requests[0].end, env.clock.now().addSecs(10 * 60).toUTC());
    calendars.answerAll();
    settle();
    EXPECT_EQ(text(), QStringLiteral("Deploy in 8 min"));
}

TEST_F(CalendarEventsFixture, NothingWithoutAccessOrWhenTheReadFailsOrComesLate) {
    startOnCalendars(10);
    calendars.occurrences = {occurrence(QStringLiteral("a"), QStringLiteral("Sync"), 120)};
    scheduler->tick();
    EXPECT_TRUE(calendars.requests.isEmpty()) << "the store is not asked without access";
    calendars.current = Calendars::Access::granted;
    scheduler->tick();
    ASSERT_EQ(calendars.requests.size(), 1);
    // The flag makes this read fail. The request is taken out of the list, so answerAll() below
    // can't answer it a second time. A failed read leaves nothing to reuse, and the next tick asks
    // again.
    calendars.answer(calendars.requests.takeFirst(), true);
    settle();
    EXPECT_EQ(text(), QStringLiteral("mine"));
    // A read that a later tick overtook is dropped; the later one counts.
    scheduler->tick();
    scheduler->tick();
    ASSERT_EQ(calendars.requests.size(), 2);
    // The older request is answered first and does hold the event, so the unchanged text shows
    // that its answer was dropped.
    calendars.answer(calendars.requests.takeFirst());
    settle();
    EXPECT_EQ(text(), QStringLiteral("mine"));
    calendars.answerAll();
    settle();
    EXPECT_EQ(text(), QStringLiteral("Sync in 2 min"));
}

// A read reaches past the window and answers the polls after it: the store is
// asked again once it says something changed, or the window leaves the read.
TEST_F(CalendarEventsFixture, OneReadServesThePollsUntilTheCalendarsChange) {
    calendars.current = Calendars::Access::granted;
    startOnCalendars(10);
    calendars.occurrences = {occurrence(QStringLiteral("review"), QStringLiteral("Review"), 6 * 60)};
    tickAndAnswer();
    EXPECT_EQ(text(), QStringLiteral("Review in 6 min"));
    env.clock.advance(15);
    scheduler->tick();
    EXPECT_TRUE(calendars.requests.isEmpty()) << "answered from the read";

    calendars.announceChange();
    scheduler->tick();
    ASSERT_EQ(calendars.requests.size(), 1);
    // A change while that read is on its way: its answer counts once, and
    // the next poll reads again.
    calendars.announceChange();
    // The answer is older than the second change, so it may be used for this poll but not kept for
    // the next.
    calendars.answerAll();
    settle();
    scheduler->tick();
    ASSERT_EQ(calendars.requests.size(), 1);
    calendars.answerAll();
    settle();

    scheduler->tick();
    EXPECT_TRUE(calendars.requests.isEmpty());
    // The last read reached keptBeyondSeconds past the lead, so moving the clock one second more
    // than that puts the window's end outside it.
    env.clock.advance(MessageScheduler::keptBeyondSeconds + 1);
    scheduler->tick();
    EXPECT_EQ(calendars.requests.size(), 1) << "the window has left the read";
}

} // namespace
