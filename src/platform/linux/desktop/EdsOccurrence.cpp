/*
 * Turns what Evolution Data Server hands over into the program's own values. normalizedColor reads
 * a colour string into one spelling, and occurrence fills a CalendarOccurrence from an iCalendar
 * component, passing both its ends through utcOf. Nothing is kept between calls and no argument is
 * released here.
 */
#include "platform/linux/desktop/EdsOccurrence.h"

#include "platform/Calendar.h"

#include <QColor>
#include <QRegularExpression>
#include <QTimeZone>

#include <libecal/libecal.h>

namespace eds {

QString normalizedColor(const char* text) {
    if (!text)
        return {};
    const QString value = QString::fromUtf8(text).trimmed();
    if (value.startsWith(QLatin1Char('#'))) {
        // QColor also reads other lengths of hex, so "#abc" becomes "#aabbcc"; name() leaves out
        // any alpha.
        const QColor color = QColor::fromString(value);
        return color.isValid() ? color.name() : QString();
    }
    static const QRegularExpression rgb(
        QStringLiteral("^rgba?\\(\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*(,[^)]*)?\\)$"));
    const auto match = rgb.match(value);
    if (!match.hasMatch())
        return {};
    const int r = match.captured(1).toInt(), g = match.captured(2).toInt(), b = match.captured(3).toInt();
    // Three digits let 999 through the pattern, hence the range check. "rgb(53,132,228)" gives
    // "#3584e4".
    if (r > 255 || g > 255 || b > 255)
        return {};
    return QColor(r, g, b).name();
}

namespace {

QDateTime utcOf(ICalTime* time, const Calendar& calendar, ICalTimezone* zone) {
    // A date without a time has no instant of its own, so the calendar decides when that day
    // starts.
    if (i_cal_time_is_date(time)) {
        const QDate day(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time));
        return calendar.startOfDay(day);
    }
    // The library's cached zone, not ours to release.
    ICalTimezone* own = i_cal_time_get_timezone(time);
    const time_t seconds = i_cal_time_as_timet_with_zone(time, own ? own : zone);
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

} // namespace

CalendarOccurrence occurrence(ICalComponent* component, ICalTime* start, ICalTime* end, const Calendar& calendar,
                              ICalTimezone* zone, const QString& calendarId) {
    CalendarOccurrence o;
    const char* uid = i_cal_component_get_uid(component);
    // Built from the UID alone, so occurrences of one repeating event share the id.
    if (uid && *uid)
        o.eventId = calendarId + QLatin1Char('/') + QString::fromUtf8(uid);
    if (const char* summary = i_cal_component_get_summary(component))
        o.title = QString::fromUtf8(summary);
    o.allDay = i_cal_time_is_date(start);
    o.cancelled = i_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED;
    o.start = utcOf(start, calendar, zone);
    o.end = end ? utcOf(end, calendar, zone) : o.start;
    // An end before the start becomes an occurrence of no length.
    if (o.end < o.start)
        o.end = o.start;
    o.calendarId = calendarId;
    return o;
}

} // namespace eds
