/*
 * Pins the exact text that the time formatters return, mostly through tables of input and expected
 * output. Minutes, durations and timers are plain number formatting, with rows on both sides of
 * each unit change and at the numeric limits. Clock texts also depend on a calendar, meaning a
 * zone and a locale, which is either passed in or taken from the current one. The last tests check
 * the locale patterns by formatting a fixed time or date with them.
 */
#include "ui/Format.h"
#include "ui/LocalePattern.h"

#include "support/ScopedCalendar.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Negative values use hours when they divide evenly by 60 and plain minutes otherwise: -120 gives
// "-2h" but -90 gives "-90 min". The smallest qint64 leaves a remainder of 8, so it takes the
// minutes form, and it has no positive counterpart to negate into.
TEST(FormatMinutes, WholeHoursMinutesAndNegatives) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0h"},        {1, "1 min"},   {59, "59 min"},
        {60, "1h"},       {61, "1h 1m"},  {90, "1h 30m"},
        {119, "1h 59m"},  {120, "2h"},    {1440, "24h"},
        {1505, "25h 5m"}, {-5, "-5 min"}, {-60, "-1h"},
        {-90, "-90 min"}, {-120, "-2h"},  {std::numeric_limits<qint64>::min(), "-9223372036854775808 min"},
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(formatMinutes(minutes), QString(text)) << minutes;
}

// Seconds are cut, never rounded: 3599.99 stays "59m". "<1m" is for positive values; -59 cuts to
// zero minutes and reads "0m". Negative values are not split into hours, so -3600 is "-60m".
TEST(FormatDuration, DropsSecondsAndMarksUnderAMinute) {
    const std::pair<double, const char*> cases[] = {
        {0, "0m"},         {0.4, "<1m"}, {59.9, "<1m"}, {60, "1m"},      {119, "1m"},      {3599, "59m"},
        {3599.99, "59m"},  {3600, "1h"}, {3659, "1h"},  {3660, "1h 1m"}, {5400, "1h 30m"}, {86400, "24h"},
        {90061, "25h 1m"}, {-0.5, "0m"}, {-30, "0m"},   {-59, "0m"},     {-90, "-1m"},     {-3600, "-60m"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatDuration(seconds), QString(text)) << seconds;
}

// Hours appear from 3600 on, without padding, and do not wrap at a day. Negative input stops at
// "00:00", unlike formatDuration, which keeps the sign.
TEST(FormatTimer, MinutesAndSecondsBelowAnHourThenUncappedHours) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},          {59, "00:59"},     {59.99, "00:59"},  {60, "01:00"},     {61, "01:01"},
        {3599, "59:59"},       {3599.9, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"}, {36000, "10:00:00"},
        {360000, "100:00:00"}, {-5, "00:00"},     {-3600, "00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(formatTimer(seconds), QString(text)) << seconds;
}

TEST(FormatDurationAndTimer, OutOfRangeValuesGiveTextNotUndefinedBehaviour) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatDuration(std::nan("")), QString("0m"));
    EXPECT_EQ(formatTimer(std::nan("")), QString("00:00"));
    EXPECT_EQ(formatTimer(-inf), QString("00:00"));
    // The value is held to the largest qint64 count of seconds: 9223372036854775807 / 3600 is
    // 2562047788015215 hours, with 1807 seconds left, which is 30 whole minutes.
    EXPECT_EQ(formatDuration(1e300), QString("2562047788015215h 30m"));
    EXPECT_FALSE(formatTimer(inf).isEmpty());
    EXPECT_FALSE(formatDuration(-inf).isEmpty());
}

