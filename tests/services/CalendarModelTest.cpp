/*
 * Checks CalendarModel against a fake calendar store and a clock set by hand. Access questions
 * wait in the fake until answerProbes, and loads wait in calendars.requests until answerAll or
 * answer, so a test can look at the state between asking and answering. The usual path is a model
 * with granted access, a refresh, a look at the requested window, then an answer and a check of
 * events(). Signal counts show that an unchanged answer publishes nothing. Expected times are in
 * UTC while the user's calendar is London's, one hour ahead in summer.
 */
#include "services/CalendarModel.h"
#include "support/FakeCalendars.h"
#include "support/ManualClock.h"
#include "support/ScopedCalendar.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using Access = CalendarModel::Access;

namespace {

// Counts a signal's emissions.
struct Emissions {
    int count = 0;
    template <typename Sender, typename Signal> Emissions(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, [this] { ++count; });
    }
};

QDateTime utc(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The title is optional because a missing one differs from an empty one: std::nullopt is listed as
// "Untitled", an empty string stays empty. A test sets the all-day flag afterwards.
CalendarOccurrence occurrence(QString id, QDateTime start, QDateTime end, QString calendar = "personal",
                              std::optional<QString> title = QStringLiteral("Event")) {
    return CalendarOccurrence{std::move(id), std::move(title), start, end, false, std::move(calendar)};
}

// London, where 29 March 2026 has 23 hours and 25 October 25.
struct CalendarModelFixture : ::testing::Test {
    ScopedCalendar zone{"Europe/London", QStringLiteral("en_GB")};
    ManualClock clock{utc(2026, 6, 10, 14)}; // 15:00 in London
    FakeCalendars calendars;

    // With a store that has not answered yet, creation asks once and the answer here grants
    // access. The grant starts a load at once, so a day request is already waiting; tests that
    // count requests clear the list first.
    std::unique_ptr<CalendarModel> grantedModel() {
        auto model = std::make_unique<CalendarModel>(calendars, clock);
        calendars.answerProbes(Calendars::Access::granted);
        return model;
    }
};

} // namespace

TEST_F(CalendarModelFixture, AccessFollowsTheStoresFirstAnswer) {
    CalendarModel model(calendars, clock);
    EXPECT_EQ(model.access(), Access::unknown);
    EXPECT_EQ(calendars.probes, 1);
    Emissions changed(&model, &CalendarModel::accessChanged);

    calendars.answerProbes(Calendars::Access::denied);
    EXPECT_EQ(model.access(), Access::denied);
    EXPECT_EQ(changed.count, 1);
    EXPECT_TRUE(calendars.requests.isEmpty()); // nothing is read without access

    // The same answer again publishes nothing.
    model.applicationDidBecomeActive();
    calendars.answerProbes(Calendars::Access::denied);
    EXPECT_EQ(changed.count, 1);

    model.applicationDidBecomeActive();
    calendars.answerProbes(Calendars::Access::granted);
    EXPECT_EQ(model.access(), Access::granted);
    EXPECT_EQ(changed.count, 2);
    EXPECT_EQ(calendars.requests.size(), 1); // granted access loads at once
}

// An answer the store already holds is taken over at creation without a probe. Unlike a grant that
// arrives later, it starts no load, so the caller has to refresh.
TEST_F(CalendarModelFixture, AStoreThatAnsweredBeforeIsNotAskedAgainAtCreation) {
    calendars.current = Calendars::Access::granted;
    CalendarModel model(calendars, clock);
    EXPECT_EQ(model.access(), Access::granted);
    EXPECT_EQ(calendars.probes, 0);
    EXPECT_TRUE(calendars.requests.isEmpty()); // nothing loads until asked
}

// The windows start at the start of today in the user's calendar and span
// one or seven calendar days, so days of 23 or 25 hours stay whole.
TEST_F(CalendarModelFixture, DayAndWeekWindowsAreCalendarDays) {
    struct Case {
        const char* name;
        QDateTime now;
        bool weekly;
        QDateTime start;
        QDateTime end;
    };
    // The bounds are local midnights. On 10 June London is an hour ahead of UTC, so the day runs
    // from 23:00 on the 9th to 23:00 on the 10th. On 29 March it runs from 00:00 to 23:00 UTC. The
    // weeks across the two changes last 167 and 169 hours, so adding 7 times 24 hours would miss
    // both ends by an hour.
    const Case cases[] = {
        {"summer day", utc(2026, 6, 10, 14), false, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23)},
        {"summer week", utc(2026, 6, 10, 14), true, utc(2026, 6, 9, 23), utc(2026, 6, 16, 23)},
        {"just after midnight", utc(2026, 6, 9, 23, 0), false, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23)},
        {"just before midnight", utc(2026, 6, 10, 22, 59), false, utc(2026, 6, 9, 23), utc(2026, 6, 10, 23)},
        {"spring-forward day, 23 h", utc(2026, 3, 29, 12), false, utc(2026, 3, 29, 0), utc(2026, 3, 29, 23)},
        {"week across spring forward", utc(2026, 3, 26, 12), true, utc(2026, 3, 26, 0), utc(2026, 4, 1, 23)},
        {"fall-back day, 25 h", utc(2026, 10, 25, 12), false, utc(2026, 10, 24, 23), utc(2026, 10, 26, 0)},
        {"week across fall back", utc(2026, 10, 22, 12), true, utc(2026, 10, 21, 23), utc(2026, 10, 29, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        calendars.requests.clear();
        auto model = grantedModel();
        // Drops the load a grant may have started, so that the one request counted below comes
        // from refresh.
        calendars.requests.clear();
        model->refresh(c.weekly);
        ASSERT_EQ(calendars.requests.size(), 1);
        EXPECT_EQ(calendars.requests[0].start, c.start);
        EXPECT_EQ(calendars.requests[0].end, c.end);
        EXPECT_EQ(model->weekly(), c.weekly);
    }
}

