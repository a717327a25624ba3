#include "platform/Calendar.h"
#include "support/ScopedCalendar.h"

#include <gtest/gtest.h>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

TEST(Calendar, StartOfDayFollowsTheZone) {
    Calendar berlin(QTimeZone("Europe/Berlin"), QLocale("de_DE"));
    EXPECT_EQ(berlin.startOfDay(utc(2026, 1, 10, 23, 30)), utc(2026, 1, 10, 23, 0));
    EXPECT_EQ(berlin.startOfDay(utc(2026, 7, 10, 21, 30)), utc(2026, 7, 9, 22, 0));
}

TEST(Calendar, MomentAcrossDaylightSavingTransitions) {
    Calendar berlin(QTimeZone("Europe/Berlin"), QLocale("de_DE"));
    struct Case {
        QDate day;
        QTime time;
        QDateTime expected;
    } cases[] = {
        {QDate(2026, 1, 10), QTime(9, 0), utc(2026, 1, 10, 8, 0)},
        // 02:30 does not exist on 29 March 2026: the next existing time, 03:00 CEST.
        {QDate(2026, 3, 29), QTime(2, 30), utc(2026, 3, 29, 1, 0)},
        // 02:30 occurs twice on 25 October 2026: the first (CEST).
        {QDate(2026, 10, 25), QTime(2, 30), utc(2026, 10, 25, 0, 30)},
        {QDate(2026, 10, 25), QTime(3, 30), utc(2026, 10, 25, 2, 30)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(berlin.moment(c.day, c.time), c.expected) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(Calendar, OverrideIsCurrentInsideTheScope) {
    {
        ScopedCalendar scope("Asia/Tokyo", "ja_JP");
        EXPECT_EQ(Calendar::current().timeZone().id(), QByteArray("Asia/Tokyo"));
        EXPECT_EQ(QLocale().name(), QString("ja_JP"));
    }
    EXPECT_NE(QLocale().name(), QString("ja_JP"));
}

TEST(Calendar, WeekendFromLocale) {
    Calendar us(QTimeZone("America/New_York"), QLocale("en_US"));
    EXPECT_TRUE(us.isWeekend(QDate(2026, 12, 19)));  // Saturday
    EXPECT_FALSE(us.isWeekend(QDate(2026, 12, 21))); // Monday
}

} // namespace
