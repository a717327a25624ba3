#pragma once

#include "model/JorvTask.h"
#include "model/TrackedTime.h"
#include "platform/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class Store;

// What the Stats page shows, apart from how: the three ranges, their
// intervals and the figures the store gives for them.
namespace stats {

// The range chips, in their order; raw values are the chip titles.
enum class Range { today, week, month };
inline constexpr std::array<Range, 3> allRanges{Range::today, Range::week, Range::month};

QString rawValue(Range range);                          // "Today", "7 days", "30 days"
std::optional<Range> rangeFromRawValue(const QString&); // nothing for any other text
int days(Range range);                                  // 1, 7, 30: the average's divisor

// Today: the store's today interval. The others end at the store's
// tomorrow and start 7 or 30 days before it in `current`, the user's
// calendar (day arithmetic, so a daylight-saving change keeps whole days).
DateInterval interval(Range range, const Store& store, const Calendar& current);

// The late-night tile's share: round(seconds / total × 100), halves away
// from zero; nothing unless both are above 0.
std::optional<int> lateNightShare(double seconds, double total);

// Everything the page reads for one range at one moment.
struct Figures {
    Range range = Range::today;
    DateInterval interval;
    double total = 0;     // seconds tracked in the interval, running entries up to now
    double average = 0;   // total / days(range), however many days had time
    double lateNight = 0; // seconds between 01:00 and 05:00 of each day, in the store's calendar
    QList<trackedTime::Slice> slices;
    QList<trackedTime::TaskSeconds> topTasks; // at most topTaskLimit
    QList<trackedTime::Session> sessions;     // today only
    QList<trackedTime::DayBar> dayBars;       // 7 and 30 days only
};

inline constexpr int topTaskLimit = 4;

Figures figures(const Store& store, Range range, const QDateTime& now, const Calendar& current);

} // namespace stats