TEST_F(CalendarModelFixture, LoadsTheWindowsEventsInStartOrderWithCalendarColours) {
    // "work" has an empty colour and "gone" below is not listed at all; both fall back to
    // systemBlue().
    calendars.calendars = {
        {"personal", "Personal", "#ff8800"}, {"work", "Work", ""}, // no colour
    };
    auto allDay = occurrence("personal/holiday", utc(2026, 6, 9, 23), utc(2026, 6, 10, 23), "personal",
                             QStringLiteral("Holiday"));
    allDay.allDay = true;
    // The all-day event starts earliest but stands second here, so the expected order can only
    // come from sorting by start.
    calendars.occurrences = {
        occurrence("work/standup", utc(2026, 6, 10, 8), utc(2026, 6, 10, 9), "work"), // 09:00-10:00
        allDay,                                                                       // today, all day
        occurrence("personal/untitled", utc(2026, 6, 10, 8), utc(2026, 6, 10, 8, 30), "personal",
                   std::nullopt), // same start
        occurrence("personal/empty", utc(2026, 6, 10, 12), utc(2026, 6, 10, 13), "personal", QString()),
        occurrence("gone/event", utc(2026, 6, 10, 16), utc(2026, 6, 10, 17), "gone"), // unknown calendar
        occurrence("personal/tomorrow", utc(2026, 6, 11, 8), utc(2026, 6, 11, 9)),    // outside the day
    };
    auto model = grantedModel();
    Emissions changed(model.get(), &CalendarModel::eventsChanged);
    calendars.answerAll();
    EXPECT_EQ(changed.count, 1);

    struct Expected {
        QString title;
        QColor color;
        bool allDay;
    };
    const QColor orange(0xff, 0x88, 0x00);
    // Tomorrow's event is missing because it starts after the window's end at 23:00 UTC on the
    // 10th. The stand-up and the untitled event both start at 08:00 and keep the store's order.
    const QList<Expected> expected{
        {"Holiday", orange, true},
        {"Event", CalendarModel::systemBlue(), false}, // the store's order for equal starts
        {"Untitled", orange, false},
        {"", orange, false},
        {"Event", CalendarModel::systemBlue(), false},
    };
    const QList<CalEvent> events = model->events();
    ASSERT_EQ(events.size(), expected.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].title, expected[i].title);
        EXPECT_EQ(events[i].color, expected[i].color);
        EXPECT_EQ(events[i].allDay, expected[i].allDay);
    }
    // The id joins the identifier and the start in seconds since 1970: 08:00 UTC on 10 June 2026
    // is 1781078400.
    EXPECT_EQ(events[1].id, "work/standup-1781078400.0");
    EXPECT_EQ(events[0].start, utc(2026, 6, 9, 23));

    // The same contents again publish nothing.
    model->refresh();
    calendars.answerAll();
    EXPECT_EQ(changed.count, 1);
}

TEST(CalEventId, IdentifierDashAndShortestSecondsWithAFraction) {
    struct Case {
        QString event;
        QDateTime start;
        QString id;
    };
    // The fraction is written even when it is zero, with no more digits than needed: 500 ms gives
    // .5 and 1 ms gives .001. A start before 1970 keeps its minus sign after the dash, as in
    // "abc--1.5".
    const Case cases[] = {
        {"abc", QDateTime::fromMSecsSinceEpoch(1781078400000, Qt::UTC), "abc-1781078400.0"},
        {"abc", QDateTime::fromMSecsSinceEpoch(1781078400500, Qt::UTC), "abc-1781078400.5"},
        {"abc", QDateTime::fromMSecsSinceEpoch(1781078400001, Qt::UTC), "abc-1781078400.001"},
        {"abc", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), "abc-0.0"},
        {"abc", QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC), "abc--1.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalEvent::occurrenceId(c.event, c.start), c.id);

    // No identifier: a fresh upper-case UUID each time.
    const QString a = CalEvent::occurrenceId({}, cases[0].start);
    const QString b = CalEvent::occurrenceId({}, cases[0].start);
    EXPECT_TRUE(
        QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}-1781078400\\.0$")
            .match(a)
            .hasMatch())
        << a.toStdString();
    // Same start, yet two ids: without an identifier an id has to be kept, since it cannot be
    // worked out again.
    EXPECT_NE(a, b);
}

