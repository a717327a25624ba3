/*
 * Checks the room records on their own, with no chat, clock or widgets: reading and writing their
 * JSON, ordering stamps, merging copies, filtering what a peer sent, and the queries behind the
 * pages and the summary. Received data passes through these in turn: it is read as a whole or not
 * at all, filtered against the clock and its sender, then merged into the local room by stamp.
 * Merging must give the same content in whatever order copies arrive, as each member merges alone
 * and nobody settles the result. The builders use an id as the name or title too and count times
 * in seconds from a common base.
 */
#include "RoomBuilders.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

using namespace roomtest;
using Phase = RoomStatus::Phase;

namespace {

// Text that isn't valid JSON gives an empty object and no error, so a slip in the sample would
// show up as a room that fails to read.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A small complete room that the tests below read or damage in one place. It has a null "since",
// no "ended", a stamp for a field that tasks don't have and an extra key, to show what reading
// puts up with.
const char* const fullRoom = R"({
  "statuses": [{"id": "todo", "name": "To do", "phase": "pending", "color": "#ADB5BD", "order": 0,
                "deleted": false, "stamp": {"t": 0, "by": "A"}}],
  "tasks": [{"id": "T", "title": "Write", "status": "todo", "assignee": "", "deleted": false, "order": 1,
             "created": 0, "createdBy": "A",
             "time": {"A": {"total": 30, "since": null, "stamp": {"t": 5, "by": "A"}}},
             "updates": [{"id": "U", "by": "A", "name": "Ada", "text": "hi", "date": 10}],
             "stamps": {"title": {"t": 1, "by": "A"}, "color": {"t": 9, "by": "B"}}}],
  "started": 0,
  "extra": true
})";

} // namespace

