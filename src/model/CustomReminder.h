#pragma once

#include "model/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

class Calendar;

struct CustomReminder {
    enum class Rule { once, daily, weekdays, interval };

    QUuid id;
    QString title = QStringLiteral("Reminder");
    Rule rule = Rule::once;
    QDateTime time;      // `once`: the moment; `daily`/`weekdays`: hour and minute only
    qint64 minutes = 60; // `interval`
    bool enabled = true;
    QString colorHex = QStringLiteral("#FFA94D");
    std::optional<QDateTime> nextFire;

    bool operator==(const CustomReminder&) const = default;

    // A reminder with a fresh id and the defaults above, due at `time`.
    static CustomReminder make(const QDateTime& time);

    // The first firing strictly after `after` by the rule, in the given
    // calendar (the user's current one when not given). The stored
    // `nextFire`, `enabled` and `minutes` play no part.
    std::optional<QDateTime> nextFireAfter(const QDateTime& after) const;
    std::optional<QDateTime> nextFireAfter(const QDateTime& after, const Calendar& cal) const;

    static const QList<Rule>& allRules();
    static QString ruleRaw(Rule r);
    static std::optional<Rule> ruleFromRaw(const QString& raw);
};

// The six colours a reminder may wear, in the order new ones step through.
inline const QStringList reminderPalette{QStringLiteral("#FFA94D"), QStringLiteral("#FFD43B"),
                                         QStringLiteral("#B197FC"), QStringLiteral("#F783AC"),
                                         QStringLiteral("#63E6BE"), QStringLiteral("#74C0FC")};

QJsonObject toJson(const CustomReminder& r);
// Lenient: every key is optional; a missing `time` takes `readingMoment`
// (the moment of reading), a missing id a fresh one.
CustomReminder customReminderFromJson(const QJsonValue& v, const QDateTime& readingMoment);
template <> CustomReminder fromJson<CustomReminder>(const QJsonValue& v);
