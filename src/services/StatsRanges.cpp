/*
 * Turns a range choice into an interval and reads from the store what the page shows for it.
 * figures() works out the interval once and passes that same one to each query, so totals, slices
 * and bars speak of the same span.
 */
#include "services/StatsRanges.h"

#include "model/Store.h"

#include <cmath>

namespace stats {

QString rawValue(Range range) {
    switch (range) {
    case Range::today:
        return QStringLiteral("Today");
    case Range::week:
        return QStringLiteral("7 days");
    case Range::month:
        return QStringLiteral("30 days");
    }
    return {};
}

std::optional<Range> rangeFromRawValue(const QString& text) {
    for (Range range : allRanges) {
        if (rawValue(range) == text)
            return range;
    }
    return std::nullopt;
}

int days(Range range) {
    switch (range) {
    case Range::today:
        return 1;
    case Range::week:
        return 7;
    case Range::month:
        return 30;
    }
    return 1;
}

DateInterval interval(Range range, const Store& store, const Calendar& current) {
    if (range == Range::today)
        return store.todayInterval();
    const QDateTime end = store.tomorrow();
    // With tomorrow at midnight on the 15th, a week starts on the 8th and today, the 14th, is its
    // seventh day.
    return DateInterval{current.addDays(end, -days(range)), end};
}

std::optional<int> lateNightShare(double seconds, double total) {
    // Written as negated comparisons so that NaN is turned away too; `seconds <= 0` would let it
    // through to the division and the cast to int.
    if (!(seconds > 0) || !(total > 0))
        return std::nullopt;
    // std::round takes halves away from zero.
    return int(std::round(seconds / total * 100.0));
}

Figures figures(const Store& store, Range range, const QDateTime& now, const Calendar& current) {
    Figures f;
    f.range = range;
    f.interval = interval(range, store, current);
    f.total = store.trackedSeconds(f.interval, now);
    f.average = f.total / days(range);
    f.lateNight = store.lateNightSeconds(f.interval, now);
    f.slices = store.slices(f.interval);
    f.topTasks = store.topTasks(f.interval, topTaskLimit);
    if (range == Range::today)
        f.sessions = store.sessions(f.interval, now);
    else
        f.dayBars = store.dayBars(f.interval);
    return f;
}

} // namespace stats
