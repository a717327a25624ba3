/*
 * Runs workroom edits against a harness whose clock is set by hand, and checks them from three
 * sides: the stored room, the deltas sent to the other members, and the toasts or room timer the
 * user sees. An edit goes through h.rooms, which tidies the input, stamps the change, stores it
 * and sends a small delta in place of the whole room; h.room() and h.task() then read the stored
 * result back. Time moves when a test moves it, so tracked totals come out exact. Deltas may
 * arrive in any order, so the tests that compare several of them pick them out by content.
 */
#include "RoomHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using Phase = RoomStatus::Phase;


// A stamp is the larger of the clock and the last stamp plus 0.001 s. At 0.0025 the last stamp is
// 0.003, so 0.004 comes out; at 1 the clock is ahead again and is taken as it is. Merging relies
// on this: a member's later edit must beat the earlier one even when the clock is set back.
TEST(RoomStampTest, StampsRiseByAMillisecondWhileTheClockStandsStillOrMovesBack) {
    RoomHarness h;
    const double start = rooms::epochSeconds(h.env.clock.now());
    // Clock moves (seconds from the start) and the stamp each call gives.
    const struct {
        double clock;
        double stamp;
    } steps[] = {
        {0, 0}, {0, 0.001}, {-5, 0.002}, {-5, 0.003}, {0.0025, 0.004}, {1, 1}, {1.0005, 1.001},
    };
    for (const auto& s : steps) {
        // QDateTime holds whole milliseconds, so 0.0025 and 1.0005 get rounded. Either neighbour
        // gives the expected stamp: 0.002 and 0.003 are both below 0.004, and 1.000 and 1.001 both
        // end at 1.001.
        h.env.clock.set(rooms::fromEpochSeconds(start + s.clock));
        const Stamp stamp = h.rooms->stamp();
        EXPECT_NEAR(stamp.t - start, s.stamp, 1e-6) << "clock at " << s.clock;
        EXPECT_EQ(stamp.by, h.me());
    }
}

TEST(RoomOperationsTest, ANewWorkroomHasTheThreeStartingStatuses) {
    RoomHarness h;
    const N2NRoom r = h.room();
    ASSERT_EQ(r.statuses.size(), 3);
    // Compares the whole record, so the starting statuses must carry a real stamp by the creator,
    // at the creation time, for later edits to be compared with.
    EXPECT_EQ(r.statuses[1], (RoomStatus{"doing", "In progress", Phase::active, "#74C0FC", 1, false,
                                         Stamp{rooms::epochSeconds(h.env.clock.now()), h.me()}}));
    EXPECT_EQ(r.started, h.env.clock.now());
    EXPECT_FALSE(r.ended);
}

TEST(RoomOperationsTest, AddingTasks) {
    RoomHarness h;
    h.rooms->addRoomTask("   ", h.id);
    EXPECT_TRUE(h.room().tasks.isEmpty());
    // Trimming comes before the cut to 200. The other way round, the two leading spaces would use
    // up part of the limit and leave 198 letters.
    h.rooms->addRoomTask("  " + QString(250, 'x') + "\n", h.id);
    ASSERT_EQ(h.room().tasks.size(), 1);
    const RoomTask first = h.task();
    EXPECT_EQ(first.title, QString(200, 'x'));
    EXPECT_EQ(first.order, 1);
    EXPECT_EQ(first.status, "todo");
    EXPECT_EQ(first.createdBy, h.me());
    EXPECT_EQ(first.stamps.size(), 5);
    // A new task takes one stamp for all its fields; separate stamp() calls would each be a
    // millisecond later than the one before.
    EXPECT_EQ(first.stamps.value("title"), first.stamps.value("order"));
    ASSERT_TRUE(h.sentCount(1));
    EXPECT_EQ(h.sent()[0].first, "");
    // The delta holds the new task and no statuses, so merging it can't touch a status another
    // member is changing.
    EXPECT_EQ(h.sent()[0].second.tasks, QList<RoomTask>{first});
    EXPECT_TRUE(h.sent()[0].second.statuses.isEmpty());

    // After a deleted task of order 7 the next gets 8; with every status
    // deleted a task goes to "todo".
    N2NRoom r = h.room();
    r.tasks[0].order = 7;
    r.tasks[0].deleted = true;
    for (RoomStatus& s : r.statuses) {
        s.deleted = true;
    }
    r.statuses[0].id = "first";
    h.setRoom(r);
    h.rooms->addRoomTask("Next", h.id);
    EXPECT_EQ(h.task(1).order, 8);
    EXPECT_EQ(h.task(1).status, "todo");
}

