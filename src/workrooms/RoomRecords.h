#pragma once

#include "n2n/N2NRecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

// The records of a workroom: the shared task board a topic carries. Every
// member holds a whole copy; copies converge by merging last-writer-wins
// stamps. Dates are seconds since 1 January 2001 in JSON, `Stamp.t` seconds
// since 1970.

// The last-writer-wins mark of a change: ordered by `t`, then by `by`.
struct Stamp {
    double t = 0;
    QString by = {};
    bool operator==(const Stamp&) const = default;
    std::strong_ordering operator<=>(const Stamp& other) const;
};

struct RoomStatus {
    enum class Phase { pending, active, done };
    QString id = {};
    QString name = {};
    Phase phase = Phase::pending;
    QString color = {};
    double order = 0;
    bool deleted = false;
    Stamp stamp = {};
    bool operator==(const RoomStatus&) const = default;
};

// One member's time on one task.
struct Tracked {
    double total = 0;
    std::optional<QDateTime> since = std::nullopt; // set while running
    Stamp stamp = {};
    bool operator==(const Tracked&) const = default;
    // Seconds at `now`; a `since` after `now` adds nothing.
    double at(const QDateTime& now) const;
};

struct RoomUpdate {
    QString id = {};
    QString by = {};
    QString name = {};
    QString text = {};
    QDateTime date = {};
    bool operator==(const RoomUpdate&) const = default;
};

struct RoomTask {
    QString id = {};
    QString title = {};
    QString status = {};
    QString assignee = {}; // empty: nobody
    bool deleted = false;
    double order = 0;
    QDateTime created = {};
    QString createdBy = {};
    QMap<QString, Tracked> time = {};
    QList<RoomUpdate> updates = {};
    QMap<QString, Stamp> stamps = {};
    bool operator==(const RoomTask&) const = default;

    void merge(const RoomTask& incoming);
    double trackedTotal(const QDateTime& now) const;
    QStringList runningMembers() const;
};

struct RoomTally {
    int count = 0;
    double seconds = 0;
    bool operator==(const RoomTally&) const = default;
};



struct N2NRoom {
    QList<RoomStatus> statuses = {};
    QList<RoomTask> tasks = {};
    QDateTime started = {};
    std::optional<Stamp> ended = std::nullopt;
    bool operator==(const N2NRoom&) const = default;

    // A new workroom with the three starting statuses, stamped `now`.
    static N2NRoom make(const QString& creator, const QDateTime& now);
    // No statuses, no tasks: the room of a member whose copy has not arrived.
    static N2NRoom empty(const QDateTime& now);

    void merge(const N2NRoom& incoming);

    QList<RoomTask> visibleTasks() const;
    QList<RoomStatus> liveStatuses() const;
    std::optional<RoomStatus> status(const QString& id) const;
    std::optional<RoomStatus> shownStatus(const RoomTask& task) const;
    // A task without a shown status counts as pending.
    RoomStatus::Phase phase(const RoomTask& task) const;
    RoomTally tally(RoomStatus::Phase phase, const QDateTime& now) const;
    double seconds(const QString& member, const QDateTime& now) const;
    // The moment tracked time stops counting: the end stamp, or `now`.
    QDateTime endMoment(const QDateTime& now) const;
    // Members with tracked time above 0 at `at`, most first.
    QList<QPair<QString, double>> trackedByMember(const QDateTime& at) const;
    // The visible tasks shown in a phase, by `order` (stable).
    QList<RoomTask> tasksIn(RoomStatus::Phase phase) const;
    static QString memberName(const QString& id, const QString& me, const QList<N2NMember>& members);
    QString summaryText(const QString& title, const QList<N2NMember>& members, const QString& me,
                        const QDateTime& now) const;
};

namespace rooms {

inline constexpr int titleLimit = 200;
inline constexpr int noteLimit = 280;
inline constexpr int statusNameLimit = 24;
inline constexpr int summaryLimit = 4000;
inline constexpr int updatesKept = 50;

QString phaseName(RoomStatus::Phase phase);
std::optional<RoomStatus::Phase> phaseFromName(const QString& name);
// "Pending", "In progress", "Done".
QString phaseTitle(RoomStatus::Phase phase);
// The fixed colour of a phase on the pages.
QString phaseColor(RoomStatus::Phase phase);
inline constexpr RoomStatus::Phase phases[] = {RoomStatus::Phase::pending, RoomStatus::Phase::active,
                                                 RoomStatus::Phase::done};

double epochSeconds(const QDateTime& date);
QDateTime fromEpochSeconds(double seconds);

// The span line: start (abbreviated date, short time) – end (short time) · duration.
QString spanText(const QDateTime& started, const QDateTime& end);

QJsonObject toJson(const Stamp& stamp);
QJsonObject toJson(const RoomStatus& status);
QJsonObject toJson(const Tracked& tracked);
QJsonObject toJson(const RoomUpdate& update);
QJsonObject toJson(const RoomTask& task);
QJsonObject toJson(const N2NRoom& room);
// Strict: a missing key, a wrong type or an unknown phase fails the whole room.
std::optional<N2NRoom> roomFromJson(const QJsonObject& json);
// The room a topic keeps: an empty object (what a room was before its records
// arrived) reads as a room with nothing in it yet.
std::optional<N2NRoom> storedRoom(const QJsonObject& json, const QDateTime& now);

// What a received room may change: stamps from the future are brought back to
// `now` plus a small tolerance, and a delta changes only what its signed
// sender stamped (a full state carries every member's stamps).
inline constexpr double futureTolerance = 2.0;
N2NRoom received(N2NRoom room, const QDateTime& now, const std::optional<QString>& sender);

} // namespace rooms
