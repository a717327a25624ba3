/*
 * Checks the one-line description that scheduleText() gives a reminder, for one-off, daily,
 * weekday and interval rules. Times go in as UTC and come out in the zone and locale of a
 * calendar: the one set by ScopedCalendar while it is in scope, or one passed as the last
 * argument. "Now" is an argument too, so results don't depend on the day the tests run.
 */
#include "reminders/ReminderText.h"

#include "support/ScopedCalendar.h"

#include <gtest/gtest.h>

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// Takes Berlin wall-clock time but returns UTC, so the code under test has to convert back to find
// the local day.
QDateTime berlin(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Europe/Berlin")).toUTC();
}

// Only interval rules show the minutes, so the other cases leave the default.
CustomReminder reminder(CustomReminder::Rule rule, const QDateTime& time, qint64 minutes = 60) {
    CustomReminder r;
    r.rule = rule;
    r.time = time;
    r.minutes = minutes;
    return r;
}

TEST(ScheduleText, OnceNamesTodayAndTomorrowInTheCalendarsZone) {
    ScopedCalendar scope("Europe/Berlin", "de_DE");
    // 23:30 in Berlin is 22:30 UTC: the next UTC hour is already tomorrow here.
    const QDateTime now = berlin(2026, 3, 5, 23, 30);
    // Days are counted by the local date, not by hours from now. 00:00 on 6 March in Berlin is
    // 23:00 UTC on the 5th, yet reads as tomorrow, and 00:00 on the 5th is still today although it
    // has passed. From the 7th on, the date is written out.
    struct Case {
        QDateTime time;
        QString text;
    } cases[] = {
        {berlin(2026, 3, 5, 0, 0), "Today" + dot + "00:00"},
        {berlin(2026, 3, 5, 23, 59), "Today" + dot + "23:59"},
        {berlin(2026, 3, 6, 0, 0), "Tomorrow" + dot + "00:00"},
        {berlin(2026, 3, 6, 0, 30), "Tomorrow" + dot + "00:30"},
        {berlin(2026, 3, 6, 23, 59), "Tomorrow" + dot + "23:59"},
        {berlin(2026, 3, 7, 0, 0), QString::fromUtf8("Sa., 7. März") + dot + "00:00"},
        // A moment already past reads as its date, not as "Yesterday".
        {berlin(2026, 3, 4, 23, 59), QString::fromUtf8("Mi., 4. März") + dot + "23:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::once, c.time), now), c.text);
    }
}

TEST(ScheduleText, OnceDateFollowsTheLocaleWithoutAYear) {
    // The reminder falls in the year after "now", so the missing year is a rule of the format and
    // not a result of both dates sharing one.
    const QDateTime time(QDate(2027, 3, 7), QTime(21, 5), Qt::UTC);
    const QDateTime now(QDate(2026, 12, 30), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* locale;
        QString text;
    } cases[] = {
        {"en_US", "Sun, Mar 7" + dot + "09:05"},
        {"en_GB", "Sun, 7 Mar" + dot + "21:05"},
        {"de_DE", QString::fromUtf8("So., 7. März") + dot + "21:05"},
        // Year first in the long pattern.
        {"ja_JP", QString::fromUtf8("3月7日日") + dot + "21:05"},
    };
    for (const auto& c : cases) {
        // Created inside the loop, so each locale's calendar ends before the next one is set.
        ScopedCalendar scope("UTC", c.locale);
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::once, time), now), c.text);
    }
}

TEST(ScheduleText, RepeatingRulesShowTheirClockOrInterval) {
    ScopedCalendar scope("America/New_York", "en_US");
    const QDateTime now(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);
    // 21:05 New York time on some earlier day: only hour and minute count.
    const QDateTime time(QDate(2025, 11, 20), QTime(2, 5), Qt::UTC);
    // The UTC time is 02:05 on 20 November, five hours ahead of New York, so 21:05 on the 19th.
    // The en_US clock prints that as 09:05.
    EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::daily, time), now), "Every day" + dot + "09:05");
    EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::weekdays, time), now), "Weekdays" + dot + "09:05");
    // Whole hours drop the minutes (120 is 2h), under an hour reads as "45 min", and 90 is split
    // into 1h 30m. The reminder's time plays no part.
    const std::pair<qint64, QString> intervals[] = {{90, "Every 1h 30m at your computer"},
                                                    {45, "Every 45 min at your computer"},
                                                    {120, "Every 2h at your computer"}};
    for (const auto& [minutes, text] : intervals)
        EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::interval, time, minutes), now), text);
}

TEST(ScheduleText, GivenCalendarDecidesTodayAndTheClock) {
    ScopedCalendar scope("America/New_York", "en_US");
    const Calendar tokyo(QTimeZone("Asia/Tokyo"), QLocale("ja_JP"));
    // 16:00 UTC on 5 March is 01:00 on 6 March in Tokyo, 11:00 on 5 March in New York.
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC);
    const QDateTime time(QDate(2026, 3, 5), QTime(16, 0), Qt::UTC);
    EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::once, time), now, tokyo),
              "Tomorrow" + dot + "01:00");
    // Without a calendar argument, the scoped New York one applies.
    EXPECT_EQ(scheduleText(reminder(CustomReminder::Rule::once, time), now), "Today" + dot + "11:00");
}

} // namespace