// A new status goes after the last live one of its phase and halfway to the next live one. The
// starting orders are 0, 1 and 2, so an active one gets (1 + 2) / 2 = 1.5, a pending one 0.5, and
// a done one, with nothing after it, 2 + 1 = 3. No other status has to be renumbered or sent.
TEST(RoomOperationsTest, AddingStatusesFindsTheirPlaceAndColour) {
    const struct {
        Phase phase;
        double order;
    } cases[] = {{Phase::active, 1.5}, {Phase::pending, 0.5}, {Phase::done, 3}};
    for (const auto& c : cases) {
        RoomHarness h;
        h.rooms->addRoomStatus("  Review  ", c.phase, h.id);
        const RoomStatus added = h.room().statuses.last();
        EXPECT_EQ(added.name, "Review");
        EXPECT_EQ(added.order, c.order) << rooms::phaseName(c.phase).toStdString();
        EXPECT_EQ(added.color, "#B197FC");
        // The length of a UUID written without braces.
        EXPECT_EQ(added.id.size(), 36);
    }
    RoomHarness h;
    h.rooms->deleteRoomStatus("todo", h.id);
    // Only "In progress" (1) and "Done" (2) live: a pending one goes first.
    h.rooms->addRoomStatus("Waiting for customer feedback", Phase::pending, h.id);
    const RoomStatus waiting = h.room().statuses.last();
    // Names are cut to 24 characters.
    EXPECT_EQ(waiting.name, "Waiting for customer fee");
    // One less than the lowest live order, 1 - 1 = 0. The deleted "To do" at 0 is passed over; had
    // it counted, the result would be 0.5.
    EXPECT_EQ(waiting.order, 0);
    EXPECT_EQ(waiting.color, "#B197FC"); // three statuses before it, one of them deleted
    h.rooms->addRoomStatus(" ", Phase::done, h.id);
    // The blank name added nothing: three starting statuses, one of them deleted, plus the waiting
    // one.
    EXPECT_EQ(h.room().statuses.size(), 4);
    h.rooms->addRoomStatus("Fifth", Phase::done, h.id);
    EXPECT_EQ(h.room().statuses.last().color, "#FFA94D");
    for (const char* name : {"6", "7", "8", "9"})
        h.rooms->addRoomStatus(name, Phase::done, h.id);
    EXPECT_EQ(h.room().statuses.last().color, "#ADB5BD"); // the ninth starts the palette again

    N2NRoom bare = h.room();
    bare.statuses.clear();
    h.setRoom(bare);
    h.rooms->addRoomStatus("Only", Phase::active, h.id);
    EXPECT_EQ(h.room().statuses.last().order, 0);
}

// The third delete is refused, since tasks need at least one live status to be shown under. It
// sends nothing either, which is why two deltas are expected and not three.
TEST(RoomOperationsTest, TheLastLiveStatusStays) {
    RoomHarness h;
    h.rooms->deleteRoomStatus("todo", h.id);
    h.rooms->deleteRoomStatus("doing", h.id);
    h.rooms->deleteRoomStatus("done", h.id);
    const N2NRoom r = h.room();
    EXPECT_EQ(r.liveStatuses().size(), 1);
    EXPECT_EQ(r.liveStatuses()[0].id, "done");
    ASSERT_TRUE(h.sentCount(2));
    EXPECT_EQ(h.sent()[1].second.statuses.first().id, "doing");
    // A deletion travels as the status itself with its flag set, so that it can win or lose by
    // stamp like any other edit.
    EXPECT_TRUE(h.sent()[1].second.statuses.first().deleted);
}

