#pragma once

#include "model/JorvTask.h"
#include "model/TaskCategory.h"
#include "platform/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <utility>

// Statistics of tracked time. Pure reads of the lists handed in: nothing is
// cached, every call walks all tasks and entries once. The store wraps these
// with its own lists, calendar and clock.
//
// Colours travel as the category's colorHex text; an empty text stands for
// the platform's gray. The views turn them into colours.
namespace trackedTime {

// One category's share of tracked time. Identity: id.
struct Slice {
    QString id;   // the category's UUID text, or "none" for tasks without a category
    QString name; // "Uncategorised" when there is no category or it no longer exists
    QString colorHex;
    double seconds = 0;

    bool operator==(const Slice&) const = default;
};

// One time entry clipped to an interval. Identity: id (the entry's).
struct Session {
    QUuid id;
    QString title;
    QDateTime start;
    QDateTime end;
    QString colorHex;

    bool operator==(const Session&) const = default;
};

// Hours of one category on one day.
struct DayBar {
    QDateTime day;
    QString category; // the slice's name
    QString colorHex;
    double hours = 0;

    bool operator==(const DayBar&) const = default;
    // The day's seconds since 1970, a hyphen and the category.
    QString id() const;
};

using TaskSeconds = std::pair<JorvTask, double>;

// The start of the day that holds `now`, the start of the next day, and the
// interval between them.
QDateTime today(const Calendar& cal, const QDateTime& now);
QDateTime tomorrow(const Calendar& cal, const QDateTime& now);
DateInterval todayInterval(const Calendar& cal, const QDateTime& now);

// Seconds tracked by all tasks inside the interval; open entries count up to now.
double trackedSeconds(const QList<JorvTask>& tasks, const DateInterval& interval, const QDateTime& now);

// Seconds per category, largest first; equal shares keep the order in which
// their categories first appear in the task list.
QList<Slice> slices(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                    const DateInterval& interval, const QDateTime& now);

// Seconds tracked between 01:00 and 05:00 of each day of the interval in `cal`.
double lateNightSeconds(const QList<JorvTask>& tasks, const Calendar& cal, const DateInterval& interval,
                        const QDateTime& now);

// The tasks with the most time in the interval, at most `limit`, largest
// first; ties keep the stored order. Tasks without time are left out.
QList<TaskSeconds> topTasks(const QList<JorvTask>& tasks, const DateInterval& interval, int limit,
                            const QDateTime& now);

// Every entry clipped to the interval, earliest start first; equal starts keep
// task and entry order. Entries with nothing inside the interval are left out.
QList<Session> sessions(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                        const DateInterval& interval, const QDateTime& now);

// The slices of each calendar day step from the interval's start (the last
// step may reach past the interval's end), one bar per slice, each day's
// largest first.
QList<DayBar> dayBars(const QList<JorvTask>& tasks, const QList<TaskCategory>& categories,
                      const Calendar& cal, const DateInterval& interval, const QDateTime& now);

// Hours 1 to 4 in `current`, which callers take as the user's calendar at the
// moment of the check.
bool isLateNight(const QDateTime& date, const Calendar& current);

} // namespace trackedTime
