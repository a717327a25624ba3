/*
 * Formats durations, clock times, file sizes and counts as short display text. Second-based
 * formatters first reduce their input to whole seconds, dropping fractions rather than rounding.
 * Clock times take their hour cycle, field order and separator from the calendar's locale, but
 * show no day period.
 */
#include "ui/Format.h"

#include "platform/Calendar.h"
#include "ui/LocalePattern.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Whole seconds toward zero. No caller passes a non-finite or out-of-range
// value; they are clamped rather than left undefined.
qint64 wholeSeconds(double seconds) {
    // NaN fails every comparison below, so it must be caught before the cast.
    if (std::isnan(seconds))
        return 0;
    // The largest qint64 has no exact double, so the bound is 2^63 itself and is excluded with >=.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (seconds >= limit)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(seconds));
}

struct ClockPattern {
    QString format; // hour and minute fields with the locale's separator
    bool twelveHour;
};

// Reduces the locale's short time format to its first hour and minute fields and the literal text
// between them. For "h:mm a" that gives "hh:mm" with twelveHour set; the day period only decides
// the cycle.
ClockPattern clockPattern(const QLocale& locale) {
    const auto tokens = tokenizePattern(locale.timeFormat(QLocale::ShortFormat));
    qsizetype hour = -1;
    qsizetype minute = -1;
    bool dayPeriod = false;
    bool lowerHour = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const auto& t = tokens[i];
        if (!t.field)
            continue;
        if ((t.letter == u'h' || t.letter == u'H') && hour < 0) {
            hour = i;
            lowerHour = t.letter == u'h';
        } else if (t.letter == u'm' && minute < 0) {
            minute = i;
        } else if (t.letter == u'a' || t.letter == u'A') {
            dayPeriod = true;
        }
    }
    // The locale patterns come from CLDR, where "h" is always the 12-hour
    // cycle, even when its day period is not a marker Qt knows (zh_TW's "B").
    const bool twelveHour = dayPeriod || lowerHour;
    // Without both fields there is no separator to take, so a colon is used and the detected cycle
    // kept.
    if (hour < 0 || minute < 0)
        return {QStringLiteral("hh:mm"), twelveHour};
    QString separator;
    for (qsizetype i = qMin(hour, minute) + 1; i < qMax(hour, minute); ++i)
        if (!tokens[i].field)
            separator += tokens[i].text;
    // The hour is passed already in its cycle, so "hh" prints it as given.
    const QString format = hour < minute ? QStringLiteral("hh") + separator + QStringLiteral("mm")
                                         : QStringLiteral("mm") + separator + QStringLiteral("hh");
    return {format, twelveHour};
}

} // namespace

// 45 gives "45 min", 60 gives "1h" and 90 gives "1h 30m"; zero counts as a full hour and gives
// "0h".
QString formatMinutes(qint64 minutes) {
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + u'h';
    if (minutes < 61)
        return QString::number(minutes) + QStringLiteral(" min");
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + u'm';
}

QString formatDuration(double seconds) {
    const qint64 s = wholeSeconds(seconds);
    if (s < 3600) {
        // Tests the unrounded value, so 0.4 seconds shows "<1m" although its whole seconds are 0;
        // exactly zero and negative values show "0m".
        if (seconds > 0 && s < 60)
            return QStringLiteral("<1m");
        return QString::number(s / 60) + u'm';
    }
    const qint64 h = s / 3600;
    const qint64 m = (s / 60) % 60;
    if (m == 0)
        return QString::number(h) + u'h';
    return QString::number(h) + QStringLiteral("h ") + QString::number(m) + u'm';
}

QString formatClock(const QDateTime& moment) {
    return formatClock(moment, Calendar::current());
}

QString formatClock(const QDateTime& moment, const Calendar& calendar) {
    if (!moment.isValid())
        return {};
    const QTime time = calendar.time(moment);
    const ClockPattern pattern = clockPattern(calendar.locale());
    int hour = time.hour();
    if (pattern.twelveHour) {
        // 15 becomes 3, while midnight and noon both come out as 0 and are shown as 12.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    return calendar.locale().toString(QTime(hour, time.minute()), pattern.format);
}

QString formatTimer(double seconds) {
    const qint64 s = wholeSeconds(seconds);
    // Negative times show as "00:00".
    const qint64 c = qMax<qint64>(s, 0);
    // Hours appear only once reached and are not padded: 75.9 gives "01:15", 3675 gives "1:01:15".
    if (s >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(c / 3600),
                                 static_cast<long long>((c % 3600) / 60), static_cast<long long>(c % 60));
    return QString::asprintf("%02lld:%02lld", static_cast<long long>((c % 3600) / 60),
                             static_cast<long long>(c % 60));
}

QString formatFileSize(qint64 bytes) {
    if (std::llabs(bytes) < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QString::number(bytes) + u" bytes";
    static const char* units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    // Values reaching the loop are at least 1000 in size, so it runs at least once and leaves a
    // valid index; it stops at EB, the last unit.
    int unit = -1;
    while (std::fabs(value) >= 1000 && unit < 5) {
        value /= 1000;
        ++unit;
    }
    // Kilobytes whole, megabytes to one place, larger units to two; trailing
    // zeros dropped.
    const int places = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString number = QString::number(value, 'f', places);
    // Only a fraction may lose zeros, or "500" would shrink to "5". 3,000,000,000 bytes go from
    // "3.00" to "3 GB".
    if (number.contains(u'.')) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    return number + u' ' + QString::fromLatin1(units[unit]);
}

QString formatCount(qint64 count, const QString& one, const QString& many) {
    return formatCount(QString::number(count), count, one, many);
}

// The number's text is separate from the count, so a caller can supply its own formatting while
// the count picks the word; zero takes the plural.
QString formatCount(const QString& number, qint64 count, const QString& one, const QString& many) {
    return number + u' ' + (count == 1 ? one : many);
}