TEST(RoomOperationsTest, TaskEditsOfTheRow) {
    RoomHarness h;
    h.rooms->addRoomTask("Write", h.id);
    const QString task = h.task().id;
    const Stamp added = h.task().stamps.value("status");

    h.rooms->setStatus(task, "todo", h.id); // already there
    EXPECT_TRUE(h.task().updates.isEmpty());
    // The stamp must not move on a no-op: a fresh one could beat a real move made by another
    // member in the meantime.
    EXPECT_EQ(h.task().stamps.value("status"), added);
    h.rooms->setStatus(task, "nowhere", h.id);
    EXPECT_EQ(h.task().status, "todo");
    h.rooms->setStatus(task, "done", h.id);
    EXPECT_EQ(h.task().status, "done");
    EXPECT_EQ(h.task().updates.last().text, "moved it to Done");
    // The clock hasn't moved since the task was added; the stamp is still greater because stamps
    // rise by a millisecond on their own.
    EXPECT_GT(h.task().stamps.value("status"), added);

    h.rooms->assign(task, "BEA", h.id);
    EXPECT_EQ(h.task().assignee, "BEA");
    h.rooms->postRoomUpdate("  \n ", task, h.id);
    h.rooms->postRoomUpdate(" almost " + QString(300, 'y'), task, h.id);
    // The move to Done and one posted note. Assigning writes no note, and the post of bare white
    // space is dropped.
    EXPECT_EQ(h.task().updates.size(), 2);
    // Trimmed, the text is "almost " plus 300 letters, 307 in all, and is then cut to 280.
    EXPECT_EQ(h.task().updates.last().text.size(), 280);
    EXPECT_EQ(h.task().updates.last().by, h.me());
    h.rooms->deleteTask(task, h.id);
    EXPECT_TRUE(h.task().deleted);

    // Every edit sends the task once: add, two set-status (one of them a
    // no-op), the unknown status, assign, one update, delete. A delta carries
    // only the note it added.
    // Each edit is posted on its own, so the relay may take them in any
    // order: a delta is known by what it carries.
    ASSERT_TRUE(h.sentCount(7));
    int bare = 0;
    int deleted = 0;
    QStringList notes;
    for (const auto& [text, sentRoom] : h.sent()) {
        const RoomTask& t = sentRoom.tasks[0];
        EXPECT_LE(t.updates.size(), 1) << "a delta carries only the note it added";
        for (const auto& update : t.updates)
            notes << update.text;
        // Deletion is looked at first because its delta has no note either and would otherwise
        // raise the bare count to 5.
        if (t.deleted)
            ++deleted;
        else if (t.updates.isEmpty())
            ++bare;
    }
    EXPECT_EQ(bare, 4) << "the add, the no-op, the unknown status and the assignment";
    EXPECT_EQ(deleted, 1);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_TRUE(notes.contains(QStringLiteral("moved it to Done")));
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const QString& n) { return n.startsWith(u"almost y"); }));
}

// A member has one running timer across all rooms. Starting one first stops whichever other is
// running, in whatever room, and adds its span to that task's total. A start also moves a pending
// task to the first active status, while a task that is already done stays where it is.
TEST(RoomOperationsTest, TimersStartInProgressAndStopEachOther) {
    RoomHarness h;
    const QString other = h.makeRoom("Side");
    h.rooms->addRoomTask("Elsewhere", other);
    h.rooms->addRoomTask("Pending one", h.id);
    h.rooms->addRoomTask("Done one", h.id);
    const QString pending = h.task(0).id;
    const QString done = h.task(1).id;
    h.rooms->setStatus(done, "done", h.id);
    const QString elsewhere = h.room(other).tasks[0].id;
    const QString me = h.me();

    h.rooms->toggleTracking(elsewhere, other);
    EXPECT_TRUE(h.room(other).tasks[0].time.value(me).since);
    EXPECT_EQ(h.room(other).tasks[0].status, "doing"); // moved out of pending
    EXPECT_EQ(h.room(other).tasks[0].updates.last().text, "started working on it");
    ASSERT_TRUE(h.timers.roomTimer());
    EXPECT_EQ(h.timers.roomTimer()->title, "Elsewhere");

    h.env.clock.advance(90);
    h.rooms->toggleTracking(done, h.id);
    const Tracked stopped = h.room(other).tasks[0].time.value(me);
    EXPECT_FALSE(stopped.since);
    // The 90 seconds between the two starts, booked in the other room although the toggle was
    // called on this one.
    EXPECT_EQ(stopped.total, 90);
    EXPECT_EQ(h.task(1).status, "done");
    EXPECT_TRUE(h.task(1).updates.size() == 1); // only the move, no "started"
    EXPECT_EQ(h.timers.roomTimer()->title, "Done one");
    // The other room's stop went out as its own delta with no notes. Sends
    // are sealed apart and may arrive in either order; the stamps order them.
    ASSERT_TRUE(h.sentCount(3, other));
    const auto deltas = h.sent(other);
    EXPECT_TRUE(std::any_of(deltas.begin(), deltas.end(), [&](const auto& delta) {
        const RoomTask& task = delta.second.tasks[0];
        return task.updates.isEmpty() && !task.time.value(me).since && task.time.value(me).total == 90;
    }));

    h.env.clock.advance(30);
    h.rooms->toggleTracking(done, h.id);
    // A second toggle on the running task stops it and books the 30 seconds.
    EXPECT_EQ(h.task(1).time.value(me).total, 30);
    EXPECT_FALSE(h.timers.roomTimer());

    // In an ended room a start stops the other timers and starts nothing.
    h.rooms->toggleTracking(pending, h.id);
    // Starts a timer in the open room, so that the refused start below has something to stop.
    EXPECT_TRUE(h.timers.roomTimer());
    N2NRoom ended = h.room(other);
    ended.ended = h.rooms->stamp();
    h.setRoom(ended, other);
    h.rooms->toggleTracking(elsewhere, other);
    EXPECT_FALSE(h.task(0).time.value(me).since);
    EXPECT_FALSE(h.room(other).tasks[0].time.value(me).since);
    EXPECT_FALSE(h.timers.roomTimer());
}

