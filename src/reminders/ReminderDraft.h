#pragma once

#include "model/CustomReminder.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class Calendar;

// What the reminder composer edits before it is saved.
struct ReminderDraft {
    QString title;
    CustomReminder::Rule rule = CustomReminder::Rule::once;
    QDateTime time; // once, daily, weekdays: only its hour and minute count
    bool tomorrow = false;
    qint64 minutes = 60;
    QString colorHex = QStringLiteral("#FFA94D");
    // A one-off reminder loaded for a day past tomorrow keeps that day until
    // "Today" or "Tomorrow" is picked.
    std::optional<QDate> day;

    bool operator==(const ReminderDraft&) const = default;

    // The first draft of a page: nothing typed, due about an hour from now.
    static ReminderDraft fresh(const QDateTime& now, const QString& colorHex = QStringLiteral("#FFA94D"));
    // Now plus an hour, rounded up to the next five minutes.
    static QDateTime defaultTime(const QDateTime& now);
    // The title without spaces and tabs at its ends.
    QString trimmedTitle() const;
    // The stored time of a reminder made from this draft.
    QDateTime fireDate(const QDateTime& now, const Calendar& calendar) const;
    // The reminder the draft saves as: switched on, with a fresh id unless `id` is given.
    std::optional<CustomReminder> toReminder(const QDateTime& now, const Calendar& calendar,
                                             const std::optional<QUuid>& id = std::nullopt) const;
    // A stored reminder loaded for editing.
    static ReminderDraft from(const CustomReminder& reminder, const QDateTime& now, const Calendar& calendar);
};

// The intervals the composer offers, in minutes.
inline const QList<qint64> reminderIntervalChoices{15, 20, 30, 45, 60, 90, 120, 180};

// The palette colour after `hex`; one outside the palette goes to the first.
QString nextPaletteColor(const QString& hex);