TEST_F(CalendarModelFixture, OccurrencesOfARepeatingEventHaveTheirOwnIds) {
    // Eight daily occurrences share one identifier and start at 07:00 UTC from 10 to 17 June. The
    // week ends at 23:00 UTC on the 16th, which leaves the last one out.
    for (int d = 0; d < 8; ++d)
        calendars.occurrences.append(
            occurrence("personal/daily", utc(2026, 6, 10 + d, 7), utc(2026, 6, 10 + d, 7, 15)));
    auto model = grantedModel();
    calendars.requests.clear();
    model->refresh(true);
    calendars.answerAll();
    const QList<CalEvent> events = model->events();
    ASSERT_EQ(events.size(), 7); // today and six more; the eighth is past the window
    QSet<QString> ids;
    for (const CalEvent& e : events)
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), events.size());
}

TEST_F(CalendarModelFixture, RefreshWithoutAFlagKeepsTheWindowAndChangeNoticesReload) {
    auto model = grantedModel();
    model->refresh(true);
    calendars.requests.clear();
    model->refresh();
    ASSERT_EQ(calendars.requests.size(), 1);
    // The end tells the windows apart: a day would end on 10 June, a week ends on the 16th.
    EXPECT_EQ(calendars.requests[0].end, utc(2026, 6, 16, 23));

    calendars.requests.clear();
    calendars.announceChange();
    ASSERT_EQ(calendars.requests.size(), 1);
    EXPECT_EQ(calendars.requests[0].end, utc(2026, 6, 16, 23));
    EXPECT_TRUE(model->weekly());
}

// Loads answer out of order; the newest request decides, and a failed or late
// one leaves the list alone.
TEST_F(CalendarModelFixture, OnlyTheNewestLoadCounts) {
    calendars.occurrences = {occurrence("personal/a", utc(2026, 6, 10, 8), utc(2026, 6, 10, 9))};
    auto model = grantedModel();
    // Taken out of the queue unanswered: this is the day request that the grant started, now older
    // than the weekly one.
    const auto first = calendars.requests.takeFirst();
    model->refresh(true);
    const auto second = calendars.requests.takeFirst();
    // Added after both requests were made, since the fake answers from the list as it stands when
    // answering. 12 June is inside the week but outside the day, so accepting the late day answer
    // would leave one event.
    calendars.occurrences.append(occurrence("personal/b", utc(2026, 6, 12, 8), utc(2026, 6, 12, 9)));

    calendars.answer(second);
    EXPECT_EQ(model->events().size(), 2);
    calendars.answer(first); // the day window, late
    EXPECT_EQ(model->events().size(), 2);

    model->refresh();
    // A day load that succeeded would leave one event, so two show that the failure kept the
    // weekly list.
    calendars.answer(calendars.requests.takeFirst(), /*fail=*/true);
    EXPECT_EQ(model->events().size(), 2);
}

TEST_F(CalendarModelFixture, RevokedAccessKeepsTheLastListAndStopsLoading) {
    calendars.occurrences = {occurrence("personal/a", utc(2026, 6, 10, 8), utc(2026, 6, 10, 9))};
    auto model = grantedModel();
    model->refresh(false);
    calendars.answerAll();
    ASSERT_EQ(model->events().size(), 1);

    model->applicationDidBecomeActive();
    calendars.answerProbes(Calendars::Access::denied);
    EXPECT_EQ(model->access(), Access::denied);
    calendars.occurrences.clear();
    model->refresh(true);
    calendars.announceChange();
    EXPECT_TRUE(calendars.requests.isEmpty());
    EXPECT_EQ(model->events().size(), 1);
    EXPECT_TRUE(model->weekly()); // the flag is still taken
}

TEST_F(CalendarModelFixture, ARequestReturnsAtOnceAndAGrantFillsTheEvents) {
    calendars.occurrences = {occurrence("personal/a", utc(2026, 6, 10, 8), utc(2026, 6, 10, 9))};
    CalendarModel model(calendars, clock);
    calendars.answerProbes(Calendars::Access::denied);
    Emissions notices(&CalendarAccessNotice::shared(), &CalendarAccessNotice::posted);
    std::optional<bool> answer;

    // The call is given the store and not the model, yet the model has to follow the answer and
    // load without a refresh.
    CalendarModel::requestFullAccess(calendars, [&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, std::nullopt); // nothing answered yet
    EXPECT_EQ(notices.count, 0);
    calendars.answerProbes(Calendars::Access::granted);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(model.access(), Access::granted);
    calendars.answerAll();
    EXPECT_EQ(model.events().size(), 1);

    // A refusal posts the notice as well.
    model.requestAccess();
    calendars.answerProbes(Calendars::Access::denied);
    EXPECT_EQ(notices.count, 2);
    EXPECT_EQ(model.access(), Access::denied);
}

TEST_F(CalendarModelFixture, OpeningTheSettingsGoesToTheStore) {
    CalendarModel::openPrivacySettings(calendars);
    EXPECT_EQ(calendars.settingsOpened, 1);
}