// Ending first stops the running timer as an edit of its own and then sends the end by itself. The
// order matters, because an ended room takes no more edits and the last 60 seconds would otherwise
// go unbooked.
TEST(RoomOperationsTest, EndingStopsTimersAtTheEndAndRefusesLaterEdits) {
    RoomHarness h;
    h.rooms->addRoomTask("Write", h.id);
    const QString task = h.task().id;
    h.rooms->toggleTracking(task, h.id);
    h.env.clock.advance(60);
    h.rooms->endRoom(h.id);
    EXPECT_TRUE(h.room().ended);
    EXPECT_EQ(h.task().time.value(h.me()).total, 60);
    EXPECT_EQ(h.toasts.last(), "🏁 Ended Launch");
    ASSERT_TRUE(h.sentCount(4)); // add, start, stop, end
    const N2NRoom end = h.sent().last().second;
    EXPECT_TRUE(end.tasks.isEmpty());
    EXPECT_TRUE(end.statuses.isEmpty());
    EXPECT_EQ(end.ended, h.room().ended);

    h.toasts.clear();
    h.rooms->endRoom(h.id);
    h.rooms->addRoomTask("Late", h.id);
    h.rooms->setStatus(task, "done", h.id);
    h.rooms->addRoomStatus("Late", Phase::done, h.id);
    // The one toast comes from the second endRoom, which shows it again without a new stamp or
    // delta. The three edits after it are dropped silently.
    EXPECT_EQ(h.toasts, QStringList{"🏁 Ended Launch"});
    EXPECT_EQ(h.room().tasks.size(), 1);
    EXPECT_EQ(h.task().status, "doing");
    EXPECT_TRUE(h.sentCount(4));
}

TEST(RoomOperationsTest, SummaryIsSharedIntoTheChat) {
    RoomHarness h;
    EXPECT_FALSE(h.rooms->roomSummary("n2n-none"));
    const QString plain = h.createTopic("Plain");
    EXPECT_FALSE(h.rooms->roomSummary(plain));
    h.rooms->shareRoomSummary(plain);
    // With no summary to share, nothing is posted into the plain topic.
    EXPECT_TRUE(h.n2n->topic(plain)->messages.isEmpty());

    h.rooms->addRoomTask("Write", h.id);
    // Taken before sharing; the clock stands still, so the text shared afterwards must match it
    // exactly.
    const QString summary = *h.rooms->roomSummary(h.id);
    EXPECT_TRUE(summary.startsWith("📋 Launch · summary\n"));
    h.rooms->shareRoomSummary(h.id);
    const N2NMessage line = h.n2n->topic(h.id)->messages.last();
    EXPECT_EQ(line.kind, N2NMessage::Kind::chat);
    EXPECT_EQ(line.text, summary);
    EXPECT_EQ(h.toasts.last(), "Shared the summary");
}

TEST(RoomOperationsTest, ProgressLineOfTheTopicList) {
    RoomHarness h;
    EXPECT_EQ(h.n2n->rooms().progress(*h.n2n->topic(h.id)), "0/0 done · 0 in progress");
    for (const char* title : {"a", "b", "c"})
        h.rooms->addRoomTask(title, h.id);
    h.rooms->setStatus(h.task(0).id, "done", h.id);
    h.rooms->setStatus(h.task(1).id, "doing", h.id);
    // One task each in done, in progress and to do. The total counts all three, and ending the
    // room drops both the total and the running count from the line.
    EXPECT_EQ(h.n2n->rooms().progress(*h.n2n->topic(h.id)), "1/3 done · 1 in progress");
    h.rooms->endRoom(h.id);
    EXPECT_EQ(h.n2n->rooms().progress(*h.n2n->topic(h.id)), "Ended · 1 done");
}

TEST(RoomOperationsTest, PlainTopicsRemovedTopicsAndUnreadableRoomsTakeNoEdits) {
    RoomHarness h;
    const QString plain = h.createTopic("Plain");
    h.rooms->addRoomTask("x", plain);
    EXPECT_FALSE(h.n2n->topic(plain)->room);
    // "statuses" must be a list, so this room can't be read. The edit has to give up here: saving
    // a fresh room in its place would wipe out data that might still be readable elsewhere.
    h.n2n->setRoom(h.id, QJsonObject{{"statuses", "broken"}});
    h.rooms->addRoomTask("x", h.id);
    EXPECT_EQ(h.n2n->topic(h.id)->room, (QJsonObject{{"statuses", "broken"}})); // kept whole
    EXPECT_TRUE(h.sentCount(0));
}
