/*
 * Works out when a reminder fires next and carries reminders to JSON and back. nextFireAfter
 * chooses by rule: a single moment is compared directly, while daily and weekday rules search day
 * by day through nextMatching in the calendar's local time. It changes nothing in the record;
 * storing the result in nextFire is left to the caller. Rule names go through ruleRaw when written
 * and ruleFromRaw when read.
 */
#include "model/CustomReminder.h"

#include "platform/Calendar.h"

namespace {

// The first moment strictly after `after` whose wall-clock hour and minute
// are those of `wanted` (seconds 0). Calendar::moment resolves a skipped time
// to the next existing one and a repeated time to its first occurrence, so a
// repeated time is not offered a second time the same night.
std::optional<QDateTime> nextMatching(const QDateTime& after, const QTime& wanted, const Calendar& cal) {
    const QDate first = cal.date(after);
    // Two days always suffice; the spare days cover a zone that skips a
    // whole calendar day.
    for (int i = 0; i < 4; ++i) {
        // Today comes first: with 09:00 wanted and after at 08:30 it is taken; at 09:00 sharp it
        // is not later than after, so tomorrow's is.
        const QDateTime candidate = cal.moment(first.addDays(i), wanted);
        if (candidate.isValid() && candidate > after)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

CustomReminder CustomReminder::make(const QDateTime& time) {
    CustomReminder r;
    r.id = QUuid::createUuid();
    r.time = time;
    return r;
}

std::optional<QDateTime> CustomReminder::nextFireAfter(const QDateTime& after) const {
    return nextFireAfter(after, Calendar::current());
}

std::optional<QDateTime> CustomReminder::nextFireAfter(const QDateTime& after, const Calendar& cal) const {
    switch (rule) {
    case Rule::once:
        if (time > after)
            return time;
        return std::nullopt;
    case Rule::daily:
    case Rule::weekdays: {
        // The stored moment is read in the calendar's zone: 07:00 UTC means 09:00 where the clock
        // is two hours ahead.
        const QTime local = cal.time(time);
        const QTime wanted(local.hour(), local.minute());
        if (rule == Rule::daily)
            return nextMatching(after, wanted, cal);
        QDateTime from = after;
        for (int tries = 0; tries < 8; ++tries) {
            const auto found = nextMatching(from, wanted, cal);
            if (!found)
                return std::nullopt;
            if (!cal.isWeekend(cal.date(*found)))
                return found;
            // Going on from the rejected moment yields the next day's. With a Saturday and Sunday
            // weekend, a search from Friday evening for 09:00 rejects two moments and returns
            // Monday's on the third try.
            from = *found;
        }
        return std::nullopt;
    }
    case Rule::interval:
        // Timed by the reminder engine from `minutes`, not by a date.
        return std::nullopt;
    }
    return std::nullopt;
}

const QList<CustomReminder::Rule>& CustomReminder::allRules() {
    // ruleFromRaw searches this list, so a rule left out here could be written but not read back.
    static const QList<Rule> all{Rule::once, Rule::daily, Rule::weekdays, Rule::interval};
    return all;
}

// These texts are what toJson stores; changing one makes records already written fail with the
// unknown-rule error.
QString CustomReminder::ruleRaw(Rule r) {
    switch (r) {
    case Rule::once:
        return QStringLiteral("once");
    case Rule::daily:
        return QStringLiteral("daily");
    case Rule::weekdays:
        return QStringLiteral("weekdays");
    case Rule::interval:
        return QStringLiteral("interval");
    }
    return {};
}

std::optional<CustomReminder::Rule> CustomReminder::ruleFromRaw(const QString& raw) {
    for (Rule r : allRules())
        if (ruleRaw(r) == raw)
            return r;
    return std::nullopt;
}

QJsonObject toJson(const CustomReminder& r) {
    QJsonObject o{
        {QStringLiteral("id"), json::uuidText(r.id)},
        {QStringLiteral("title"), r.title},
        {QStringLiteral("rule"), CustomReminder::ruleRaw(r.rule)},
        {QStringLiteral("time"), json::dateText(r.time)},
        {QStringLiteral("minutes"), r.minutes},
        {QStringLiteral("enabled"), r.enabled},
        {QStringLiteral("colorHex"), r.colorHex},
    };
    if (r.nextFire)
        o.insert(QStringLiteral("nextFire"), json::dateText(*r.nextFire));
    return o;
}

CustomReminder customReminderFromJson(const QJsonValue& v, const QDateTime& readingMoment) {
    const QJsonObject o = json::object(v, "reminder");
    CustomReminder r;
    r.id = json::optUuid(o, "id").value_or(QUuid::createUuid());
    r.title = json::optString(o, "title").value_or(r.title);
    if (const auto raw = json::optString(o, "rule")) {
        const auto rule = CustomReminder::ruleFromRaw(*raw);
        // A missing rule keeps once; a rule that is present but unknown is an error, not a
        // default.
        if (!rule)
            throw DecodeError(QStringLiteral("rule: unknown \"%1\"").arg(*raw));
        r.rule = *rule;
    }
    // A once reminder read without a time is due at the reading moment itself, which nextFireAfter
    // for that same moment no longer counts.
    r.time = json::optDate(o, "time").value_or(readingMoment);
    r.minutes = json::optInteger(o, "minutes").value_or(r.minutes);
    r.enabled = json::optBoolean(o, "enabled").value_or(r.enabled);
    r.colorHex = json::optString(o, "colorHex").value_or(r.colorHex);
    r.nextFire = json::optDate(o, "nextFire");
    return r;
}

template <> CustomReminder fromJson<CustomReminder>(const QJsonValue& v) {
    return customReminderFromJson(v, QDateTime::currentDateTimeUtc());
}
