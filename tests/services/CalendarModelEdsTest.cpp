// The calendar model over a real Evolution Data Server in a private D-Bus
// session (tests/support/with-evolution-data-server.sh).

#include "platform/linux/desktop/EdsCalendars.h"
#include "services/CalendarModel.h"
#include "support/EdsPersonalCalendar.h"
#include "support/ManualClock.h"
#include "support/ScopedCalendar.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

TEST(CalendarModelEds, ShowsTheFilledDayInOrderAndFollowsChanges) {
    if (qEnvironmentVariable("TALLYO_TEST_EDS") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private calendar store of with-evolution-data-server.sh";
    ScopedCalendar zone{"Europe/London", QStringLiteral("en_GB")};
    PersonalCalendar personal;
    ASSERT_TRUE(personal.ready()) << personal.message();
    ASSERT_TRUE(personal.setColor("#3465a4"));
    ASSERT_TRUE(personal.addSampleDay());

    EdsCalendars calendars(std::chrono::seconds(30));
    ManualClock clock(QDateTime(QDate(2026, 6, 10), QTime(14, 0), Qt::UTC)); // 15:00 in London
    CalendarModel model(calendars, clock);
    ASSERT_TRUE(
        widgettest::spinUntil([&] { return model.access() == CalendarModel::Access::granted; }, 30000));
    ASSERT_TRUE(widgettest::spinUntil([&] { return model.events().size() == 3; }, 30000));

    const QColor blue = QColor::fromString("#3465a4");
    QStringList titles;
    for (const CalEvent& e : model.events()) {
        titles << e.title;
        EXPECT_EQ(e.color, blue);
    }
    EXPECT_EQ(titles, (QStringList{"Holiday", "Standup", "Weekly review"}));
    EXPECT_TRUE(model.events()[0].allDay);
    EXPECT_EQ(model.events()[1].id, personal.id() + "/standup-1781080200.0");

    // An event added tomorrow shows in the week without another call.
    model.refresh(true);
    ASSERT_TRUE(personal.add("UID:tomorrow\r\nSUMMARY:Dentist\r\n"
                             "DTSTART:20260611T080000Z\r\nDTEND:20260611T090000Z"));
    ASSERT_TRUE(widgettest::spinUntil([&] { return model.events().size() == 4; }, 30000));
    EXPECT_EQ(model.events()[3].title, "Dentist");
}
