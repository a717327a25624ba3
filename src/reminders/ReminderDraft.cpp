/*
 * Turns a stored reminder into the draft the composer edits and back again. Loading goes through
 * from, saving through toReminder, which has fireDate settle the stored time before the next
 * firing is worked out from it. The current moment is passed in throughout, so no clock is read
 * here.
 */
#include "reminders/ReminderDraft.h"

#include "platform/Calendar.h"

namespace {

// 1 January 2001, 00:00:00 UTC, from which the five-minute steps count.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

QString trimSpacesAndTabs(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || (c.isSpace() && c != u'\n' && c != u'\r'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace

ReminderDraft ReminderDraft::fresh(const QDateTime& now, const QString& colorHex) {
    ReminderDraft d;
    d.time = defaultTime(now);
    d.colorHex = colorHex;
    return d;
}

QDateTime ReminderDraft::defaultTime(const QDateTime& now) {
    const qint64 ms = referenceDate.msecsTo(now) + 3600 * 1000;
    const qint64 step = 300 * 1000;
    // Whole steps stay as they are and others go up: 10:02 UTC plus the hour is 11:02, which
    // becomes 11:05. Division cuts towards zero, which already rounds a negative value up, so 1 is
    // added only to a positive one.
    const qint64 rounded = (ms % step == 0) ? ms : (ms / step + (ms > 0 ? 1 : 0)) * step;
    return referenceDate.addMSecs(rounded);
}

QString ReminderDraft::trimmedTitle() const {
    return trimSpacesAndTabs(title);
}

QDateTime ReminderDraft::fireDate(const QDateTime& now, const Calendar& calendar) const {
    if (rule != CustomReminder::Rule::once)
        return time;
    const QTime clock = time.isValid() ? calendar.time(time) : QTime(9, 0);
    const QTime wanted(clock.hour(), clock.minute());
    const QDate today = calendar.date(now);
    // The day is checked against the present again: once it is tomorrow or nearer, the `tomorrow`
    // flag decides instead.
    if (day && *day > today.addDays(1)) {
        const QDateTime kept = calendar.moment(*day, wanted);
        if (kept > now)
            return kept;
    }
    const QDateTime candidate = calendar.moment(today.addDays(tomorrow ? 1 : 0), wanted);
    if (candidate > now)
        return candidate;
    // At 15:00 a draft for 14:00 today moves to 14:00 tomorrow; a time equal to now moves too.
    return calendar.addDays(candidate, 1);
}

std::optional<CustomReminder> ReminderDraft::toReminder(const QDateTime& now, const Calendar& calendar,
                                                        const std::optional<QUuid>& id) const {
    const QString text = trimmedTitle();
    if (text.isEmpty())
        return std::nullopt;
    CustomReminder r;
    r.id = id.value_or(QUuid::createUuid());
    r.title = text;
    r.rule = rule;
    r.time = fireDate(now, calendar);
    r.minutes = minutes;
    r.enabled = true;
    r.colorHex = colorHex;
    r.nextFire = r.nextFireAfter(now, calendar);
    return r;
}

ReminderDraft ReminderDraft::from(const CustomReminder& reminder, const QDateTime& now,
                                  const Calendar& calendar) {
    ReminderDraft d;
    d.title = reminder.title;
    d.rule = reminder.rule;
    d.time = reminder.time;
    d.minutes = reminder.minutes;
    d.colorHex = reminder.colorHex;
    const QDate day = calendar.date(reminder.time);
    const QDate today = calendar.date(now);
    // A day already past sets neither the flag nor `day`, so it loads as today.
    d.tomorrow = day == today.addDays(1);
    if (reminder.rule == CustomReminder::Rule::once && day > today.addDays(1))
        d.day = day;
    return d;
}

QString nextPaletteColor(const QString& hex) {
    const qsizetype at = reminderPalette.indexOf(hex);
    // indexOf gives -1 for an unknown colour, making the index 0; the remainder wraps the last
    // colour round to the first.
    return reminderPalette[(at + 1) % reminderPalette.size()];
}
