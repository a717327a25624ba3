/*
 * Turns raw fuzzer bytes into a calendar, a moment in it and a text, the same way on each run, so
 * an input replays alike. The check macro aborts the process, which is how a broken rule reaches
 * the fuzzer.
 */
#pragma once

#include "platform/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The first two bytes of an input pick the calendar and the current moment
// (zones with awkward daylight-saving rules, days around the year's end, a leap
// day, a day its zone skipped); the rest is the typed text.

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

// The calendar is borrowed from the static list in fuzzCalendars(), so it outlives the input and
// must not be deleted.
struct FuzzInput {
    const Calendar* calendar;
    QDateTime now;
    QString text;
};

inline const std::vector<Calendar>& fuzzCalendars() {
    // Built on the first call and const from then on, so pointers to its elements stay good.
    static const std::vector<Calendar> calendars = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"Europe/London", "en_GB"},    {"America/New_York", "en_US"},   {"Europe/Berlin", "de_DE"},
            {"America/Santiago", "es_CL"}, {"Pacific/Apia", "en_US"},       {"Australia/Lord_Howe", "en_AU"},
            {"Asia/Kolkata", "hi_IN"},     {"Pacific/Kiritimati", "ja_JP"}, {"UTC", "ar_EG"},
            {"America/St_Johns", "fr_CA"}, {"Asia/Tehran", "fa_IR"},        {"Europe/Moscow", "ru_RU"},
        };
        std::vector<Calendar> list;
        for (const auto& [zone, locale] : rows)
            list.emplace_back(QTimeZone(zone), QLocale(QString::fromLatin1(locale)));
        return list;
    }();
    return calendars;
}

// The pick wraps round the table: 17 % 12 = 5 gives 29 March 2026 at 02:30, an hour that Berlin's
// clocks skip that night.
inline QDateTime fuzzMoment(const Calendar& calendar, std::uint8_t pick) {
    const std::pair<QDate, QTime> moments[] = {
        {QDate(2026, 6, 10), QTime(14, 0)},  {QDate(2026, 12, 31), QTime(23, 59)},
        {QDate(2027, 1, 1), QTime(0, 0)},    {QDate(2028, 2, 29), QTime(12, 0)},
        {QDate(2026, 3, 28), QTime(23, 30)}, {QDate(2026, 3, 29), QTime(2, 30)},
        {QDate(2026, 10, 25), QTime(1, 30)}, {QDate(2026, 9, 5), QTime(23, 0)},
        {QDate(2011, 12, 29), QTime(23, 0)}, {QDate(9999, 12, 30), QTime(12, 0)},
        {QDate(1, 1, 2), QTime(12, 0)},      {QDate(2026, 4, 5), QTime(1, 45)},
    };
    const auto& [day, time] = moments[pick % std::size(moments)];
    const QDateTime moment = calendar.moment(day, time);
    // Callers get a valid moment even where the calendar yields none for that day and time.
    return moment.isValid() ? moment : QDateTime(QDate(2026, 6, 10), QTime(13, 0), Qt::UTC);
}

// Bytes 14 and 3 followed by "hi" give 14 % 12 = 2, Berlin, then noon on 29 February 2028, and the
// text "hi". A missing byte counts as 0.
inline FuzzInput fuzzInput(const std::uint8_t* data, std::size_t size) {
    const auto& calendars = fuzzCalendars();
    const std::uint8_t a = size > 0 ? data[0] : 0;
    const std::uint8_t b = size > 1 ? data[1] : 0;
    // Never more than size, as size - skip is unsigned and would wrap on an input of one byte or
    // none.
    const std::size_t skip = size < 2 ? size : 2;
    const Calendar& calendar = calendars[a % calendars.size()];
    return FuzzInput{&calendar, fuzzMoment(calendar, b),
                     QString::fromUtf8(reinterpret_cast<const char*>(data + skip), qsizetype(size - skip))};
}

// Texts on which the reference patterns and the scanners see characters alike:
// printable ASCII, tab, line feed and the two unit signs.
inline bool referenceComparable(const QString& text, qsizetype maxLength = 64) {
    // Counted in UTF-16 units, not in characters.
    if (text.size() > maxLength)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Carriage return and DEL fail here, as does either half of a surrogate pair.
        if (!((u >= 0x20 && u < 0x7F) || u == u'\t' || u == u'\n' || u == u'°' || u == u'²'))
            return false;
    }
    return true;
}
