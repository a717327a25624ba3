#include "model/ReminderRequest.h"

#include "model/NaturalDate.h"
#include "model/QuickDraft.h"
#include "model/TextScan.h"

#include <cmath>

using namespace quickentry;

namespace {

constexpr QLatin1StringView kReminderUnitWords[] = {
    QLatin1StringView("m"),      QLatin1StringView("min"),     QLatin1StringView("mins"),
    QLatin1StringView("minute"), QLatin1StringView("minutes"), QLatin1StringView("h"),
    QLatin1StringView("hr"),     QLatin1StringView("hrs"),     QLatin1StringView("hour"),
    QLatin1StringView("hours"),
};

bool isReminderUnit(const QString& lower) {
    for (QLatin1StringView word : kReminderUnitWords)
        if (lower == word)
            return true;
    return false;
}

// now + seconds, when the data file can hold the result.
std::optional<QDateTime> after(const QDateTime& now, double seconds) {
    constexpr double maxMSecs = 253402300799999.0; // 9999-12-31T23:59:59.999Z
    const double msecs = std::round(seconds * 1000.0);
    if (!std::isfinite(msecs) || double(now.toMSecsSinceEpoch()) + msecs > maxMSecs)
        return std::nullopt;
    const QDateTime moment = now.addMSecs(qint64(msecs));
    return isStorable(moment) ? std::optional<QDateTime>(moment) : std::nullopt;
}

QString capitalisedFirst(const QString& text) {
    if (text.isEmpty())
        return text;
    const qsizetype first =
        (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate()) ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace

std::optional<ReminderRequest> QuickDraft::parseReminder(const QString& text, const QDateTime& now,
                                                       const Calendar& calendar) {
    QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return std::nullopt;
    const QString keyword = tokens.first().toLower();
    if (keyword != u"remind" && keyword != u"rem")
        return std::nullopt;
    tokens.removeFirst();
    if (!tokens.isEmpty() && tokens.first().toLower() == u"me")
        tokens.removeFirst();

    const QDateTime today = calendar.startOfDay(now);
    std::optional<QDateTime> fire;
    std::optional<QDateTime> day;
    std::optional<TimeOfDay> time;
    QStringList words;

    qsizetype i = 0;
    while (i < tokens.size()) {
        const QString& t = tokens[i];
        const QString lower = t.toLower();
        const QString* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
        const bool open = !fire && !time; // no moment read yet

        // "in" and "at" before a duration or a time are dropped.
        if (open && (lower == u"in" || lower == u"at") && next &&
            (parseEstimate(*next) || parseTime(*next))) {
            ++i;
            continue;
        }
        const bool isNumber = readDecimal(t).has_value();
        if (open && !isNumber) {
            if (const auto seconds = parseEstimate(t)) {
                if (const auto moment = after(now, *seconds)) {
                    fire = moment;
                    ++i;
                    continue;
                }
            }
        }
        if (open && isNumber && next) {
            const QString unit = next->toLower();
            if (isReminderUnit(unit)) {
                const auto seconds = parseEstimate(t + (unit.startsWith(u'h') ? u"h" : u"m"));
                if (const auto moment = seconds ? after(now, *seconds) : std::nullopt) {
                    fire = moment;
                    i += 2;
                    continue;
                }
            }
        }
        if (!day) {
            if (const auto d = dayWord(t, today, calendar)) {
                day = d;
                ++i;
                continue;
            }
        }
        if (!time && !fire) {
            if (const auto read = parseTime(t)) {
                time = read;
                ++i;
                continue;
            }
        }
        words.push_back(t);
        ++i;
    }

    if (time) {
        const QTime clock(time->hour, time->minute);
        const QDate date = calendar.date(day.value_or(today));
        QDateTime candidate = calendar.moment(date, clock);
        // A time of today that has passed means tomorrow; a typed day never moves.
        if (!day && candidate.isValid() && candidate <= now)
            candidate = calendar.moment(date.addDays(1), clock);
        fire = candidate;
    } else if (day && !fire) {
        fire = calendar.moment(calendar.date(*day), QTime(9, 0));
    }
    if (!fire || !isStorable(*fire) || *fire <= now)
        return std::nullopt;

    if (!words.isEmpty() && words.first().toLower() == u"to")
        words.removeFirst();
    const QString title = words.join(u' ');
    return ReminderRequest{title.isEmpty() ? QStringLiteral("Reminder") : capitalisedFirst(title), *fire};
}
