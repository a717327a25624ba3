#pragma once

#include "model/JorvTask.h"
#include "model/Json.h"
#include "model/Preferences.h"
#include "model/TaskCategory.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <optional>
#include <utility>

// The persisted document of the data file.
struct AppData {
    qint64 version = 1;
    QList<JorvTask> tasks;
    QList<TaskCategory> categories;
    Preferences settings;
    std::optional<QDateTime> lastSeen;
};

QJsonObject toJson(const AppData& d);
// Strict: any fault anywhere fails the whole document. `readingMoment` goes
// to reminders without a time.
AppData appDataFromJson(const QJsonValue& v, const QDateTime& readingMoment);
template <> AppData fromJson<AppData>(const QJsonValue& v);

// The Pomodoro phase in progress. Never written to disk.
struct Pomodoro {
    enum class Phase { focus, rest, idle };

    Phase phase = Phase::idle;
    std::optional<QUuid> task; // focus only
    QDateTime start;           // focus and rest
    QDateTime end;             // focus and rest

    static Pomodoro focus(std::optional<QUuid> task, const QDateTime& start, const QDateTime& end);
    static Pomodoro rest(const QDateTime& start, const QDateTime& end);
    static Pomodoro idle() { return {}; }

    bool isFocus() const { return phase == Phase::focus; }
    bool isIdle() const { return phase == Phase::idle; }
    std::optional<std::pair<QDateTime, QDateTime>> window() const;
    // Same case and equal payload; fields that the case does not carry are ignored.
    bool operator==(const Pomodoro& other) const;
};

// The question put to the user after an away period while a timer ran.
struct AwayPrompt {
    QUuid taskID;
    QDateTime since;
    QDateTime returned;
    bool autoStopped = false;

    bool operator==(const AwayPrompt&) const = default;
    // Whole minutes away, at least 1.
    qint64 minutesAway() const;
};
