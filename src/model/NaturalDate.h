#pragma once

#include "platform/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The word readers of the quick-entry language: day words, weekday and month
// names, ordinals, years, ISO and numeric dates, "in" offsets, times of day and
// durations, and the short label of a planned day.
//
// Every reader is a pure function of its text, the reference day and the
// calendar handed in; none reads the user's settings or the clock itself. Words
// are compared in lower case. A text that fits no form gives nothing. Days are
// returned as the first moment of the day in the calendar's zone, in UTC.
namespace quickentry {

struct TimeOfDay {
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59
    bool operator==(const TimeOfDay&) const = default;
};

enum class CalendarUnit { day, week, month };

struct DateMatch {
    QDateTime day;            // start of the day
    int used = 0;             // tokens the date took, counted from the first one read
    bool weekdayOnly = false; // a bare weekday name: a weak reading the task grammar confirms
    bool operator==(const DateMatch&) const = default;
};

// Matches the whole text against the pattern, letters without regard to case.
// Gives the capture groups 1 to n (absent when a group took no part), or
// nothing when the pattern is invalid or the text does not match as a whole.
// Compiled patterns are kept, so a caller may pass the same pattern on every
// keystroke.
std::optional<QList<std::optional<QString>>> matchWhole(const QString& pattern, const QString& text);

// Lower-cased, with ".", "," and ";" removed from both ends.
QString cleanToken(const QString& token);

// 1 Sunday ... 7 Saturday, for a lower-cased word of the weekday table.
std::optional<int> weekdayNumber(const QString& word);
// 1 to 12 for a lower-cased word of the month table.
std::optional<int> monthNumber(const QString& word);

// The next Monday strictly after `today`; nothing only when the calendar has
// no such day (a day skipped by its zone).
std::optional<QDateTime> nextMonday(const QDateTime& today, const Calendar& calendar);

// today, tomorrow, weekend, next week and the weekday names.
std::optional<QDateTime> dayWord(const QString& word, const QDateTime& today, const Calendar& calendar);

// «5», «5th», «21st»: a day of the month 1 to 31.
std::optional<int> ordinalDay(const QString& token);
// A year 2000 to 2100.
std::optional<int> yearNumber(const QString& token);

// True when the locale writes the day before the month.
bool dayComesFirst(const QLocale& locale);

std::optional<CalendarUnit> calendarUnit(const QString& word);

// Reads a date starting at token `at`. `marked` is true when a connector word
// or an "@" came before it; only then are numeric dates such as «1/7» read.
std::optional<DateMatch> parseDate(const QStringList& tokens, qsizetype at, const QDateTime& today,
                                   const Calendar& calendar, bool marked);

// «5pm», «5:30PM», «17:30», «noon», «midnight». A bare number is no time.
std::optional<TimeOfDay> parseTime(const QString& token);

// Seconds, always finite and above zero: a bare number is minutes, else
// «2h», «1.5h», «1h30», «90m», «45min», «2hrs».
std::optional<double> parseEstimate(const QString& text);

// The locale's long date format reduced to abbreviated weekday, day and
// abbreviated month, in the locale's order and punctuation («ddd, d MMM»).
QString abbreviatedDayMonthFormat(const QLocale& locale);

// "Today", "Tomorrow", the weekday name up to six days ahead (and for past
// days), else the abbreviated weekday, day and month in the locale's order.
QString dayLabel(const QDateTime& date, const QDateTime& now, const Calendar& calendar);

} // namespace quickentry
