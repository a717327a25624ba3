#pragma once

#include <QDateTime>
#include <QString>

class Calendar;

// The shared text forms of minutes, durations, times of day and running
// timers, so the same kind of value reads the same on every page.

// Whole minutes, e.g. "45 min", "2h", "1h 30m".
QString formatMinutes(qint64 minutes);

// Tracked or measured time in seconds, e.g. "<1m", "59m", "2h 5m". Seconds are
// dropped, never rounded up.
QString formatDuration(double seconds);

// The time of day in the user's locale and zone (Calendar::current()): the
// hour as two digits in the locale's hour cycle without AM/PM, and the minute.
QString formatClock(const QDateTime& moment);
QString formatClock(const QDateTime& moment, const Calendar& calendar);

// A running clock, "mm:ss" below an hour and "h:mm:ss" from an hour on;
// negative values show as "00:00".
QString formatTimer(double seconds);

// A byte count in decimal units, as file sizes read: "1 byte", "12 bytes",
// "500 KB", "1.5 MB", "1.25 GB".
QString formatFileSize(qint64 bytes);

// A count with its noun, the singular for exactly one: "1 set", "0 sets",
// "2 sets". Every "n things" text goes through it.
QString formatCount(qint64 count, const QString& one, const QString& many);
// The same with the number already written (grouped or compact, "1.2K").
QString formatCount(const QString& number, qint64 count, const QString& one, const QString& many);
