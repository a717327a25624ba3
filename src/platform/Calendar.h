#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <optional>

// The user's calendar: a time zone for day arithmetic and a locale for the
// first weekday, the weekend and formats. A value: a copy keeps the zone it
// was made with even if the user's settings change later.
class Calendar {
public:
    Calendar(QTimeZone zone, QLocale locale);

    // The user's calendar at this moment (system zone and default locale), or
    // the override that tests install.
    static Calendar current();
    static void setCurrentOverride(std::optional<Calendar> calendar);

    const QTimeZone& timeZone() const { return zone_; }
    const QLocale& locale() const { return locale_; }

    // The moment in this calendar's zone.
    QDateTime local(const QDateTime& moment) const { return moment.toTimeZone(zone_); }
    QDate date(const QDateTime& moment) const { return local(moment).date(); }
    QTime time(const QDateTime& moment) const { return local(moment).time(); }

    // First moment of the day (handles days that do not start at midnight), in UTC.
    QDateTime startOfDay(const QDate& day) const;
    QDateTime startOfDay(const QDateTime& moment) const { return startOfDay(date(moment)); }
    QDateTime startOfNextDay(const QDateTime& moment) const { return startOfDay(date(moment).addDays(1)); }
    bool isSameDay(const QDateTime& a, const QDateTime& b) const { return date(a) == date(b); }

    // The moment that has this date and wall-clock time; a time skipped by a
    // daylight-saving jump gives the next existing time, a repeated time the
    // first of the two. In UTC.
    QDateTime moment(const QDate& day, const QTime& time) const;
    // The same wall-clock time `days` calendar days later (or earlier), resolved
    // like moment(); in UTC.
    QDateTime addDays(const QDateTime& moment, int days) const;

    Qt::DayOfWeek firstWeekday() const { return locale_.firstDayOfWeek(); }
    bool isWeekend(const QDate& day) const;

private:
    QTimeZone zone_;
    QLocale locale_;
};
