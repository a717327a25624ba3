/*
 * Shows CalendarPane as a widget over a fake store and a hand-set clock, and reads back what it
 * lists, titles and asks for. A test adds its events, makes the model with a chosen access and
 * then calls show(), which also answers the load that showing starts. The Week button writes the
 * weeklyCalendar setting in the Store; the pane follows that setting whoever writes it and hands
 * the choice to the model. Checks compare described(), a text form of the pane's lines, or the end
 * of the requested window.
 */
#include "services/CalendarPane.h"

#include "support/FakeCalendars.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace widgettest;
using Content = CalendarPane::Content;
using Kind = CalendarPane::Line::Kind;

namespace {

// Berlin, Monday 2 March 2026; the clock at 11:00 local time.
struct CalendarPaneFixture : ::testing::Test {
    // The order of these members matters: the store is built from env, and the pane, built on
    // model, store and clock, stands last so that it is destroyed before them.
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    FakeCalendars calendars;
    std::unique_ptr<CalendarModel> model;
    std::unique_ptr<CalendarPane> pane;

    void SetUp() override {
        env.clock.set(local(2, 11, 0));
        calendars.calendars = {{"work", "Work", "#4dabf7"}, {"home", "Home", "#69db7c"}};
    }

    QDateTime local(int day, int h, int m) const {
        return Calendar::current().moment(QDate(2026, 3, day), QTime(h, m));
    }
    void event(const char* id, int day, int h, int m, int endDay, int endH, int endM, const char* title,
               bool allDay = false) {
        calendars.occurrences.append(CalendarOccurrence{id, QString::fromUtf8(title), local(day, h, m),
                                                        local(endDay, endH, endM), allDay, "work"});
    }
    void makeModel(Calendars::Access access) {
        // Set before the model exists, because creation takes over an answer the store already
        // has. With unknown access, creation sends a probe that stays open until the test answers
        // it.
        calendars.current = access;
        model = std::make_unique<CalendarModel>(calendars, env.clock);
    }
    // Showing the pane starts the load, so events are processed once before the answer and once
    // after it, to let the rows be built. Occurrences must be in the fake's list by now to appear.
    CalendarPane& show(QSize size = QSize(210, 300)) {
        pane = std::make_unique<CalendarPane>(*model, *store, env.clock);
        pane->resize(size);
        pane->show();
        QApplication::processEvents();
        calendars.answerAll();
        QApplication::processEvents();
        return *pane;
    }
    // The list as "kind text" lines, "~" marking an event that is over.
    QStringList described() const {
        QStringList out;
        for (const CalendarPane::Line& l : pane->lines()) {
            switch (l.kind) {
            case Kind::dayTitle:
                out << "# " + l.text;
                break;
            case Kind::nowMarker:
                out << "now " + l.text;
                break;
            case Kind::event:
                // For an event, text is the time or "all-day" and title its name. The + binds
                // tighter than <<, so the line goes in as one string.
                out << (l.over ? "~" : "") + l.text + " " + l.title;
                break;
            }
        }
        return out;
    }
};

} // namespace

TEST_F(CalendarPaneFixture, TheDayListDimsWhatIsOverAndMarksNowAboveTheFirstEventNotBegun) {
    event("a", 2, 9, 0, 2, 10, 0, "Stand-up");
    event("b", 2, 10, 30, 2, 11, 30, "Design review");
    event("c", 2, 14, 0, 2, 15, 0, "Dentist");
    makeModel(Calendars::Access::granted);
    EXPECT_TRUE(calendars.requests.isEmpty()); // nothing loads until the pane shows
    CalendarPane& view = show();
    EXPECT_EQ(view.content(), Content::events);
    EXPECT_EQ(view.title(), "Today");
    EXPECT_EQ(view.dateText(), "Mon 2 Mar");
    EXPECT_TRUE(view.dayButton()->isChecked());
    // At 11:00 the stand-up has been over since 10:00 and is dimmed. The review runs until 11:30
    // and is not. The dentist at 14:00 is the first event not begun, so the marker stands above
    // it.
    EXPECT_EQ(described(),
              (QStringList{"~09:00 Stand-up", "10:30 Design review", "now 11:00", "14:00 Dentist"}));
    render(view, "services", "calendar-day");

    // Every event begun: the marker after the last; none begun: before the first.
    env.clock.set(local(2, 18, 0));
    // No events are processed after the clock moves, so lines() has to give the new time at once.
    EXPECT_EQ(described().last(), "now 18:00");
    env.clock.set(local(2, 8, 0));
    EXPECT_EQ(described().first(), "now 08:00");
}

TEST_F(CalendarPaneFixture, AnAllDayEventCountsAsBegunSoTheMarkerNeverStandsAboveIt) {
    event("h", 2, 0, 0, 3, 0, 0, "Holiday", true);
    event("c", 2, 14, 0, 2, 15, 0, "Dentist");
    makeModel(Calendars::Access::granted);
    show();
    EXPECT_EQ(described(), (QStringList{"all-day Holiday", "now 11:00", "14:00 Dentist"}));
}

