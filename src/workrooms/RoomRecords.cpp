/*
 * Merges, queries, summarises and converts workrooms held as plain values. roomFromJson builds a
 * room or rejects it, received drops or limits its stamps, and merge folds such a copy into the
 * one held by comparing those stamps. The queries rest on shownStatus, which decides where a task
 * appears; phase, tally, tasksIn and summaryText follow from it and so agree with each other.
 * Deletion is a flag and not a removal, so it can win or lose a merge like another change, while
 * the lists and totals leave flagged records out. Results that depend on time take the moment as a
 * parameter instead of reading the clock.
 */
#include "workrooms/RoomRecords.h"

#include "ui/Format.h"
#include "ui/LocalePattern.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>

#include <algorithm>

// The writer's id breaks a tie in t, so two copies comparing the same pair of changes pick the
// same winner. With t 5 on both sides, a stamp by "b" beats one by "a".
std::strong_ordering Stamp::operator<=>(const Stamp& other) const {
    if (t < other.t)
        return std::strong_ordering::less;
    if (t > other.t)
        return std::strong_ordering::greater;
    // Member ids are ASCII, so code-unit order is the order of their scalars.
    const int c = by.compare(other.by);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

double Tracked::at(const QDateTime& now) const {
    if (!since)
        return total;
    // With total 60 and a start 30 seconds before now, the result is 90. With a start 10 seconds
    // after now, the difference is -10, max turns it into 0 and the result stays 60.
    return total + std::max(0.0, double(since->msecsTo(now)) / 1000.0);
}

// MARK: merge

void RoomTask::merge(const RoomTask& incoming) {
    // Each field in this table is merged on its own, so one member's new title and another's new
    // status both survive. The name is the key into stamps and is also written to JSON, so
    // renaming one cuts the field off from stamps already stored. id, created and createdBy have
    // no entry and stay as they are.
    struct Field {
        const char* name;
        void (*copy)(RoomTask& to, const RoomTask& from);
    };
    static const Field fields[] = {
        {"title", [](RoomTask& to, const RoomTask& from) { to.title = from.title; }},
        {"status", [](RoomTask& to, const RoomTask& from) { to.status = from.status; }},
        {"assignee", [](RoomTask& to, const RoomTask& from) { to.assignee = from.assignee; }},
        {"deleted", [](RoomTask& to, const RoomTask& from) { to.deleted = from.deleted; }},
        {"order", [](RoomTask& to, const RoomTask& from) { to.order = from.order; }},
    };
    for (const Field& f : fields) {
        const QString name = QString::fromLatin1(f.name);
        const auto theirs = incoming.stamps.constFind(name);
        // Without a stamp, incoming makes no claim on this field, whatever value it holds.
        if (theirs == incoming.stamps.cend())
            continue;
        const auto mine = stamps.constFind(name);
        // A value of ours that has no stamp loses to a stamped one. On equal stamps ours stays, so
        // merging the same copy again changes nothing here.
        if (mine == stamps.cend() || *mine < *theirs) {
            f.copy(*this, incoming);
            // The stamp must move with the value; otherwise an older change that arrives later
            // could still replace it.
            stamps.insert(name, *theirs);
        }
    }
    // A member's time is replaced as a whole entry, so total and since come from the same change.
    // Totals are not added together, as that would count the time twice when a copy arrives again.
    for (auto it = incoming.time.cbegin(); it != incoming.time.cend(); ++it) {
        const auto mine = time.constFind(it.key());
        if (mine == time.cend() || mine->stamp < it->stamp)
            time.insert(it.key(), *it);
    }
    // Updates carry no stamp and are gathered by id instead. One that is already held stays as it
    // is, even if the incoming text differs.
    QSet<QString> known;
    for (const RoomUpdate& u : std::as_const(updates))
        known.insert(u.id);
    for (const RoomUpdate& u : incoming.updates) {
        if (!known.contains(u.id))
            updates.append(u);
    }
    // The sort must come before the cut below, because it brings the oldest updates to the front.
    std::stable_sort(updates.begin(), updates.end(),
                     [](const RoomUpdate& a, const RoomUpdate& b) { return a.date < b.date; });
    // With 53 updates the first 3 go and the newest 50 stay.
    if (updates.size() > rooms::updatesKept)
        updates.remove(0, updates.size() - rooms::updatesKept);
}

// A status is replaced whole under its single stamp, while a task is merged field by field.
// Records known to one side only are kept, so nothing disappears by being absent from incoming; a
// removal has to travel as a deleted flag.
void N2NRoom::merge(const N2NRoom& incoming) {
    for (const RoomStatus& theirs : incoming.statuses) {
        auto mine = std::find_if(statuses.begin(), statuses.end(),
                                 [&](const RoomStatus& s) { return s.id == theirs.id; });
        if (mine == statuses.end())
            statuses.append(theirs);
        else if (mine->stamp < theirs.stamp)
            *mine = theirs;
    }
    for (const RoomTask& theirs : incoming.tasks) {
        auto mine =
            std::find_if(tasks.begin(), tasks.end(), [&](const RoomTask& t) { return t.id == theirs.id; });
        if (mine == tasks.end())
            tasks.append(theirs);
        else
            mine->merge(theirs);
    }
    // The earliest start wins, so a copy begun with empty(now) takes over an earlier start when
    // one arrives.
    if (incoming.started < started)
        started = incoming.started;
    // An incoming copy without an end does not reopen an ended room. Of two ends, the one with the
    // later stamp wins.
    if (incoming.ended && (!ended || *ended < *incoming.ended))
        ended = incoming.ended;
}

N2NRoom N2NRoom::make(const QString& creator, const QDateTime& now) {
    // One stamp serves all three statuses. Their ids are fixed, so merging two rooms made
    // separately matches them by id and leaves three statuses, not six.
    const Stamp s{rooms::epochSeconds(now), creator};
    N2NRoom room = empty(now);
    room.statuses = {
        RoomStatus{"todo", "To do", RoomStatus::Phase::pending, "#ADB5BD", 0, false, s},
        RoomStatus{"doing", "In progress", RoomStatus::Phase::active, "#74C0FC", 1, false, s},
        RoomStatus{"done", "Done", RoomStatus::Phase::done, "#69DB7C", 2, false, s},
    };
    return room;
}

N2NRoom N2NRoom::empty(const QDateTime& now) {
    return N2NRoom{.started = now};
}

// MARK: queries

double RoomTask::trackedTotal(const QDateTime& now) const {
    double sum = 0;
    for (const Tracked& t : time)
        sum += t.at(now);
    return sum;
}

// Members come out in the order of their ids, because a QMap iterates by key.
QStringList RoomTask::runningMembers() const {
    QStringList out;
    for (auto it = time.cbegin(); it != time.cend(); ++it) {
        if (it->since)
            out << it.key();
    }
    return out;
}

QList<RoomTask> N2NRoom::visibleTasks() const {
    QList<RoomTask> out;
    for (const RoomTask& t : tasks) {
        if (!t.deleted)
            out << t;
    }
    return out;
}

QList<RoomStatus> N2NRoom::liveStatuses() const {
    QList<RoomStatus> out;
    for (const RoomStatus& s : statuses) {
        if (!s.deleted)
            out << s;
    }
    // The first entry matters beyond display: shownStatus falls back on it. Statuses of equal
    // order keep their order in the stored list.
    std::stable_sort(out.begin(), out.end(), [](const RoomStatus& a, const RoomStatus& b) { return a.order < b.order; });
    return out;
}

// Finds deleted statuses as well; shownStatus needs them to learn which phase the task was in.
std::optional<RoomStatus> N2NRoom::status(const QString& id) const {
    for (const RoomStatus& s : statuses) {
        if (s.id == id)
            return s;
    }
    return std::nullopt;
}

std::optional<RoomStatus> N2NRoom::shownStatus(const RoomTask& task) const {
    const std::optional<RoomStatus> own = status(task.status);
    if (own && !own->deleted)
        return own;
    const QList<RoomStatus> live = liveStatuses();
    if (live.isEmpty())
        return std::nullopt;
    if (own) {
        for (const RoomStatus& s : live) {
            if (s.phase == own->phase)
                return s;
        }
    }
    return live.first();
}

RoomStatus::Phase N2NRoom::phase(const RoomTask& task) const {
    const std::optional<RoomStatus> shown = shownStatus(task);
    return shown ? shown->phase : RoomStatus::Phase::pending;
}

// Goes by the shown status, so a task whose status was deleted still counts. Each visible task
// falls into exactly one phase, so the three tallies together cover all visible tasks once.
RoomTally N2NRoom::tally(RoomStatus::Phase which, const QDateTime& now) const {
    RoomTally out;
    for (const RoomTask& t : tasks) {
        if (t.deleted || phase(t) != which)
            continue;
        out.count += 1;
        out.seconds += t.trackedTotal(now);
    }
    return out;
}

double N2NRoom::seconds(const QString& member, const QDateTime& now) const {
    double sum = 0;
    for (const RoomTask& t : tasks) {
        // A member without an entry on the task gets a default Tracked, which adds 0.
        if (!t.deleted)
            sum += t.time.value(member).at(now);
    }
    return sum;
}

// Passing this moment to the time queries freezes the totals of an ended room: a timer left
// running counts up to the end stamp and no further.
QDateTime N2NRoom::endMoment(const QDateTime& now) const {
    return ended ? rooms::fromEpochSeconds(ended->t) : now;
}

QList<QPair<QString, double>> N2NRoom::trackedByMember(const QDateTime& at) const {
    // A list keeps the order in which members are first met, and the stable sort below preserves
    // it between members with equal times.
    QStringList ids;
    for (const RoomTask& t : tasks) {
        if (t.deleted)
            continue;
        for (auto it = t.time.cbegin(); it != t.time.cend(); ++it) {
            if (!ids.contains(it.key()))
                ids << it.key();
        }
    }
    QList<QPair<QString, double>> out;
    for (const QString& id : ids) {
        const double s = seconds(id, at);
        if (s > 0)
            out << qMakePair(id, s);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

QList<RoomTask> N2NRoom::tasksIn(RoomStatus::Phase which) const {
    QList<RoomTask> out;
    for (const RoomTask& t : tasks) {
        if (!t.deleted && phase(t) == which)
            out << t;
    }
    std::stable_sort(out.begin(), out.end(), [](const RoomTask& a, const RoomTask& b) { return a.order < b.order; });
    return out;
}

// The own id is tested first, so it reads "You" even when members contains it too. An id that is
// not in the list reads "Someone".
QString N2NRoom::memberName(const QString& id, const QString& me, const QList<N2NMember>& members) {
    if (id == me)
        return QStringLiteral("You");
    for (const N2NMember& m : members) {
        if (m.id == id)
            return m.name;
    }
    return QStringLiteral("Someone");
}

namespace {

// Moments made by fromEpochSeconds are in UTC, so the conversion to local time has to come before
// the date and time are taken apart.
QString abbreviatedDateTime(const QDateTime& moment) {
    const QLocale locale;
    const QDateTime local = moment.toLocalTime();
    return locale.toString(local.date(), monthDayPattern(locale)) + QStringLiteral(", ") +
           QString::number(local.date().year()) + QLatin1Char(' ') +
           locale.toString(local.time(), shortTimePattern(locale));
}

QString shortTime(const QDateTime& moment) {
    const QLocale locale;
    return locale.toString(moment.toLocalTime().time(), shortTimePattern(locale));
}

} // namespace

namespace rooms {

// The duration is the distance between the two moments, not tracked time, so it can differ from
// the "Tracked in total" line of the summary.
QString spanText(const QDateTime& started, const QDateTime& end) {
    return abbreviatedDateTime(started) + QStringLiteral(" – ") + shortTime(end) + QStringLiteral(" · ") +
           formatDuration(double(started.msecsTo(end)) / 1000.0);
}

} // namespace rooms

QString N2NRoom::summaryText(const QString& title, const QList<N2NMember>& members, const QString& me,
                             const QDateTime& now) const {
    // The figures below use this moment and not now, so those of an ended room do not grow with
    // the clock.
    const QDateTime end = endMoment(now);
    QStringList lines;
    lines << QStringLiteral("📋 ") + title + QStringLiteral(" · summary");
    lines << rooms::spanText(started, end);
    lines << QString();
    for (RoomStatus::Phase p : rooms::phases) {
        // Only a count of 1 drops the plural: "0 tasks", "1 task", "2 tasks".
        const RoomTally t = tally(p, end);
        lines << rooms::phaseTitle(p) + QStringLiteral(": ") + QString::number(t.count) + QStringLiteral(" task") +
                     (t.count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" · ") +
                     formatDuration(t.seconds);
    }
    double total = 0;
    for (const RoomTask& t : tasks) {
        if (!t.deleted)
            total += t.trackedTotal(end);
    }
    lines << QStringLiteral("Tracked in total: ") + formatDuration(total);
    const QList<QPair<QString, double>> who = trackedByMember(end);
    if (!who.isEmpty()) {
        lines << QString() << QStringLiteral("Who tracked what");
        for (const auto& [id, s] : who)
            lines << QStringLiteral("• ") + memberName(id, me, members) + QStringLiteral(": ") + formatDuration(s);
    }
    // Finished work is listed first here, the reverse of the tallies above. A phase without tasks
    // gets no heading, though its tally line is still present.
    for (RoomStatus::Phase p : {RoomStatus::Phase::done, RoomStatus::Phase::active, RoomStatus::Phase::pending}) {
        const QList<RoomTask> list = tasksIn(p);
        if (list.isEmpty())
            continue;
        lines << QString() << rooms::phaseTitle(p);
        for (const RoomTask& t : list) {
            QStringList parts{t.title};
            if (!t.assignee.isEmpty())
                parts << memberName(t.assignee, me, members);
            // The assignee and the time are left out when there is none, so a line has one to
            // three parts.
            const double s = t.trackedTotal(end);
            if (s > 0)
                parts << formatDuration(s);
            lines << QStringLiteral("• ") + parts.join(QStringLiteral(" · "));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// MARK: JSON

namespace rooms {

// These names are the stored form that phaseFromName reads back, so changing one makes rooms saved
// with the old name fail to load. The last return covers a value outside the enum.
QString phaseName(RoomStatus::Phase phase) {
    switch (phase) {
    case RoomStatus::Phase::pending:
        return QStringLiteral("pending");
    case RoomStatus::Phase::active:
        return QStringLiteral("active");
    case RoomStatus::Phase::done:
        return QStringLiteral("done");
    }
    return {};
}

// Going through phaseName keeps writing and reading in step. The match is exact, so "Active" finds
// nothing.
std::optional<RoomStatus::Phase> phaseFromName(const QString& name) {
    for (RoomStatus::Phase p : phases) {
        if (phaseName(p) == name)
            return p;
    }
    return std::nullopt;
}

QString phaseTitle(RoomStatus::Phase phase) {
    switch (phase) {
    case RoomStatus::Phase::pending:
        return QStringLiteral("Pending");
    case RoomStatus::Phase::active:
        return QStringLiteral("In progress");
    case RoomStatus::Phase::done:
        return QStringLiteral("Done");
    }
    return {};
}

// These match the colours make gives its three statuses, but a status also carries a colour of its
// own, which this does not look at.
QString phaseColor(RoomStatus::Phase phase) {
    switch (phase) {
    case RoomStatus::Phase::pending:
        return QStringLiteral("#ADB5BD");
    case RoomStatus::Phase::active:
        return QStringLiteral("#74C0FC");
    case RoomStatus::Phase::done:
        return QStringLiteral("#69DB7C");
    }
    return {};
}

double epochSeconds(const QDateTime& date) {
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// In floating point the product can land just below a whole millisecond, and a plain cast would
// then lose one; rounding does not.
QDateTime fromEpochSeconds(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// t is written unchanged, in seconds since 1970, while the dates below go through
// n2n::referenceSeconds. The two scales must not be mixed when reading.
QJsonObject toJson(const Stamp& stamp) {
    return {{"t", stamp.t}, {"by", stamp.by}};
}

QJsonObject toJson(const RoomStatus& s) {
    return {{"id", s.id},       {"name", s.name},       {"phase", phaseName(s.phase)}, {"color", s.color},
            {"order", s.order}, {"deleted", s.deleted}, {"stamp", toJson(s.stamp)}};
}

QJsonObject toJson(const Tracked& t) {
    QJsonObject json{{"total", t.total}, {"stamp", toJson(t.stamp)}};
    // A stopped timer has no "since" key, and readTracked takes the absence as not running.
    if (t.since)
        json.insert("since", n2n::referenceSeconds(*t.since));
    return json;
}

QJsonObject toJson(const RoomUpdate& u) {
    return {{"id", u.id},
            {"by", u.by},
            {"name", u.name},
            {"text", u.text},
            {"date", n2n::referenceSeconds(u.date)}};
}

QJsonObject toJson(const RoomTask& t) {
    // The maps become objects keyed by member id and by field name, which readTask turns back into
    // map entries.
    QJsonObject time;
    for (auto it = t.time.cbegin(); it != t.time.cend(); ++it)
        time.insert(it.key(), toJson(*it));
    QJsonArray updates;
    for (const RoomUpdate& u : t.updates)
        updates.append(toJson(u));
    QJsonObject stamps;
    for (auto it = t.stamps.cbegin(); it != t.stamps.cend(); ++it)
        stamps.insert(it.key(), toJson(*it));
    return {{"id", t.id},
            {"title", t.title},
            {"status", t.status},
            {"assignee", t.assignee},
            {"deleted", t.deleted},
            {"order", t.order},
            {"created", n2n::referenceSeconds(t.created)},
            {"createdBy", t.createdBy},
            {"time", time},
            {"updates", updates},
            {"stamps", stamps}};
}

// Deleted statuses and tasks are written too, because a copy that merges this room learns of a
// deletion only from the flag.
QJsonObject toJson(const N2NRoom& room) {
    QJsonArray statuses;
    for (const RoomStatus& s : room.statuses)
        statuses.append(toJson(s));
    QJsonArray tasks;
    for (const RoomTask& t : room.tasks)
        tasks.append(toJson(t));
    QJsonObject json{{"statuses", statuses}, {"tasks", tasks}, {"started", n2n::referenceSeconds(room.started)}};
    if (room.ended)
        json.insert("ended", toJson(*room.ended));
    return json;
}

namespace {

// Each reader gives false on the first fault; the callers stop there.
bool readString(const QJsonObject& o, const char* key, QString& out) {
    // A missing key gives an undefined value, so one type test rejects both absence and a wrong
    // type. out is written only on success, and the number, bool, date, object and array readers
    // work the same way.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}
bool readNumber(const QJsonObject& o, const char* key, double& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    out = v.toDouble();
    return true;
}
bool readBool(const QJsonObject& o, const char* key, bool& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}
bool readDate(const QJsonObject& o, const char* key, QDateTime& out) {
    double seconds = 0;
    if (!readNumber(o, key, seconds))
        return false;
    out = n2n::fromReferenceSeconds(seconds);
    return true;
}
bool readStamp(const QJsonValue& v, Stamp& out) {
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    // t may already be set when by fails, so a caller has to discard the stamp on false.
    return readNumber(o, "t", out.t) && readString(o, "by", out.by);
}
bool readObject(const QJsonObject& o, const char* key, QJsonObject& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isObject())
        return false;
    out = v.toObject();
    return true;
}
bool readArray(const QJsonObject& o, const char* key, QJsonArray& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isArray())
        return false;
    out = v.toArray();
    return true;
}

bool readStatus(const QJsonValue& v, RoomStatus& s) {
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    QString phase;
    if (!readString(o, "id", s.id) || !readString(o, "name", s.name) || !readString(o, "phase", phase) ||
        !readString(o, "color", s.color) || !readNumber(o, "order", s.order) || !readBool(o, "deleted", s.deleted) ||
        !readStamp(o.value("stamp"), s.stamp))
        return false;
    // An unknown name must fail here; otherwise the status would silently keep the default phase,
    // pending.
    const std::optional<RoomStatus::Phase> p = phaseFromName(phase);
    if (!p)
        return false;
    s.phase = *p;
    return true;
}

bool readTracked(const QJsonValue& v, Tracked& t) {
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    if (!readNumber(o, "total", t.total) || !readStamp(o.value("stamp"), t.stamp))
        return false;
    // Absent and null both mean a stopped timer, but a value of another type is a fault.
    const QJsonValue since = o.value("since");
    if (since.isUndefined() || since.isNull())
        return true;
    if (!since.isDouble())
        return false;
    t.since = n2n::fromReferenceSeconds(since.toDouble());
    return true;
}

bool readUpdate(const QJsonValue& v, RoomUpdate& u) {
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    return readString(o, "id", u.id) && readString(o, "by", u.by) && readString(o, "name", u.name) &&
           readString(o, "text", u.text) && readDate(o, "date", u.date);
}

bool readTask(const QJsonValue& v, RoomTask& t) {
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    QJsonObject time;
    QJsonArray updates;
    QJsonObject stamps;
    if (!readString(o, "id", t.id) || !readString(o, "title", t.title) || !readString(o, "status", t.status) ||
        !readString(o, "assignee", t.assignee) || !readBool(o, "deleted", t.deleted) ||
        !readNumber(o, "order", t.order) || !readDate(o, "created", t.created) ||
        !readString(o, "createdBy", t.createdBy) || !readObject(o, "time", time) || !readArray(o, "updates", updates) ||
        !readObject(o, "stamps", stamps))
        return false;
    // One faulty entry fails the task and, through roomFromJson, the whole room. t can be partly
    // filled by then, which does no harm as roomFromJson drops it.
    for (auto it = time.begin(); it != time.end(); ++it) {
        Tracked tracked;
        if (!readTracked(*it, tracked))
            return false;
        t.time.insert(it.key(), tracked);
    }
    for (const QJsonValue& u : updates) {
        RoomUpdate update;
        if (!readUpdate(u, update))
            return false;
        t.updates << update;
    }
    for (auto it = stamps.begin(); it != stamps.end(); ++it) {
        Stamp stamp;
        if (!readStamp(*it, stamp))
            return false;
        t.stamps.insert(it.key(), stamp);
    }
    return true;
}

} // namespace

std::optional<N2NRoom> roomFromJson(const QJsonObject& json) {
    N2NRoom room;
    QJsonArray statuses;
    QJsonArray tasks;
    if (!readArray(json, "statuses", statuses) || !readArray(json, "tasks", tasks) ||
        !readDate(json, "started", room.started))
        return std::nullopt;
    for (const QJsonValue& v : statuses) {
        RoomStatus s;
        if (!readStatus(v, s))
            return std::nullopt;
        room.statuses << s;
    }
    for (const QJsonValue& v : tasks) {
        RoomTask t;
        if (!readTask(v, t))
            return std::nullopt;
        room.tasks << t;
    }
    // Unlike the three keys above, "ended" may be absent or null, which means the room is still
    // running.
    const QJsonValue ended = json.value("ended");
    if (!ended.isUndefined() && !ended.isNull()) {
        Stamp s;
        if (!readStamp(ended, s))
            return std::nullopt;
        room.ended = s;
    }
    return room;
}

std::optional<N2NRoom> storedRoom(const QJsonObject& json, const QDateTime& now) {
    // roomFromJson would refuse an empty object for its missing keys, and the caller could not
    // tell a room that has yet to arrive from a damaged one.
    if (json.isEmpty())
        return N2NRoom::empty(now);
    return roomFromJson(json);
}

// Prepares a room for merging, on its own copy. With a sender, entries stamped by others are
// dropped first; without one nothing is dropped and only the limit on t applies.
N2NRoom received(N2NRoom room, const QDateTime& now, const std::optional<QString>& sender) {
    const double latest = epochSeconds(now) + futureTolerance;
    // With now at 1000 the limit is 1002: a t of 5000 becomes 1002 and one of 900 stays.
    // Unlimited, a change from a clock far ahead would keep beating changes made after it.
    auto clamp = [latest](Stamp& s) { s.t = std::min(s.t, latest); };
    auto foreign = [&](const Stamp& s) { return sender && s.by != *sender; };

    room.statuses.removeIf([&](const RoomStatus& s) { return foreign(s.stamp); });
    for (RoomStatus& s : room.statuses)
        clamp(s.stamp);
    for (RoomTask& t : room.tasks) {
        // Dropping the stamp is enough to keep a foreign value out of a task already held, since
        // RoomTask::merge skips a field that has no incoming stamp.
        t.stamps.removeIf([&](const auto& it) { return foreign(it.value()); });
        for (Stamp& s : t.stamps)
            clamp(s);
        t.time.removeIf([&](const auto& it) { return foreign(it.value().stamp); });
        for (Tracked& tracked : t.time)
            clamp(tracked.stamp);
        // Updates have no stamp, so their by is compared instead.
        if (sender)
            t.updates.removeIf([&](const RoomUpdate& u) { return u.by != *sender; });
    }
    // Without its end the room reads as still running, which merge ignores, so an end already
    // known is not undone.
    if (room.ended && foreign(*room.ended))
        room.ended.reset();
    if (room.ended)
        clamp(*room.ended);
    return room;
}

} // namespace rooms