TEST(RoomJsonTest, ReadsTheStoredFormAndWritesItBack) {
    const std::optional<N2NRoom> room = rooms::roomFromJson(parse(fullRoom));
    ASSERT_TRUE(room);
    // A missing "ended" means the room is open.
    EXPECT_FALSE(room->ended);
    const RoomTask& t = room->tasks.first();
    EXPECT_TRUE(t.assignee.isEmpty());
    EXPECT_FALSE(t.time.value("A").since); // null reads as stopped
    // Dates count from 2001, stamps from 1970.
    EXPECT_EQ(t.created, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(rooms::fromEpochSeconds(room->statuses.first().stamp.t), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
    // Keys the merge never reads are kept and written again.
    EXPECT_TRUE(t.stamps.contains("color"));
    const QJsonObject written = rooms::toJson(*room);
    // Unset values are left out when writing, not written as null. Reading takes both forms, so
    // the round trip below still gives an equal room.
    EXPECT_FALSE(written.contains("ended"));
    EXPECT_FALSE(written["tasks"][0]["time"]["A"].toObject().contains("since"));
    EXPECT_EQ(rooms::roomFromJson(written), room);
}

// A room with a bad part is refused whole. Dropping just the bad task or status would give a room
// that looks complete, and saving it would lose that part for good.
TEST(RoomJsonTest, OneFaultFailsTheWholeRoom) {
    const struct {
        const char* what;
        std::function<void(QJsonObject&)> change;
        bool reads;
    } cases[] = {
        {"unknown phase",
         [](QJsonObject& o) {
             // Qt's JSON arrays and objects are values, so first and s are copies; each has to be
             // put back into its parent or the change is lost.
             QJsonArray s = o["statuses"].toArray();
             QJsonObject first = s[0].toObject();
             first["phase"] = "paused";
             s[0] = first;
             o["statuses"] = s;
         },
         false},
        {"task without stamps",
         [](QJsonObject& o) {
             QJsonArray t = o["tasks"].toArray();
             QJsonObject first = t[0].toObject();
             first.remove("stamps");
             t[0] = first;
             o["tasks"] = t;
         },
         false},
        {"empty stamps",
         [](QJsonObject& o) {
             QJsonArray t = o["tasks"].toArray();
             QJsonObject first = t[0].toObject();
             // The key must be there, but it may be empty: such a task simply loses every field to
             // an incoming stamp.
             first["stamps"] = QJsonObject{};
             t[0] = first;
             o["tasks"] = t;
         },
         true},
        {"order as text",
         [](QJsonObject& o) {
             QJsonArray t = o["tasks"].toArray();
             QJsonObject first = t[0].toObject();
             // A number written as text isn't converted.
             first["order"] = "1";
             t[0] = first;
             o["tasks"] = t;
         },
         false},
        {"no started", [](QJsonObject& o) { o.remove("started"); }, false},
        {"ended null", [](QJsonObject& o) { o["ended"] = QJsonValue::Null; }, true},
        {"ended without by", [](QJsonObject& o) { o["ended"] = QJsonObject{{"t", 1}}; }, false},
    };
    for (const auto& c : cases) {
        // Parsed anew for each case, so that one fault can't carry over to the next.
        QJsonObject json = parse(fullRoom);
        c.change(json);
        EXPECT_EQ(rooms::roomFromJson(json).has_value(), c.reads) << c.what;
    }
}

TEST(RoomJsonTest, AnEmptyStoredObjectIsARoomStillWaitingForItsRecords) {
    // The second argument is a date to fall back on, since an empty object has no start of its
    // own.
    const std::optional<N2NRoom> r = rooms::storedRoom(QJsonObject{}, base);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->statuses.isEmpty());
    // Only a wholly empty object gets this treatment. As soon as there is a key, the room has to
    // read properly.
    EXPECT_FALSE(rooms::storedRoom(QJsonObject{{"statuses", 1}}, base));
}

// Equality looks at the order of notes, so two members agree only if merging also puts the notes
// in one order.
TEST(RoomRecordsTest, UpdatesInAnotherOrderMakeAnotherRoom) {
    RoomTask a = task("T", "todo");
    a.updates = {update("1", 1), update("2", 2)};
    RoomTask b = a;
    std::swap(b.updates[0], b.updates[1]);
    EXPECT_NE(room({}, {a}), room({}, {b}));
}

// The time decides, and the author id only breaks a tie: {3, "A"} beats {2, "Z"}. Stamps by
// different authors are therefore never equal, and two members who see the same pair choose the
// same winner.
TEST(StampTest, OrderByTimeThenAuthor) {
    const struct {
        Stamp a, b;
        std::strong_ordering order;
    } cases[] = {
        {{1, "B"}, {2, "A"}, std::strong_ordering::less},
        {{2, "A"}, {2, "B"}, std::strong_ordering::less},
        {{2, "B"}, {2, "B"}, std::strong_ordering::equal},
        {{3, "A"}, {2, "Z"}, std::strong_ordering::greater},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a <=> c.b, c.order) << c.a.t << c.a.by.toStdString() << " vs " << c.b.t << c.b.by.toStdString();
}

// A status is replaced whole, while a task is merged field by field, each with its own stamp, and
// its times member by member. The end follows its stamp, and the start is simply the earlier of
// the two. Each case merges an incoming room into a local one and checks what is left.
TEST(RoomMergeTest, LastWriterWinsPerUnit) {
    const struct {
        const char* what;
        N2NRoom local, incoming;
        std::function<void(const N2NRoom&)> check;
    } cases[] = {
        {"equal stamp keeps the local status",
         room({status("s", Phase::active, 1, false, stamp(5, "A"))}),
         [] {
             RoomStatus s = status("s", Phase::active, 1, false, stamp(5, "A"));
             // The content differs though the stamp is equal, which shows which side was kept.
             s.name = "Other";
             return room({s});
         }(),
         [](const N2NRoom& r) { EXPECT_EQ(r.statuses.first().name, "s"); }},
        {"same time, greater author replaces the whole status",
         room({status("s", Phase::active, 1, false, stamp(5, "A"))}),
         [] {
             // Both stamps have time 5, and "B" is greater than "A". Name, phase, order and
             // deletion all come along with the one stamp.
             RoomStatus s = status("s", Phase::done, 4, true, stamp(5, "B"));
             s.name = "Other";
             return room({s});
         }(),
         [](const N2NRoom& r) {
             EXPECT_EQ(r.statuses.first(), ([] {
                           RoomStatus s = status("s", Phase::done, 4, true, stamp(5, "B"));
                           s.name = "Other";
                           return s;
                       }()));
         }},
        {"an unknown task is appended even when deleted",
         room({}, {task("a", "todo")}),
         [] {
             RoomTask t = task("b", "todo");
             // The deleted task has to be stored. Were it skipped, an older copy arriving later
             // would look like a new task and bring it back to life.
             t.deleted = true;
             return room({}, {t});
         }(),
         [](const N2NRoom& r) {
             ASSERT_EQ(r.tasks.size(), 2);
             EXPECT_EQ(r.tasks[1].id, "b");
             EXPECT_TRUE(r.tasks[1].deleted);
         }},
        {"a stamp the local task lacks is taken",
         [] {
             RoomTask t = task("a", "todo");
             // Without a local stamp there is nothing to compare with, so an incoming one wins
             // however old it is, here ten seconds before the base.
             t.stamps.remove("title");
             return room({}, {t});
         }(),
         [] {
             RoomTask t = task("a", "todo", 1, stamp(-10, "A"));
             t.title = "New";
             return room({}, {t});
         }(),
         [](const N2NRoom& r) {
             EXPECT_EQ(r.tasks[0].title, "New");
             EXPECT_EQ(r.tasks[0].stamps.value("title"), stamp(-10, "A"));
             EXPECT_EQ(r.tasks[0].status, "todo"); // the older status stamp lost
         }},
        {"a field without an incoming stamp stays",
         [] {
             RoomTask t = task("a", "todo");
             t.stamps.remove("status");
             return room({}, {t});
         }(),
         [] {
             RoomTask t = task("a", "done", 1, stamp(50, "B"));
             // The incoming status is "done" and its other stamps are newer, but with no stamp of
             // its own it says nothing about the status.
             t.stamps.remove("status");
             return room({}, {t});
         }(),
         [](const N2NRoom& r) { EXPECT_EQ(r.tasks[0].status, "todo"); }},
        {"time entries: new member added, older stamp ignored despite a larger total",
         [] {
             RoomTask t = task("a", "todo");
             t.time.insert("A", Tracked{10, std::nullopt, stamp(20, "A")});
             return room({}, {t});
         }(),
         [] {
             RoomTask t = task("a", "todo");
             // Totals aren't compared: 999 at time 19 loses to 10 at time 20.
             t.time.insert("A", Tracked{999, std::nullopt, stamp(19, "A")});
             t.time.insert("B", Tracked{5, base, stamp(3, "B")});
             return room({}, {t});
         }(),
         [](const N2NRoom& r) {
             EXPECT_EQ(r.tasks[0].time.value("A").total, 10);
             EXPECT_EQ(r.tasks[0].time.value("B"), (Tracked{5, base, stamp(3, "B")}));
         }},
        {"local end stays when the incoming room has none; earlier start is taken",
         [] {
             N2NRoom r = room({});
             r.ended = stamp(100, "A");
             return r;
         }(),
         [] {
             N2NRoom r = room({});
             // The start has no stamp. Taking the earlier of two dates gives the same answer in
             // any order, so it needs none.
             r.started = base.addSecs(-60);
             return r;
         }(),
         [](const N2NRoom& r) {
             EXPECT_EQ(r.ended, stamp(100, "A"));
             EXPECT_EQ(r.started, base.addSecs(-60));
         }},
        {"of two ends the greater stays; a later start is ignored",
         [] {
             N2NRoom r = room({});
             r.ended = stamp(100, "A");
             return r;
         }(),
         [] {
             N2NRoom r = room({});
             // Time comes before author here too: 90 by "B" loses to 100 by "A".
             r.ended = stamp(90, "B");
             r.started = base.addSecs(60);
             return r;
         }(),
         [](const N2NRoom& r) {
             EXPECT_EQ(r.ended, stamp(100, "A"));
             EXPECT_EQ(r.started, base);
         }},
        {"a partial room touches only its one task",
         room({status("s", Phase::active, 1)}, {task("a", "s"), task("b", "s")}),
         [] {
             RoomTask t = task("b", "s", 5, stamp(9, "B"));
             t.title = "Renamed";
             // The shape of a delta: no statuses, one task, no end. An empty list means nothing to
             // say about those records, not that they were removed.
             return N2NRoom{{}, {t}, base.addSecs(10), std::nullopt};
         }(),
         [](const N2NRoom& r) {
             EXPECT_EQ(r.statuses.size(), 1);
             EXPECT_EQ(r.tasks[0], task("a", "s"));
             EXPECT_EQ(r.tasks[1].title, "Renamed");
             EXPECT_EQ(r.tasks[1].order, 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Merging changes the room in place and the cases are const, so it works on a copy.
        N2NRoom r = c.local;
        r.merge(c.incoming);
        c.check(r);
    }
}

// Notes have no stamps: they are matched by id, sorted by date and cut to the newest 50. The local
// ones have the even dates 0 to 88, the new ones the odd dates 1 to 19.
TEST(RoomMergeTest, UpdatesAreAUnionOfTheFiftyNewest) {
    RoomTask local = task("a", "todo");
    for (int i = 0; i < 45; ++i)
        local.updates << update(QString("L%1").arg(i), i * 2);
    RoomTask incoming = task("a", "todo");
    // Repeats L0, L4 and so on up to L36. Matched by id they add nothing, so the union has 45 + 10
    // notes; counted twice it would have 65.
    for (int i = 0; i < 10; ++i)
        incoming.updates << local.updates[i * 4];
    for (int i = 0; i < 10; ++i)
        incoming.updates << update(QString("N%1").arg(i), i * 2 + 1); // between the local ones
    local.merge(incoming);
    ASSERT_EQ(local.updates.size(), 50);
    EXPECT_TRUE(std::is_sorted(local.updates.begin(), local.updates.end(),
                               [](const RoomUpdate& a, const RoomUpdate& b) { return a.date < b.date; }));
    // Of the 55 the five oldest went: L0, N0, L1, N1, L2.
    EXPECT_EQ(local.updates.first().id, "N2");
    EXPECT_EQ(local.updates.last().id, "L44");
    // An equal date keeps the local note first.
    RoomTask tie = task("b", "todo");
    tie.updates = {update("mine", 1)};
    RoomTask other = task("b", "todo");
    other.updates = {update("theirs", 1)};
    tie.merge(other);
    EXPECT_EQ(tie.updates[0].id, "mine");
}

TEST(RoomMergeTest, ConcurrentEditsOfThreeMembersConvergeInAnyArrivalOrder) {
    // Each member changes the starting room on its own, then everyone's
    // whole copy reaches everyone in every order.
    const N2NRoom start = room({status("todo", Phase::pending, 0), status("doing", Phase::active, 1)},
                               {task("a", "todo"), task("b", "todo")});
    N2NRoom ada = start, bea = start, cy = start;
    ada.tasks[0].title = "Ada's title";
    ada.tasks[0].stamps["title"] = stamp(10, "A");
    ada.tasks[0].updates << update("u-ada", 10, "A");
    bea.tasks[0].title = "Bea's title";
    bea.tasks[0].stamps["title"] = stamp(10, "B"); // same moment, greater author
    bea.tasks[0].status = "doing";
    bea.tasks[0].stamps["status"] = stamp(11, "B");
    bea.statuses[1].name = "Working";
    bea.statuses[1].stamp = stamp(12, "B");
    cy.tasks.append(task("c", "doing", 3, stamp(9, "C")));
    cy.tasks[2].time.insert("C", Tracked{40, std::nullopt, stamp(13, "C")});
    // Older than Bea's stamp 11, so her "doing" has to win even where Cy's copy is merged last.
    cy.tasks[0].stamps["status"] = stamp(8, "C");
    cy.tasks[0].status = "todo";
    cy.statuses[1].name = "Busy";
    // Deliberately signed "A" at Bea's moment 12: the tie goes to "B", so the name ends as
    // "Working" in every copy.
    cy.statuses[1].stamp = stamp(12, "A");
    cy.ended = stamp(20, "C");

    const QList<N2NRoom> copies{ada, bea, cy};
    // Has to start in ascending order, as next_permutation stops after the last arrangement; from
    // here it goes through all six.
    std::vector<int> order{0, 1, 2};
    std::optional<N2NRoom> first;
    auto normal = [](N2NRoom r) {
        // The lists' order may differ between members; their content may not.
        std::sort(r.tasks.begin(), r.tasks.end(), [](const RoomTask& x, const RoomTask& y) { return x.id < y.id; });
        std::sort(r.statuses.begin(), r.statuses.end(),
                  [](const RoomStatus& x, const RoomStatus& y) { return x.id < y.id; });
        return r;
    };
    do {
        for (const N2NRoom& own : copies) {
            // Each member starts from their own copy, and the loop merges that copy in again, so
            // merging something already known must change nothing.
            N2NRoom merged = own;
            for (int i : order)
                merged.merge(copies[i]);
            merged = normal(merged);
            if (!first)
                first = merged;
            // The first result serves as the reference for all 18 combinations of member and
            // order.
            EXPECT_EQ(merged, *first);
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(first->tasks[0].title, "Bea's title");
    EXPECT_EQ(first->tasks[0].status, "doing");
    EXPECT_EQ(first->statuses[0].name, "Working");
    EXPECT_EQ(first->tasks[0].updates.size(), 1);
    EXPECT_EQ(first->tasks[2].time.value("C").total, 40);
    EXPECT_EQ(first->ended, stamp(20, "C"));
}

// Equal stamps keep the local side, so the statuses stay the same. The notes are sorted in any
// case, even when the merge brings no new one.
TEST(RoomMergeTest, MergingAnEqualCopyOnlySortsAndTrimsTheNotes) {
    N2NRoom r = starting();
    RoomTask t = task("a", "todo");
    t.updates = {update("2", 2), update("1", 1)};
    r.tasks << t;
    // Kept as it was, to compare with after the merge.
    N2NRoom copy = r;
    r.merge(copy);
    EXPECT_EQ(r.statuses, copy.statuses);
    EXPECT_EQ(r.tasks[0].updates[0].id, "1");
}

// With a sender given, a delta may carry only what that sender signed. Whatever B's delta says in
// C's name is left out, and B's own stamps are brought back to at most the allowed distance past
// the receiver's clock.
TEST(ReceivedRoomTest, FutureStampsAreBroughtBackAndForeignStampsOfADeltaAreLeftOut) {
    const QDateTime now = base.addSecs(100);
    const double limit = at(100) + rooms::futureTolerance;
    RoomTask t = task("a", "todo", 1, stamp(1e6, "B")); // a year ahead
    // Replaces one field's stamp, so the task mixes B's and C's and the filter has to work field
    // by field.
    t.stamps["status"] = stamp(50, "C");
    t.time.insert("B", Tracked{5, std::nullopt, stamp(60, "B")});
    t.time.insert("C", Tracked{9, std::nullopt, stamp(60, "C")});
    t.updates = {update("by-b", 1, "B"), update("by-c", 1, "C")};
    N2NRoom incoming = room({status("x", Phase::done, 3, false, stamp(40, "C"))}, {t});
    incoming.ended = stamp(1e6, "B");

    const N2NRoom delta = rooms::received(incoming, now, QString("B"));
    EXPECT_TRUE(delta.statuses.isEmpty());
    const RoomTask& d = delta.tasks.first();
    // Brought back to the limit and not dropped, so an edit from a member whose clock runs fast
    // still counts.
    EXPECT_EQ(d.stamps.value("title").t, limit);
    EXPECT_FALSE(d.stamps.contains("status"));
    EXPECT_EQ(d.time.keys(), QStringList{"B"});
    ASSERT_EQ(d.updates.size(), 1);
    EXPECT_EQ(d.updates[0].id, "by-b");
    // The end is limited in the same way and keeps its author.
    EXPECT_EQ(delta.ended, (Stamp{limit, "B"}));

    // A full state carries every member's stamps; only the clock is checked.
    const N2NRoom state = rooms::received(incoming, now, std::nullopt);
    EXPECT_EQ(state.statuses.size(), 1);
    EXPECT_EQ(state.tasks[0].stamps.value("status"), stamp(50, "C"));
    EXPECT_EQ(state.tasks[0].time.size(), 2);

    // A clamped stamp no longer wins the next honest edit for ever.
    N2NRoom local = room({}, {task("a", "todo")});
    local.merge(delta);
    // Wins only while futureTolerance is under 10 seconds: the clamped stamp sits at 100 plus the
    // tolerance, this one at 110, and a tie would go to "B".
    RoomTask later = task("a", "todo", 1, stamp(110, "A"));
    later.title = "Honest";
    local.merge(room({}, {later}));
    EXPECT_EQ(local.tasks[0].title, "Honest");
}

// A task whose status is deleted is shown under the first live status of the same phase. If there
// is none, or the id is unknown, it goes to the first live status of all. The task itself isn't
// changed.
TEST(RoomQueriesTest, ShownStatusFallsBackByPhaseThenToTheFirstLive) {
    const N2NRoom r = room({status("p1", Phase::pending, 0), status("gone", Phase::active, 1, true),
                            status("a1", Phase::active, 3), status("a0", Phase::active, 2),
                            status("goneDone", Phase::done, 4, true)});
    const struct {
        QString status;
        QString shown;
    } cases[] = {
        {"a1", "a1"}, {"gone", "a0"}, {"goneDone", "p1"}, {"missing", "p1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.shownStatus(task("t", c.status))->id, c.shown) << c.status.toStdString();
    // Looking up by id also finds deleted statuses; the fallback needs that to learn their phase.
    EXPECT_EQ(r.status("gone")->deleted, true);
    QStringList live;
    for (const RoomStatus& s : r.liveStatuses())
        live << s.id;
    EXPECT_EQ(live, (QStringList{"p1", "a0", "a1"}));
    // Equal orders keep their stored order.
    const N2NRoom tie = room({status("x", Phase::active, 1), status("y", Phase::pending, 1)});
    EXPECT_EQ(tie.liveStatuses()[0].id, "x");

    const N2NRoom none = room({status("s", Phase::done, 0, true)}, {task("t", "s")});
    EXPECT_FALSE(none.shownStatus(none.tasks[0]));
    // With no live status to show it under, the task counts as pending, although its own deleted
    // status is a done one.
    EXPECT_EQ(none.tally(Phase::pending, base).count, 1);
}

// A running timer counts its booked total plus the time since it started, up to the moment asked
// for. A has 100 + 50 = 150 seconds.
TEST(RoomQueriesTest, TallyAndTimesCountRunningSpansUpToTheMoment) {
    RoomTask a = task("a", "doing");
    a.time.insert("A", Tracked{100, base.addSecs(-50), stamp(0, "A")});
    // Its start lies 30 seconds ahead, as can happen when clocks differ. The span counts as zero
    // and doesn't take 30 off the total, so B stays at 20.
    a.time.insert("B", Tracked{20, base.addSecs(30), stamp(0, "B")}); // since after now: total only
    RoomTask gone = task("g", "doing");
    // The 1000 seconds on this task must appear neither in the tally nor in A's time below.
    gone.deleted = true;
    gone.time.insert("A", Tracked{1000, std::nullopt, stamp(0, "A")});
    N2NRoom r = starting();
    r.tasks = {a, gone, task("p", "todo")};
    EXPECT_EQ(a.trackedTotal(base), 170);
    EXPECT_EQ(r.tally(Phase::active, base), (RoomTally{1, 170}));
    EXPECT_EQ(r.tally(Phase::pending, base), (RoomTally{1, 0}));
    EXPECT_EQ(r.tally(Phase::done, base), (RoomTally{0, 0}));
    EXPECT_EQ(r.seconds("A", base), 150);
    QStringList running = a.runningMembers();
    running.sort();
    // B is listed as running although its start is still to come: a start being set is what
    // counts.
    EXPECT_EQ(running, (QStringList{"A", "B"}));
}

// An ended room is measured at its end. The text is asked for three days later, yet the timer
// still running on "Write notes" gives 2400 + (900 - 600) = 2700 seconds, or 45m.
TEST(RoomSummaryTest, LinesOfAnEndedRoom) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    N2NRoom r = starting();
    RoomTask notes = task("Write notes", "done", 2);
    notes.assignee = "A";
    notes.time.insert("A", Tracked{2400, base.addSecs(600), stamp(0, "A")}); // runs to the end: 2700
    RoomTask invites = task("Send invites", "todo", 1);
    // Order 0 puts it above "Send invites" (1) in the list, although it is added last.
    RoomTask other = task("Review", "todo", 0);
    other.assignee = "Z";
    other.time.insert("B", Tracked{30, std::nullopt, stamp(0, "B")});
    r.tasks = {notes, invites, other};
    r.ended = Stamp{at(900), "A"};
    const QList<N2NMember> members{{"A", "Ada"}, {"B", "Bea"}};
    const QStringList lines = r.summaryText("Launch", members, "A", base.addDays(3)).split('\n');
    const QStringList expected{
        "📋 Launch · summary",
        rooms::spanText(base, base.addSecs(900)),
        "",
        "Pending: 2 tasks · <1m",
        "In progress: 0 tasks · 0m",
        "Done: 1 task · 45m",
        "Tracked in total: 45m",
        "",
        "Who tracked what",
        "• You: 45m",
        "• Bea: <1m",
        "",
        "Done",
        "• Write notes · You · 45m",
        "",
        "Pending",
        "• Review · Someone · <1m",
        "• Send invites",
    };
    EXPECT_EQ(lines, expected);
    // The expected line comes from spanText itself, since its clock times depend on the time zone;
    // the length at its end is checked here on its own.
    EXPECT_TRUE(lines[1].endsWith(" · 15m")) << lines[1].toStdString();

    // With no tasks and no tracked time, the text stops after the totals and leaves no empty
    // headings behind.
    N2NRoom idle = starting();
    const QString text = idle.summaryText("Quiet", {}, "A", base);
    EXPECT_FALSE(text.contains("Who tracked what"));
    EXPECT_TRUE(text.endsWith("Tracked in total: 0m"));
    QLocale::setDefault(QLocale::system());
}