QDateTime utc(int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// The moment is given in UTC and the text is what a clock in the zone shows. Berlin is one hour
// ahead in January and two in July, so 20:05 and 19:05 UTC both read "21:05".
struct ClockCase {
    const char* zone;
    const char* locale;
    QDateTime moment;
    QString text;
};

TEST(FormatClock, TwoDigitHourOfTheLocalesCycleWithoutDayPeriod) {
    const ClockCase cases[] = {
        // 12-hour: the marker is left out, so morning and evening read alike.
        {"America/New_York", "en_US", utc(2026, 1, 16, 2, 5), "09:05"},  // 21:05 local
        {"America/New_York", "en_US", utc(2026, 1, 15, 14, 5), "09:05"}, // 09:05 local
        {"America/New_York", "en_US", utc(2026, 1, 15, 5, 30), "12:30"}, // 00:30 local
        {"America/New_York", "en_US", utc(2026, 1, 15, 17, 0), "12:00"}, // noon
        {"Asia/Seoul", "ko_KR", utc(2026, 1, 15, 12, 5), "09:05"},       // day period in front
        // 24-hour, in the calendar's zone (winter and summer offsets).
        {"Europe/Berlin", "de_DE", utc(2026, 1, 15, 20, 5), "21:05"},
        {"Europe/Berlin", "de_DE", utc(2026, 7, 15, 19, 5), "21:05"},
        {"Europe/Berlin", "de_DE", utc(2026, 1, 15, 8, 5), "09:05"},
        {"Europe/London", "en_GB", utc(2026, 1, 15, 21, 5), "21:05"},
        {"Europe/London", "en_GB", utc(2026, 1, 14, 23, 59), "23:59"},
        // Two-digit hour even where the locale writes one ("H.mm"), with its separator.
        {"Europe/Helsinki", "fi_FI", utc(2026, 1, 15, 7, 5), "09.05"},
        // A quoted separator, and literals outside the two fields dropped.
        {"America/Toronto", "fr_CA", utc(2026, 1, 16, 2, 5), "21 h 05"},
        {"Europe/Sofia", "bg_BG", utc(2026, 1, 15, 19, 5), "21:05"},
        // CLDR's "h" is the 12-hour cycle even with a day period Qt does not know ("Bh:mm").
        {"Asia/Taipei", "zh_TW", utc(2026, 1, 15, 13, 5), "09:05"},
        // The locale's digits.
        {"Africa/Cairo", "ar_EG", utc(2026, 1, 15, 19, 5), QString::fromUtf8("\u0660\u0669:\u0660\u0665")},
    };
    for (const auto& c : cases) {
        // Has to stand before the first formatClock call below, since the form without a calendar
        // reads the current one.
        ScopedCalendar scope(c.zone, c.locale);
        SCOPED_TRACE(std::string(c.locale) + " " + c.moment.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(formatClock(c.moment), c.text);
        // Passing the same calendar explicitly must give the same text.
        EXPECT_EQ(formatClock(c.moment, scope.calendar()), c.text);
    }
}

TEST(FormatClock, ExplicitCalendarWinsOverTheCurrentOne) {
    ScopedCalendar scope("America/New_York", "en_US");
    const Calendar berlin(QTimeZone("Europe/Berlin"), QLocale("de_DE"));
    EXPECT_EQ(formatClock(utc(2026, 1, 15, 20, 5), berlin), QString("21:05"));
    // 20:05 UTC is 15:05 in New York, so "03:05" shows that the call with Berlin's calendar did
    // not change the current one.
    EXPECT_EQ(formatClock(utc(2026, 1, 15, 20, 5)), QString("03:05"));
}

} // namespace

TEST(ShortTimePattern, HoursAndMinutesInEveryLocale) {
    // An hour past noon tells the two cycles apart, and the non-zero seconds would show up if a
    // pattern kept them.
    const QTime time(14, 5, 30);
    const struct {
        const char* locale;
        const char* text;
    } cases[] = {
        {"C", "14:05"}, // its short format carries seconds
        {"en_GB", "14:05"},
        {"de_DE", "14:05"},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(locale.toString(time, shortTimePattern(locale)), QString::fromLatin1(c.text)) << c.locale;
    }
    const QLocale us("en_US");
    const QString twelve = us.toString(time, shortTimePattern(us));
    // Compares just the start, because the space before the day period differs between versions of
    // the locale data.
    EXPECT_TRUE(twelve.startsWith("2:05")) << twelve.toStdString();
    EXPECT_EQ(withoutSeconds("HH:mm:ss"), "HH:mm");
    // The separator before the seconds goes with them, while the day period after them stays.
    EXPECT_EQ(withoutSeconds("h:mm:ss AP"), "h:mm AP");
}

TEST(MonthDayPattern, DayAndMonthInTheLocalesOrder) {
    // A one-digit day also shows that no zero is put in front.
    const QDate day(2026, 3, 2);
    const struct {
        const char* locale;
        const char* text;
    } cases[] = {
        {"en_GB", "2 Mar"},
        {"en_US", "Mar 2"},
        {"ja_JP", "3月2日"}, // a numeric month keeps the day's unit mark
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        // The expected text holds Japanese characters, so it is read as UTF-8; Latin-1 is enough
        // for the locale names.
        EXPECT_EQ(locale.toString(day, monthDayPattern(locale)), QString::fromUtf8(c.text)) << c.locale;
    }
}
