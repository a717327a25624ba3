/*
 * Builds rooms, statuses, tasks, stamps and updates from a few arguments, with times counted in
 * seconds from one fixed moment, so that tests don't depend on the wall clock. Ids double as
 * names, titles or texts to keep calls short.
 */
#pragma once

#include "workrooms/RoomRecords.h"

// Small builders for rooms in tests: a base date, stamps by seconds after it.
namespace roomtest {

inline const QDateTime base = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
inline double at(double seconds) {
    return rooms::epochSeconds(base) + seconds;
}
inline Stamp stamp(double seconds, const QString& by) {
    return Stamp{at(seconds), by};
}
inline RoomStatus status(const QString& id, RoomStatus::Phase phase, double order, bool deleted = false,
                         Stamp s = stamp(0, "A")) {
    return RoomStatus{id, id, phase, "#74C0FC", order, deleted, s};
}
inline RoomTask task(const QString& id, const QString& status, double order = 1, Stamp s = stamp(0, "A")) {
    RoomTask t{.id = id, .title = id, .status = status, .order = order, .created = base, .createdBy = s.by};
    // The fields share one stamp at first; a test that needs one field newer replaces that entry.
    for (const char* f : {"title", "status", "assignee", "deleted", "order"})
        t.stamps.insert(QString::fromLatin1(f), s);
    return t;
}
inline RoomUpdate update(const QString& id, double seconds, const QString& by = "A") {
    // Fractions of a second survive down to the millisecond: 1.5 becomes base plus 1500 ms.
    return RoomUpdate{id, by, by, id, base.addMSecs(qint64(seconds * 1000))};
}
inline N2NRoom room(QList<RoomStatus> statuses, QList<RoomTask> tasks = {}) {
    return N2NRoom{std::move(statuses), std::move(tasks), base, std::nullopt};
}
inline N2NRoom starting() {
    return N2NRoom::make("A", base);
}

} // namespace roomtest