TEST_F(CalendarPaneFixture, WeekWritesTheSettingReloadsSevenDaysAndGroupsByStartDay) {
    event("y", 1, 22, 0, 2, 12, 0, "Night shift"); // began yesterday, still running
    event("a", 2, 9, 0, 2, 10, 0, "Stand-up");
    event("b", 4, 9, 30, 4, 10, 0, "Planning");
    event("c", 4, 16, 0, 4, 17, 0, "Gym");
    makeModel(Calendars::Access::granted);
    CalendarPane& view = show();
    calendars.requests.clear();

    click(*view.weekButton());
    QApplication::processEvents();
    EXPECT_TRUE(store->settings().weeklyCalendar);
    EXPECT_EQ(view.title(), "Next 7 days");
    EXPECT_TRUE(view.weekButton()->isChecked());
    ASSERT_EQ(calendars.requests.size(), 1);
    // Seven calendar days from 2 March end at local midnight on the 9th.
    EXPECT_EQ(calendars.requests[0].end, local(9, 0, 0).toUTC());
    calendars.answerAll();
    QApplication::processEvents();
    // The night shift began on Sunday and is listed under its own start day, before Today. Days
    // without events, such as Tuesday, get no heading, and the week list has no now marker.
    EXPECT_EQ(described(), (QStringList{"# Sunday 1", "22:00 Night shift", "# Today", "~09:00 Stand-up",
                                        "# Wednesday 4", "09:30 Planning", "16:00 Gym"}));
    render(view, "services", "calendar-week");

    // Pressing Week again writes the same value and reloads nothing.
    click(*view.weekButton());
    QApplication::processEvents();
    EXPECT_TRUE(calendars.requests.isEmpty());
    EXPECT_TRUE(store->settings().weeklyCalendar);

    // Another writer of the setting is followed too.
    store->updateSettings([](Preferences& p) { p.weeklyCalendar = false; });
    EXPECT_EQ(view.title(), "Today");
    ASSERT_EQ(calendars.requests.size(), 1);
    EXPECT_EQ(calendars.requests[0].end, local(3, 0, 0).toUTC());
}

TEST_F(CalendarPaneFixture, WithNoEventsTheTextFollowsTheChoice) {
    makeModel(Calendars::Access::granted);
    CalendarPane& view = show();
    EXPECT_EQ(view.content(), Content::nothing);
    EXPECT_EQ(view.emptyText(), "No events today");
    click(*view.weekButton());
    calendars.answerAll();
    QApplication::processEvents();
    EXPECT_EQ(view.content(), Content::nothing);
    EXPECT_EQ(view.emptyText(), "Nothing scheduled this week");
}

TEST_F(CalendarPaneFixture, WithoutAccessThePromptAsksForItAndTheAnswerFillsThePane) {
    event("a", 2, 14, 0, 2, 15, 0, "Dentist");
    makeModel(Calendars::Access::unknown);
    CalendarPane& view = show();
    EXPECT_EQ(view.content(), Content::connect);
    EXPECT_EQ(view.promptButton(), "Connect Calendar");
    EXPECT_EQ(view.promptMessage(),
              "See today's events beside your tasks. Read-only, stays on this computer.");
    EXPECT_TRUE(calendars.requests.isEmpty());
    render(view, "services", "calendar-connect");

    // Creation already asked once, so the count is compared with its value before the click.
    const int probes = calendars.probes;
    click(*view.promptChip());
    EXPECT_EQ(calendars.probes, probes + 1); // the request asks the store
    calendars.answerProbes(Calendars::Access::granted);
    calendars.answerAll();
    QApplication::processEvents();
    EXPECT_EQ(view.content(), Content::events);
    EXPECT_EQ(described(), (QStringList{"now 11:00", "14:00 Dentist"}));
}

TEST_F(CalendarPaneFixture, WithAccessOffThePromptOpensSettingsAndTheSwitchStillWrites) {
    makeModel(Calendars::Access::denied);
    CalendarPane& view = show();
    EXPECT_EQ(view.content(), Content::openSettings);
    EXPECT_EQ(view.promptMessage(), "Calendar access is off.");
    EXPECT_EQ(view.promptButton(), "Open Settings");
    render(view, "services", "calendar-no-access");
    click(*view.promptChip());
    EXPECT_EQ(calendars.settingsOpened, 1);

    click(*view.weekButton());
    EXPECT_TRUE(store->settings().weeklyCalendar);
    EXPECT_TRUE(model->weekly()); // the model takes the flag
    EXPECT_EQ(view.content(), Content::openSettings);
    EXPECT_TRUE(calendars.requests.isEmpty());
}

TEST_F(CalendarPaneFixture, AHiddenPaneLoadsNothingAndTakesTheSettingWhenItShowsAgain) {
    makeModel(Calendars::Access::granted);
    CalendarPane& view = show();
    view.hide();
    calendars.requests.clear();
    // While hidden the pane follows the setting in its title but asks for nothing; the weekly load
    // is made up for on showing.
    store->updateSettings([](Preferences& p) { p.weeklyCalendar = true; });
    EXPECT_TRUE(calendars.requests.isEmpty());
    EXPECT_EQ(view.title(), "Next 7 days");
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(calendars.requests.size(), 1);
    EXPECT_EQ(calendars.requests[0].end, local(9, 0, 0).toUTC());
}

TEST_F(CalendarPaneFixture, AnEventTakesItsCalendarsColourAndFollowsAChangeOfIt) {
    event("a", 2, 14, 0, 2, 15, 0, "Dentist");
    makeModel(Calendars::Access::granted);
    CalendarPane& view = show();
    // Index 0 holds the now marker at 11:00, so the dentist sits at index 1.
    ASSERT_EQ(view.lines().size(), 2);
    EXPECT_EQ(view.lines()[1].color, QColor("#4dabf7"));
    // Kept to compare addresses; the old rows may be gone by then, so these pointers must not be
    // followed.
    const QList<QWidget*> before = view.findChildren<QWidget*>();

    // Only the colour changes, so the model must count it as part of an event's contents, or it
    // would publish nothing and the rows would keep the old one.
    calendars.calendars[0].colorHex = "#ff8787";
    calendars.announceChange();
    calendars.answerAll();
    QApplication::processEvents();
    EXPECT_EQ(view.lines()[1].color, QColor("#ff8787"));
    // The rows were built anew with it.
    EXPECT_NE(view.findChildren<QWidget*>(), before);
}
