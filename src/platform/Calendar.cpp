#include "platform/Calendar.h"

namespace {
std::optional<Calendar>& overrideSlot() {
    static std::optional<Calendar> slot;
    return slot;
}
} // namespace

Calendar::Calendar(QTimeZone zone, QLocale locale) : zone_(std::move(zone)), locale_(std::move(locale)) {}

Calendar Calendar::current() {
    if (overrideSlot())
        return *overrideSlot();
    return Calendar(QTimeZone::systemTimeZone(), QLocale());
}

void Calendar::setCurrentOverride(std::optional<Calendar> calendar) { overrideSlot() = std::move(calendar); }

QDateTime Calendar::startOfDay(const QDate& day) const { return day.startOfDay(zone_).toUTC(); }

QDateTime Calendar::moment(const QDate& day, const QTime& time) const {
    // Walk the zone's transitions ourselves rather than rely on how QDateTime
    // resolves invalid or ambiguous local times.
    const QDateTime start = day.startOfDay(zone_);
    const QDateTime end = day.addDays(1).startOfDay(zone_);
    const qint64 wanted = QTime(0, 0).secsTo(time);
    // Candidates: the naive moment under each offset that occurs this day.
    std::optional<QDateTime> best;
    const int offsets[] = {zone_.offsetFromUtc(start), zone_.offsetFromUtc(end.addSecs(-1))};
    for (int offset : offsets) {
        const QDateTime candidate =
            QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(wanted - offset);
        if (candidate < start.toUTC() || candidate >= end.toUTC())
            continue;
        if (candidate.toTimeZone(zone_).time() == time && (!best || candidate < *best))
            best = candidate;
    }
    if (best)
        return best->toUTC();
    // The day itself begins after the wanted time (a jump at midnight, as in
    // Havana): the next existing time is the start of the day.
    if (start.time() > time)
        return start.toUTC();
    // The wall-clock time does not exist today (spring forward): take the next
    // existing time, which is the moment of the transition.
    const auto transition = zone_.nextTransition(start);
    if (transition.atUtc.isValid() && transition.atUtc < end.toUTC()) {
        const QDateTime after = transition.atUtc.toTimeZone(zone_);
        if (after.time() > time)
            return transition.atUtc.toUTC();
    }
    return QDateTime(day, time, zone_).toUTC();
}

QDateTime Calendar::addDays(const QDateTime& moment, int days) const {
    // moment() works in whole seconds; carry the milliseconds separately.
    const QDateTime here = local(moment);
    const int ms = here.time().msec();
    return this->moment(here.date().addDays(days), here.time().addMSecs(-ms)).addMSecs(ms);
}

bool Calendar::isWeekend(const QDate& day) const {
    const auto weekdays = locale_.weekdays();
    return !weekdays.contains(static_cast<Qt::DayOfWeek>(day.dayOfWeek()));
}
