/*
 * Converts the data document to and from JSON and holds the value logic of the Pomodoro phase and
 * the away prompt.
 */
#include "model/AppData.h"

#include <cmath>

QJsonObject toJson(const AppData& d) {
    QJsonObject o{
        {QStringLiteral("version"), d.version},
        {QStringLiteral("tasks"), json::arrayOf(d.tasks, [](const JorvTask& t) { return toJson(t); })},
        {QStringLiteral("categories"),
         json::arrayOf(d.categories, [](const TaskCategory& c) { return toJson(c); })},
        {QStringLiteral("settings"), toJson(d.settings)},
    };
    // An unset date is left out of the object altogether, and reading takes the key as optional.
    if (d.lastSeen)
        o.insert(QStringLiteral("lastSeen"), json::dateText(*d.lastSeen));
    return o;
}

// Supplies the current UTC time as the reading moment; callers that need a fixed one use
// appDataFromJson.
template <> AppData fromJson<AppData>(const QJsonValue& v) {
    return appDataFromJson(v, QDateTime::currentDateTimeUtc());
}

AppData appDataFromJson(const QJsonValue& v, const QDateTime& readingMoment) {
    const QJsonObject o = json::object(v, "document");
    AppData d;
    // Read but not interpreted: any integer will do.
    d.version = json::integer(o, "version");
    d.tasks = json::list<JorvTask>(json::array(o, "tasks"));
    d.categories = json::list<TaskCategory>(json::array(o, "categories"));
    d.settings = preferencesFromJson(json::object(o, "settings"), readingMoment);
    d.lastSeen = json::optDate(o, "lastSeen");
    return d;
}

Pomodoro Pomodoro::focus(std::optional<QUuid> task, const QDateTime& start, const QDateTime& end) {
    Pomodoro p;
    p.phase = Phase::focus;
    p.task = std::move(task);
    p.start = start;
    p.end = end;
    return p;
}

Pomodoro Pomodoro::rest(const QDateTime& start, const QDateTime& end) {
    Pomodoro p;
    p.phase = Phase::rest;
    p.start = start;
    p.end = end;
    return p;
}

// Idle carries no dates, so callers get nothing instead of a pair of invalid ones.
std::optional<std::pair<QDateTime, QDateTime>> Pomodoro::window() const {
    if (phase == Phase::idle)
        return std::nullopt;
    return std::pair{start, end};
}

// Two idle values are equal whatever their other fields hold, and two rests are compared without
// their task.
bool Pomodoro::operator==(const Pomodoro& other) const {
    if (phase != other.phase)
        return false;
    switch (phase) {
    case Phase::focus:
        return task == other.task && start == other.start && end == other.end;
    case Phase::rest:
        return start == other.start && end == other.end;
    case Phase::idle:
        return true;
    }
    return false;
}

// Part minutes are cut off: 150 s gives 2. Both 30 s and a return earlier than the start give 1.
qint64 AwayPrompt::minutesAway() const {
    const double seconds = since.msecsTo(returned) / 1000.0;
    const auto minutes = static_cast<qint64>(std::trunc(seconds / 60.0));
    return minutes < 1 ? 1 : minutes;
}
