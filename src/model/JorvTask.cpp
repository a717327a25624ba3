/*
 * Builds tasks, comments and time entries, computes overdue state and tracked time, and converts
 * all three to and from JSON. The time calculations take the current moment as a parameter and use
 * it as the end of an entry that is still running. In JSON, an absent optional is left out on
 * writing and comes back absent on reading. The first bad field throws, so a task is never
 * returned half read.
 */
#include "model/JorvTask.h"

#include "platform/Calendar.h"

#include <algorithm>

namespace {

// Keeps fractions, so 1500 ms gives 1.5, and is negative when `to` lies before `from`. Callers
// decide what a negative span means.
double secondsBetween(const QDateTime& from, const QDateTime& to) {
    return from.msecsTo(to) / 1000.0;
}

} // namespace

TaskComment TaskComment::make(const QString& text, const QDateTime& date) {
    return TaskComment{QUuid::createUuid(), text, date};
}

// Without an end the entry counts as running.
TimeEntry TimeEntry::make(const QDateTime& start, std::optional<QDateTime> end) {
    return TimeEntry{QUuid::createUuid(), start, std::move(end)};
}

// `day` is stored as given, so the caller must pass the start of the day. Everything not set here
// keeps its default: no category, due date, estimate or entries.
JorvTask JorvTask::make(const QString& title, const QDateTime& day, const QDateTime& createdAt) {
    JorvTask t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.day = day;
    t.createdAt = createdAt;
    return t;
}

bool JorvTask::isOverdue(const QDateTime& now) const {
    // The user's calendar as it is now: a zone change applies at once.
    return isOverdue(now, Calendar::current());
}

bool JorvTask::isOverdue(const QDateTime& now, const Calendar& cal) const {
    if (!dueDate || isDone())
        return false;
    // With a time, the task is overdue just after that moment; at exactly the due moment it is not
    // yet.
    if (hasDueTime())
        return *dueDate < now;
    // A day-only date is compared with the start of today, so a task due today stays on time all
    // day and turns overdue when tomorrow begins.
    return *dueDate < cal.startOfDay(now);
}

double JorvTask::seconds(const DateInterval& interval, const QDateTime& now) const {
    double sum = 0;
    for (const TimeEntry& e : entries) {
        // Each entry is cut to the interval first. For 9:00 to 10:00, an entry running since 8:30
        // with now at 9:45 counts from 9:00 to 9:45, 2700 seconds.
        const QDateTime from = std::max(e.start, interval.start);
        const QDateTime to = std::min(interval.end, e.end.value_or(now));
        const double span = secondsBetween(from, to);
        // An entry wholly outside the interval comes out of the cut with its end before its start;
        // adding that would lower the sum. Overlapping entries are each counted in full.
        if (span > 0)
            sum += span;
    }
    return sum;
}

double JorvTask::totalSeconds(const QDateTime& now) const {
    // Not clamped: an entry that ends before it starts lowers the total.
    double sum = 0;
    for (const TimeEntry& e : entries)
        sum += secondsBetween(e.start, e.end.value_or(now));
    return sum;
}

QJsonObject toJson(const TaskComment& c) {
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(c.id)},
        {QStringLiteral("text"), c.text},
        {QStringLiteral("date"), json::dateText(c.date)},
    };
}

QJsonObject toJson(const TimeEntry& e) {
    QJsonObject o{
        {QStringLiteral("id"), json::uuidText(e.id)},
        {QStringLiteral("start"), json::dateText(e.start)},
    };
    if (e.end)
        o.insert(QStringLiteral("end"), json::dateText(*e.end));
    return o;
}

// One date outside the years 1 to 9999 makes dateText throw, and the whole task with it.
QJsonObject toJson(const JorvTask& t) {
    QJsonObject o{
        {QStringLiteral("id"), json::uuidText(t.id)},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("details"), t.details},
        {QStringLiteral("comments"),
         json::arrayOf(t.comments, [](const TaskComment& c) { return toJson(c); })},
        {QStringLiteral("priority"), priorityRaw(t.priority)},
        {QStringLiteral("day"), json::dateText(t.day)},
        {QStringLiteral("createdAt"), json::dateText(t.createdAt)},
        {QStringLiteral("entries"), json::arrayOf(t.entries, [](const TimeEntry& e) { return toJson(e); })},
    };
    if (t.categoryID)
        o.insert(QStringLiteral("categoryID"), json::uuidText(*t.categoryID));
    if (t.dueDate)
        o.insert(QStringLiteral("dueDate"), json::dateText(*t.dueDate));
    // Written whenever it is set, even when false, so that absent and false stay distinct and a
    // task read back compares equal in this field.
    if (t.dueHasTime)
        o.insert(QStringLiteral("dueHasTime"), *t.dueHasTime);
    if (t.estimate)
        o.insert(QStringLiteral("estimate"), *t.estimate);
    if (t.completedAt)
        o.insert(QStringLiteral("completedAt"), json::dateText(*t.completedAt));
    return o;
}

template <> TaskComment fromJson<TaskComment>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "comment");
    return TaskComment{json::uuid(o, "id"), json::string(o, "text"), json::date(o, "date")};
}

template <> TimeEntry fromJson<TimeEntry>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "entry");
    return TimeEntry{json::uuid(o, "id"), json::date(o, "start"), json::optDate(o, "end")};
}

template <> JorvTask fromJson<JorvTask>(const QJsonValue& v) {
    // Fields are read in a fixed order, which decides the error reported when several are bad.
    // Unknown keys are ignored.
    const QJsonObject o = json::object(v, "task");
    JorvTask t;
    t.id = json::uuid(o, "id");
    t.title = json::string(o, "title");
    t.categoryID = json::optUuid(o, "categoryID");
    t.details = json::string(o, "details");
    t.comments = json::list<TaskComment>(json::array(o, "comments"));
    // Being an integer is not enough: a number that priorityFromRaw does not know fails the task
    // instead of becoming some default.
    const auto priority = priorityFromRaw(json::integer(o, "priority"));
    if (!priority)
        throw DecodeError(QStringLiteral("priority: not 0 to 3"));
    t.priority = *priority;
    t.dueDate = json::optDate(o, "dueDate");
    t.dueHasTime = json::optBoolean(o, "dueHasTime");
    t.estimate = json::optNumber(o, "estimate");
    t.day = json::date(o, "day");
    t.createdAt = json::date(o, "createdAt");
    t.completedAt = json::optDate(o, "completedAt");
    t.entries = json::list<TimeEntry>(json::array(o, "entries"));
    return t;
}

void JorvTask::deleteEntry(const QUuid& entryID) {
    // An unknown id changes nothing. isRunning() looks at the last entry alone, so removing that
    // one can change its answer.
    entries.removeIf([&](const TimeEntry& e) { return e.id == entryID; });
}
