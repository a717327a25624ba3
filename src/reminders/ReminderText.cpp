#include "reminders/ReminderText.h"

#include "platform/Calendar.h"
#include "ui/Format.h"
#include "ui/LocalePattern.h"

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

// The locale's long date pattern with abbreviated weekday and month names and
// without the year, so each locale keeps its own order and punctuation
// ("Thu, Mar 5", "Do., 5. März").
QString dayPattern(const QLocale& locale) {
    auto tokens = tokenizePattern(locale.dateFormat(QLocale::LongFormat));
    for (auto& t : tokens) {
        if (t.field && t.letter == u'd' && t.text.size() == 4)
            t.text = QStringLiteral("ddd");
        if (t.field && t.letter == u'M' && t.text.size() == 4)
            t.text = QStringLiteral("MMM");
    }
    // Drop the year with the literal that joins it to the rest: the one before
    // it when it is the last field (and whatever trails it), else the one after.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].field || tokens[i].letter != u'y')
            continue;
        bool fieldAfter = false;
        for (qsizetype j = i + 1; j < tokens.size(); ++j)
            fieldAfter = fieldAfter || tokens[j].field;
        if (fieldAfter) {
            const bool literalAfter = !tokens[i + 1].field;
            tokens.remove(i, literalAfter ? 2 : 1);
            --i;
        } else {
            const qsizetype from = i > 0 && !tokens[i - 1].field ? i - 1 : i;
            tokens.remove(from, tokens.size() - from);
        }
    }
    bool weekday = false;
    bool day = false;
    bool month = false;
    for (const auto& t : tokens) {
        weekday = weekday || (t.field && t.letter == u'd' && t.text.size() >= 3);
        day = day || (t.field && t.letter == u'd' && t.text.size() <= 2);
        month = month || (t.field && t.letter == u'M');
    }
    if (!weekday || !day || !month)
        return QStringLiteral("ddd, MMM d");
    // A pattern that started with the year may now start with its separator.
    while (!tokens.isEmpty() && !tokens.front().field && tokens.front().text.trimmed().isEmpty())
        tokens.removeFirst();
    return joinPattern(tokens);
}

} // namespace

QString scheduleText(const CustomReminder& reminder, const QDateTime& now) {
    return scheduleText(reminder, now, Calendar::current());
}

QString scheduleText(const CustomReminder& reminder, const QDateTime& now, const Calendar& calendar) {
    switch (reminder.rule) {
    case CustomReminder::Rule::once: {
        const QDate day = calendar.date(reminder.time);
        const QDate today = calendar.date(now);
        QString when;
        if (day == today)
            when = QStringLiteral("Today");
        else if (day == today.addDays(1))
            when = QStringLiteral("Tomorrow");
        else
            when = calendar.locale().toString(day, dayPattern(calendar.locale()));
        return when + dot + formatClock(reminder.time, calendar);
    }
    case CustomReminder::Rule::daily:
        return QStringLiteral("Every day") + dot + formatClock(reminder.time, calendar);
    case CustomReminder::Rule::weekdays:
        return QStringLiteral("Weekdays") + dot + formatClock(reminder.time, calendar);
    case CustomReminder::Rule::interval:
        return QStringLiteral("Every ") + formatMinutes(reminder.minutes) +
               QStringLiteral(" at your computer");
    }
    return {};
}
