/*
 * Checks the functions that read days, times and durations from typed words, and the one that
 * names a day, mostly with tables set against Wednesday 10 June 2026. Whole date phrases go
 * through expectDates(), which splits the text at spaces, has parseDate() read from the first
 * token and compares the day, the number of tokens used and the weekday flag. Days are moments,
 * the start of a day in a calendar's zone, so an expected QDate is converted with the same
 * calendar before it is compared. Tests about year ends, leap days, clock changes and locales
 * bring their own base day or calendar.
 */
#include "QuickEntryFixture.h"

#include "model/NaturalDate.h"

using namespace quickentry;

namespace {

// One phrase and what parseDate() should make of it. For a row without a day the last two fields
// are not compared.
struct DateRow {
    const char* text;
    // Numeric dates need the mark: "5/3" is a date when marked and nothing otherwise, while
    // "2026-03-05" is read without it.
    bool marked;
    std::optional<QDate> day; // none: no date
    // Tokens taken from the front, so that a caller knows where the rest begins: 3 for "in 3
    // days", but 1 for "Friday, at", where "at" is left over.
    int used;
    // True for a bare weekday such as "fri", false for "this fri" or "next fri", which say which
    // one is meant.
    bool weekdayOnly;
};

class NaturalDateTest : public QuickEntryTest {
protected:
    // Reads the rows as if typed on `todayDate` in the calendar `c`, whose zone sets the start of
    // a day and whose locale sets the order of day and month.
    void expectDates(const Calendar& c, const QDate& todayDate, std::initializer_list<DateRow> rows) {
        const QDateTime base = c.startOfDay(todayDate);
        for (const DateRow& row : rows) {
            // Punctuation stays on the tokens, so "Tomorrow," reaches parseDate() with its comma.
            const QStringList tokens = QString::fromUtf8(row.text).split(u' ', Qt::SkipEmptyParts);
            const auto match = parseDate(tokens, 0, base, c, row.marked);
            // The rows share the checks below, so a failure has to carry the row's text to be
            // found.
            SCOPED_TRACE(std::string(row.text) + (row.marked ? " (marked)" : ""));
            if (!row.day) {
                // `match->day` is read only when the check fails, that is, when there is a match.
                EXPECT_FALSE(match) << show(match->day);
                continue;
            }
            // Leaves expectDates() at the first row without a match. The rows after it are
            // skipped, but the calling test goes on to its next call.
            ASSERT_TRUE(match);
            EXPECT_EQ(match->day, c.startOfDay(*row.day)) << show(match->day);
            EXPECT_EQ(match->used, row.used);
            EXPECT_EQ(match->weekdayOnly, row.weekdayOnly);
        }
    }
};

// dayWord() wants the bare word, in any case: "tomorrow," fails here, though parseDate() accepts
// it. A weekday is the nearest one counting today, so on this Wednesday "wed" is the 10th and
// "tuesday" the 16th, six days on.
TEST_F(NaturalDateTest, DayWords) {
    const struct {
        const char* word;
        std::optional<QDate> day;
    } rows[] = {
        {"today", QDate(2026, 6, 10)},
        {"tod", QDate(2026, 6, 10)},
        {"Tomorrow", QDate(2026, 6, 11)},
        {"tmr", QDate(2026, 6, 11)},
        {"tmrw", QDate(2026, 6, 11)},
        {"tom", QDate(2026, 6, 11)},
        {"weekend", QDate(2026, 6, 13)},
        {"nextweek", QDate(2026, 6, 15)},
        {"next-week", QDate(2026, 6, 15)},
        {"FRI", QDate(2026, 6, 12)},
        {"wed", QDate(2026, 6, 10)},
        {"tuesday", QDate(2026, 6, 16)},
        {"thurs", QDate(2026, 6, 11)},
        {"sun", QDate(2026, 6, 14)},
        {"tomorrow,", std::nullopt},
        {"someday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        const auto got = dayWord(QString::fromUtf8(row.word), today, cal);
        // The table holds plain dates; day() turns them into the moments that dayWord() returns.
        EXPECT_EQ(got, row.day ? std::optional(day(row.day->year(), row.day->month(), row.day->day()))
                               : std::nullopt)
            << row.word;
    }
}

// "weekend" is the first Saturday from today on, today included, so a Sunday is already past it.
// "nextweek" is the first Monday after today, so a Monday moves a full week.
TEST_F(NaturalDateTest, WeekendAndNextWeekAroundTheWeekend) {
    const struct {
        QDate today;
        const char* word;
        QDate expected;
    } rows[] = {
        {QDate(2026, 6, 13), "weekend", QDate(2026, 6, 13)},   // Saturday: that Saturday
        {QDate(2026, 6, 14), "weekend", QDate(2026, 6, 20)},   // Sunday: six days later
        {QDate(2026, 6, 15), "nextweek", QDate(2026, 6, 22)},  // Monday: a week later
        {QDate(2026, 6, 14), "nextweek", QDate(2026, 6, 15)},  // Sunday: the next day
        {QDate(2026, 6, 13), "next-week", QDate(2026, 6, 15)}, // Saturday: two days later
    };
    for (const auto& row : rows)
        EXPECT_EQ(dayWord(QString::fromUtf8(row.word), cal.startOfDay(row.today), cal),
                  cal.startOfDay(row.expected))
            << row.word << " on " << row.today.toString(Qt::ISODate).toStdString();
}

// "next" with a weekday means that day in the week starting next Monday, the 15th: "next fri" is
// the 19th, not the 12th, yet "next mon" is the 15th itself. "this fri" is the same day as "fri"
// but uses two tokens and clears the weekday flag. A negative count goes back, so "in -3 days" is
// the 7th. "in 2 hours" gives nothing, since hours are no calendar unit.
TEST_F(NaturalDateTest, DatesFromWednesdayTenthOfJune) {
    // A date without a year is the next one from today on: "10 june" stays in 2026, "9 june" moves
    // to 2027. A written year is kept even when the day is past, as in "5th of march 2026". Days
    // that a month lacks give no date instead of running into the next month, and the ordinal
    // ending is not matched to its number, so "5nd" passes.
    expectDates(cal, QDate(2026, 6, 10),
                {
                    {"Tomorrow,", false, QDate(2026, 6, 11), 1, false},
                    {"fri", false, QDate(2026, 6, 12), 1, true},
                    {"Friday, at", false, QDate(2026, 6, 12), 1, true},
                    {"wed", false, QDate(2026, 6, 10), 1, true},
                    {"this fri", false, QDate(2026, 6, 12), 2, false},
                    {"this wed", false, QDate(2026, 6, 10), 2, false},
                    {"next fri", false, QDate(2026, 6, 19), 2, false},
                    {"next sun", false, QDate(2026, 6, 21), 2, false},
                    {"next mon", false, QDate(2026, 6, 15), 2, false},
                    {"next week", false, QDate(2026, 6, 15), 2, false},
                    {"next", false, std::nullopt, 0, false},
                    {"in 3 days", false, QDate(2026, 6, 13), 3, false},
                    {"in a week", false, QDate(2026, 6, 17), 3, false},
                    {"in 2 months", false, QDate(2026, 8, 10), 3, false},
                    {"in 2 mo.", false, QDate(2026, 8, 10), 3, false},
                    {"in -3 days", false, QDate(2026, 6, 7), 3, false},
                    {"in 3d", false, QDate(2026, 6, 13), 2, false},
                    {"in 2W", false, QDate(2026, 6, 24), 2, false},
                    {"in 3 apples", false, std::nullopt, 0, false},
                    {"in 2 hours", false, std::nullopt, 0, false},
                    {"5th march", false, QDate(2027, 3, 5), 2, false},
                    {"5th of march 2026", false, QDate(2026, 3, 5), 4, false},
                    {"5 march", false, QDate(2027, 3, 5), 2, false},
                    {"march 5", false, QDate(2027, 3, 5), 2, false},
                    {"mar 5th", false, QDate(2027, 3, 5), 2, false},
                    {"march 5th, 2027", false, QDate(2027, 3, 5), 3, false},
                    {"March. 5nd", false, QDate(2027, 3, 5), 2, false},
                    {"12 june", false, QDate(2026, 6, 12), 2, false},
                    {"10 june", false, QDate(2026, 6, 10), 2, false},
                    {"9 june", false, QDate(2027, 6, 9), 2, false},
                    {"31 april", false, std::nullopt, 0, false},
                    {"31 may", false, QDate(2027, 5, 31), 2, false},
                    {"2026-03-05", false, QDate(2026, 3, 5), 1, false},
                    {"2026-02-30", false, std::nullopt, 0, false},
                    {"2028-02-29", false, QDate(2028, 2, 29), 1, false},
                    {"2027-02-29", false, std::nullopt, 0, false},
                    // A month past 12 is a typing slip, not a day of the next year.
                    {"2026-13-05", false, std::nullopt, 0, false},
                    {"2026-00-05", false, std::nullopt, 0, false},
                    {"5/3", true, QDate(2027, 3, 5), 1, false},
                    {"5.3.26", true, QDate(2026, 3, 5), 1, false},
                    {"1/7/2027", true, QDate(2027, 7, 1), 1, false},
                    {"13/13", true, std::nullopt, 0, false},
                    {"5/3/202", true, std::nullopt, 0, false},
                    {"5/3", false, std::nullopt, 0, false},
                    {"24:00", true, std::nullopt, 0, false},
                });
}

// Here "5/3" is 3 May, already past and so in 2027. The order is not swapped to rescue a date:
// "13/7" would need a month 13 and gives nothing.
TEST_F(NaturalDateTest, MonthFirstLocaleReadsNumericDatesTheOtherWay) {
    expectDates(calendarOf("Europe/London", "en_US"), QDate(2026, 6, 10),
                {
                    {"5/3", true, QDate(2027, 5, 3), 1, false},
                    {"1/7", true, QDate(2027, 1, 7), 1, false},
                    {"7/13", true, QDate(2026, 7, 13), 1, false},
                    {"13/7", true, std::nullopt, 0, false},
                });
}

// Adding months keeps the day number where it can and otherwise takes the month's last day. From
// 31 January one month gives 28 February, and 13 months give 29 February in the leap year 2028.
// Two months give 31 March, so the count starts from the original day, not from a shortened
// February.
TEST_F(NaturalDateTest, MonthLengthsAndYearsRollingOver) {
    expectDates(cal, QDate(2027, 1, 31),
                {
                    {"in 1 month", false, QDate(2027, 2, 28), 3, false},
                    {"in 13 months", false, QDate(2028, 2, 29), 3, false},
                    {"in 2 mo", false, QDate(2027, 3, 31), 3, false},
                });
    // The last day of the year, a Thursday: "31 dec" is still today, "30 dec" is almost a year
    // away, and the weekend and next week fall in January.
    expectDates(cal, QDate(2026, 12, 31),
                {
                    {"tomorrow", false, QDate(2027, 1, 1), 1, false},
                    {"jan 1", false, QDate(2027, 1, 1), 2, false},
                    {"31 dec", false, QDate(2026, 12, 31), 2, false},
                    {"30 dec", false, QDate(2027, 12, 30), 2, false},
                    {"next week", false, QDate(2027, 1, 4), 2, false},
                    {"weekend", false, QDate(2027, 1, 2), 1, false},
                    {"in 1 w", false, QDate(2027, 1, 7), 3, false},
                    {"1/1", true, QDate(2027, 1, 1), 1, false},
                });
    // 29 February exists only in leap years, before and after rolling over.
    expectDates(cal, QDate(2026, 6, 10), {{"29 feb", false, std::nullopt, 0, false}});
    // Ahead of the leap day, so it is found in the same year.
    expectDates(cal, QDate(2028, 1, 10), {{"29 feb", false, QDate(2028, 2, 29), 2, false}});
    // Past the leap day the date moves on by one year, to 2029, which has no 29 February. The
    // answer is then no date, not the one in 2032.
    expectDates(cal, QDate(2028, 6, 10),
                {
                    {"29 feb", false, std::nullopt, 0, false},
                    {"feb 29", false, std::nullopt, 0, false},
                    {"29/2", true, std::nullopt, 0, false},
                    {"28 feb", false, QDate(2029, 2, 28), 2, false},
                });
}

// A day is not always 24 hours long, so days have to be counted in the calendar and not by adding
// seconds.
TEST_F(NaturalDateTest, DaysAreStartsOfDaysAcrossDaylightSaving) {
    const Calendar berlin = calendarOf("Europe/Berlin", "de_DE");
    const QDateTime saturday = berlin.startOfDay(QDate(2026, 3, 28)); // clocks go forward that night
    // Midnight on the 29th is still winter time, one hour ahead of UTC, hence 23:00 UTC on the
    // 28th.
    EXPECT_EQ(dayWord("tomorrow", saturday, berlin), utc(2026, 3, 28, 23));
    const auto inTwoDays = parseDate({"in", "2", "days"}, 0, saturday, berlin, false);
    ASSERT_TRUE(inTwoDays);
    // Midnight on the 30th is summer time, two hours ahead, hence 22:00 UTC. Adding 48 hours would
    // give 23:00 UTC, which is 01:00 in Berlin.
    EXPECT_EQ(inTwoDays->day, utc(2026, 3, 29, 22)) << show(inTwoDays->day);

    // Chile skips midnight when summer time begins: that day starts at 01:00.
    const Calendar santiago = calendarOf("America/Santiago", "es_CL");
    // 01:00 at three hours behind UTC is 04:00 UTC.
    EXPECT_EQ(dayWord("tomorrow", santiago.startOfDay(QDate(2026, 9, 5)), santiago), utc(2026, 9, 6, 4));

    // Samoa skipped 30 December 2011 altogether: no such day to plan on.
    const Calendar apia = calendarOf("Pacific/Apia", "en_US");
    EXPECT_FALSE(dayWord("tomorrow", apia.startOfDay(QDate(2011, 12, 29)), apia));
    // From the 31st "tomorrow" works again, across the year's end.
    EXPECT_EQ(dayWord("tomorrow", apia.startOfDay(QDate(2011, 12, 31)), apia),
              apia.startOfDay(QDate(2012, 1, 1)));
}

// 2,900,000 days reach the year 9966 and 3,000,000 go past 9999. The count of weeks does not fit
// in 64 bits. The counts of months and days are the largest and smallest 64-bit numbers, which
// overflow as soon as they are multiplied, added or negated carelessly. All of these must end in
// no date, not in a wrapped one.
TEST_F(NaturalDateTest, CountsTheDataFileCannotHoldGiveNoDate) {
    expectDates(cal, QDate(2026, 6, 10),
                {
                    // The data file writes four-digit years: 9999 is the last.
                    {"in 2900000 days", false, QDate(2026, 6, 10).addDays(2900000), 3, false},
                    {"in 3000000 days", false, std::nullopt, 0, false},
                    {"in 99999999999999999999 weeks", false, std::nullopt, 0, false},
                    {"in 9223372036854775807 months", false, std::nullopt, 0, false},
                    {"in -9223372036854775808 days", false, std::nullopt, 0, false},
                    {"in 999999999999d", false, std::nullopt, 0, false},
                });
}

// ordinalDay() accepts 1 to 31 without knowing the month, so a day such as 31 April has to be
// refused later, when the date is put together.
TEST_F(NaturalDateTest, OrdinalsYearsAndUnits) {
    EXPECT_EQ(ordinalDay("5th,"), 5);
    EXPECT_EQ(ordinalDay("21ST"), 21);
    EXPECT_EQ(ordinalDay("5nd"), 5);
    EXPECT_EQ(ordinalDay("31"), 31);
    EXPECT_FALSE(ordinalDay("32"));
    EXPECT_FALSE(ordinalDay("0th"));
    EXPECT_FALSE(ordinalDay("123"));
    EXPECT_FALSE(ordinalDay("5 th"));
    EXPECT_EQ(yearNumber("2027,"), 2027);
    EXPECT_EQ(yearNumber("+2100"), 2100);
    EXPECT_FALSE(yearNumber("1999"));
    // 2100 is the last year accepted, which keeps other numbers after a date from being taken for
    // its year.
    EXPECT_FALSE(yearNumber("2101"));
    EXPECT_EQ(calendarUnit("wks"), CalendarUnit::week);
    EXPECT_EQ(calendarUnit("mo"), CalendarUnit::month);
    EXPECT_FALSE(calendarUnit("hours"));
    // Letters become small and punctuation goes from both ends, but points inside stay, since
    // dates such as "5.3.26" need them.
    EXPECT_EQ(cleanToken(";,Friday.,"), "friday");
    EXPECT_EQ(cleanToken("1.5.3"), "1.5.3");
}

// A bare number is no time: it needs minutes or an am/pm ending. With an ending the hour runs from
// 1 to 12, where 12am is 0:00 and 12pm is 12:00, so "0am" and "13pm" fail. Without one it stops at
// 23:59. Minutes need two digits, and a trailing comma is not removed here.
TEST_F(NaturalDateTest, Times) {
    const struct {
        const char* token;
        std::optional<TimeOfDay> time;
    } rows[] = {
        {"5pm", TimeOfDay{17, 0}},    {"5:30PM", TimeOfDay{17, 30}}, {"12am", TimeOfDay{0, 0}},
        {"12pm", TimeOfDay{12, 0}},   {"1pm", TimeOfDay{13, 0}},     {"5a", TimeOfDay{5, 0}},
        {"17:30", TimeOfDay{17, 30}}, {"0:15", TimeOfDay{0, 15}},    {"09:05", TimeOfDay{9, 5}},
        {"noon", TimeOfDay{12, 0}},   {"Midnight", TimeOfDay{0, 0}}, {"7\tpm", TimeOfDay{19, 0}},
        {"5", std::nullopt},          {"17", std::nullopt},          {"24:00", std::nullopt},
        {"13pm", std::nullopt},       {"0am", std::nullopt},         {"5:75", std::nullopt},
        {"5pm,", std::nullopt},       {"5:3pm", std::nullopt},       {"123pm", std::nullopt},
        {"5:300", std::nullopt},      {"5pmx", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(parseTime(QString::fromUtf8(row.token)), row.time) << row.token;
}

// Results are seconds, and a number without a unit is minutes: "30" is 1800, and the last part of
// "1h30" is 30 minutes. Fractions work for hours and for a bare number, but not with "m". A total
// of zero is no estimate. "1e307" is itself a valid double, but times 60 it passes the largest
// one, about 1.8e308.
TEST_F(NaturalDateTest, Durations) {
    const struct {
        const char* text;
        std::optional<double> seconds;
    } rows[] = {
        {"30", 1800},
        {"1.5", 90},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"45min", 2700},
        {"2H", 7200},
        {"2h30m", 9000},
        {"1h30", 5400},
        {"1.5h", 5400},
        {"90m", 5400},
        {"90MIN", 5400},
        {"2hrs", 7200},
        {"2 hours", 7200},
        {"1hour30minutes", 5400},
        {"1.5m", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"h", std::nullopt},
        {"2hm", std::nullopt},
        {"0h0m", std::nullopt},
        {"1e3", 60000},
        // Too long to be a number of seconds at all.
        {"1e307", std::nullopt},
        {"9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999h",
         std::nullopt},
    };
    // Exact comparison is fine for these values, whole seconds that a double holds without
    // rounding.
    for (const auto& row : rows)
        EXPECT_EQ(parseEstimate(QString::fromUtf8(row.text)), row.seconds) << row.text;
}

// This order decides whether "5/3" is 5 March or 3 May. Swedish counts as day first, although its
// usual short date starts with the year.
TEST_F(NaturalDateTest, DayComesFirstFollowsTheLocale) {
    const struct {
        const char* locale;
        bool dayFirst;
    } rows[] = {
        {"en_GB", true},  {"en_US", false}, {"de_DE", true},  {"fr_FR", true},  {"sv_SE", true},
        {"ja_JP", false}, {"hu_HU", false}, {"zh_CN", false}, {"en_CA", false}, {"ru_RU", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(dayComesFirst(QLocale(QString::fromLatin1(row.locale))), row.dayFirst) << row.locale;
}

// Yesterday and the days from two to six ahead get their weekday's name, so the 9th and the 16th
// are both "Tuesday". Seven days ahead the name would be today's own, and the label changes to a
// short date. That date carries no year, even for January 2027.
TEST_F(NaturalDateTest, DayLabels) {
    EXPECT_EQ(dayLabel(day(2026, 6, 10), now, cal), "Today");
    EXPECT_EQ(dayLabel(day(2026, 6, 11), now, cal), "Tomorrow");
    EXPECT_EQ(dayLabel(day(2026, 6, 12), now, cal), "Friday");
    EXPECT_EQ(dayLabel(day(2026, 6, 9), now, cal), "Tuesday");
    EXPECT_EQ(dayLabel(day(2026, 6, 16), now, cal), "Tuesday");
    EXPECT_EQ(dayLabel(day(2026, 6, 17), now, cal), "Wed, 17 Jun");
    EXPECT_EQ(dayLabel(day(2027, 1, 4), now, cal), "Mon, 4 Jan");

    const Calendar us = calendarOf("America/New_York", "en_US");
    const QDateTime usNow = us.moment(QDate(2026, 6, 10), QTime(14, 0));
    // The order of day and month, the names and the punctuation follow the calendar's locale.
    EXPECT_EQ(dayLabel(us.startOfDay(QDate(2026, 6, 17)), usNow, us), "Wed, Jun 17");
    const Calendar de = calendarOf("Europe/Berlin", "de_DE");
    EXPECT_EQ(dayLabel(de.startOfDay(QDate(2026, 6, 17)), now, de), "Mi., 17. Juni");
    const Calendar ru = calendarOf("Europe/Moscow", "ru_RU");
    EXPECT_EQ(dayLabel(ru.startOfDay(QDate(2026, 6, 17)), now, ru), "ср, 17 июн.");

    // Late in the evening the label follows the calendar's day, not UTC's.
    const QDateTime lateInNewYork = us.moment(QDate(2026, 6, 10), QTime(23, 30)); // already 11 June in UTC
    // By UTC's date the 11th would already be "Today".
    EXPECT_EQ(dayLabel(us.startOfDay(QDate(2026, 6, 11)), lateInNewYork, us), "Tomorrow");
}

// The result holds the capture groups without the whole match. A group that took no part is an
// empty optional, distinct from an empty text, and case is ignored while the text's own case is
// kept: [a-z] matches "X" and returns "X".
TEST_F(NaturalDateTest, WholeTextPatternMatcher) {
    const auto groups = matchWhole("(\\d+)(?:-(\\d+))?([a-z])", "12X");
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 3);
    EXPECT_EQ((*groups)[0], "12");
    EXPECT_EQ((*groups)[1], std::nullopt);
    EXPECT_EQ((*groups)[2], "X");
    EXPECT_FALSE(matchWhole("\\d+", "12 "));
    // The pattern has to be grouped before it is anchored: "^a|b$" would match "ab".
    EXPECT_FALSE(matchWhole("a|b", "ab"));
    // A pattern that does not compile gives no match.
    EXPECT_FALSE(matchWhole("(", "("));
    // A match without groups is an empty list, which is not the same as no match.
    EXPECT_EQ(matchWhole("a|b", "B"), std::optional(QList<std::optional<QString>>{}));
    // "$" also matches before a final newline, so the end has to be anchored more strictly.
    EXPECT_FALSE(matchWhole("\\d+", "12\n"));
}

} // namespace
