#pragma once

#include "model/CustomReminder.h"

#include <QDateTime>
#include <QString>

class Calendar;

// The one-line schedule of a reminder row: "Today · 09:00", "Every day · 09:00",
// "Weekdays · 09:00", "Every 1h 30m at your computer". `now` decides what is today;
// the calendar is the user's current one unless given.
QString scheduleText(const CustomReminder& reminder, const QDateTime& now);
QString scheduleText(const CustomReminder& reminder, const QDateTime& now, const Calendar& calendar);
