#pragma once

#include "model/Json.h"
#include "model/Priority.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct TaskComment {
    QUuid id;
    QString text;
    QDateTime date;

    bool operator==(const TaskComment&) const = default;
    static TaskComment make(const QString& text, const QDateTime& date);
};

struct TimeEntry {
    QUuid id;
    QDateTime start;
    std::optional<QDateTime> end; // absent while the timer runs

    bool operator==(const TimeEntry&) const = default;
    static TimeEntry make(const QDateTime& start, std::optional<QDateTime> end = std::nullopt);
    bool isRunning() const { return !end.has_value(); }
};

// A span of time [start, end).
struct DateInterval {
    QDateTime start;
    QDateTime end;
    bool operator==(const DateInterval&) const = default;
};

struct JorvTask {
    QUuid id;
    QString title;
    std::optional<QUuid> categoryID;
    QString details;
    QList<TaskComment> comments;
    Priority priority = Priority::none;
    std::optional<QDateTime> dueDate;
    std::optional<bool> dueHasTime;
    std::optional<double> estimate; // seconds
    QDateTime day;                  // start of the planned day
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    QList<TimeEntry> entries;

    bool operator==(const JorvTask&) const = default;

    // A task with a fresh id, planned for `day`, created at `createdAt`.
    static JorvTask make(const QString& title, const QDateTime& day, const QDateTime& createdAt);

    bool isRunning() const { return !entries.isEmpty() && entries.last().isRunning(); }
    bool isDone() const { return completedAt.has_value(); }
    bool hasDueTime() const { return dueDate.has_value() && dueHasTime.value_or(false); }
    // Day-only due dates use the user's calendar at the moment of the call.
    bool isOverdue(const QDateTime& now) const;
    bool isOverdue(const QDateTime& now, const class Calendar& cal) const;
    double seconds(const DateInterval& interval, const QDateTime& now) const;
    double totalSeconds(const QDateTime& now) const;
    // Removes every entry with that id; the others keep their order.
    void deleteEntry(const QUuid& entryID);
};

QJsonObject toJson(const TaskComment& c);
QJsonObject toJson(const TimeEntry& e);
QJsonObject toJson(const JorvTask& t);
template <> TaskComment fromJson<TaskComment>(const QJsonValue& v);
template <> TimeEntry fromJson<TimeEntry>(const QJsonValue& v);
template <> JorvTask fromJson<JorvTask>(const QJsonValue& v);
