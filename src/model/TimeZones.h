#pragma once

#include "platform/Calendar.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The time answers of the quick-capture bar: the time somewhere now («time in
// tokyo») and a time of day elsewhere («3pm in london», «noon pst to ist»).
class TimeZones {
public:
    struct Answer {
        QDateTime date;    // the moment asked about
        QTimeZone zone;    // the place asked about
        QTimeZone from;    // the user's zone unless the question names one
        QString label;     // display name of `zone`'s place
        QString fromLabel; // display name of `from`'s place, "your time" when none was named
        bool operator==(const Answer&) const = default;
    };

    // `calendar` gives the user's zone, date and locale.
    static std::optional<Answer> answer(const QString& text, const QDateTime& now, const Calendar& calendar);

    // A place word, abbreviation or city; "local", "here" and "my time" are `here`.
    static std::optional<QTimeZone> zone(const QString& place, const QTimeZone& here);

    // «new york» -> «New York»; four characters or fewer upper-cased («pst» -> «PST»).
    static QString label(const QString& place);

    // The clock time of the instant in the zone, in the locale's short style.
    static QString formatHour(const QDateTime& instant, const QTimeZone& zone, const QLocale& locale);

    // The abbreviated weekday in `to` when the two zones are on different days.
    static std::optional<QString> formatWeekday(const QDateTime& instant, const QTimeZone& from,
                                                const QTimeZone& to, const QLocale& locale);

    // The parts of the two question forms, split as typed (text trimmed).
    // «time in <place>» / «now in <place>»:
    static std::optional<QString> splitNow(const QString& text);
    // «<time> [<place>] in|to <place>»:
    struct GivenTime {
        QString time;
        std::optional<QString> from; // absent, or possibly empty, when no place came first
        QString to;
        bool operator==(const GivenTime&) const = default;
    };
    static std::optional<GivenTime> splitGivenTime(const QString& text);
};
