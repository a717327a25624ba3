#pragma once

#include "model/Priority.h"
#include "platform/Calendar.h"
#include "model/ReminderRequest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One typed line of quick entry read as a task: «call dentist fri 9am #health !! ~30».
// Tags, priorities and estimates are known by their first character, days and
// times by the word readers; every other word stays in the title as typed.
struct QuickDraft {
    QString title;                   // trimmed; empty means there is no task
    std::optional<QString> category; // the name after the last "#", case kept
    Priority priority = Priority::none;
    QDateTime day;                  // start of the planned day
    std::optional<QDateTime> due;   // only when a time of day was typed, on `day`
    std::optional<double> estimate; // seconds

    bool operator==(const QuickDraft&) const = default;

    // Never fails; the empty text gives an empty title planned for today.
    static QuickDraft parse(const QString& text, const QDateTime& now, const Calendar& calendar);

    // «remind me in 10 min to stretch», «rem tomorrow 8am call the bank».
    // Nothing when the text is no reminder or names no moment in the future.
    static std::optional<ReminderRequest> parseReminder(const QString& text, const QDateTime& now,
                                                      const Calendar& calendar);
};

namespace quickentry {

// True when every token from `from` to the end is a tag, priority, estimate,
// "@" word, connector or time of day (an index past the end gives true).
bool allMeta(qsizetype from, const QStringList& tokens);

} // namespace quickentry
