/*
 * Checks how workrooms stay in step through messages: who answers a request for the room, and how
 * full states and deltas from others are merged. Peers' messages are applied straight to the
 * messaging object, while replies are read back from the test relay by decoding what was posted
 * there. Time for stamps and ages comes from the harness clock, which tests advance by hand;
 * replies need the event loop to run.
 */
#include "RoomHarness.h"

#include <gtest/gtest.h>

using Phase = RoomStatus::Phase;

namespace {

// Deltas are posted as room messages too, such as the one for an added task, so only the text
// "state" tells a full room apart.
int fullStates(RoomHarness& h) {
    int count = 0;
    for (const auto& [text, room] : h.sent())
        count += text == "state" ? 1 : 0;
    return count;
}

// The condition never holds, so the event loop runs for the whole time. Tests use it before
// asserting that nothing more was sent, which an immediate check could not show.
void wait(int ms) {
    widgettest::spinUntil([] { return false; }, ms);
}

} // namespace

TEST(RoomSyncTest, AYoungRequestGetsOneFullStateUnlessAnotherComesFirst) {
    RoomHarness h;
    h.rooms->addRoomTask("Write", h.id);
    h.syncFrom(h.bea, 10);
    // The second request arrives while a reply is already pending and must not add another.
    h.syncFrom(h.bea, 10);
    EXPECT_TRUE(h.rooms->replyPending(h.id));
    ASSERT_TRUE(h.settle([&] { return fullStates(h) == 1; }));
    wait(100);
    EXPECT_EQ(fullStates(h), 1);
    EXPECT_EQ(h.sent().last().second, h.room());
    EXPECT_FALSE(h.rooms->replyPending(h.id));

    // Another member's full state within the wait: this computer keeps quiet.
    h.syncFrom(h.bea, 0);
    h.fromPeer(h.bea, h.room(), "state");
    EXPECT_FALSE(h.rooms->replyPending(h.id));
    wait(100);
    EXPECT_EQ(fullStates(h), 1);

    // Old requests get nothing, and none is filed.
    h.syncFrom(h.bea, 300);
    EXPECT_FALSE(h.rooms->replyPending(h.id));
    const N2NTopic topic = *h.n2n->topic(h.id);
    for (const N2NMessage& m : topic.messages)
        EXPECT_NE(m.kind, N2NMessage::Kind::sync);
}

TEST(RoomSyncTest, AYoungJoinOfAWorkroomIsAnsweredWithTheRoom) {
    RoomHarness h;
    n2n::Payload join = h.bea.payload(N2NMessage::Kind::join, {}, h.id, h.env.clock.now());
    h.n2n->apply(join, h.id);
    EXPECT_TRUE(h.rooms->replyPending(h.id));
    ASSERT_TRUE(h.settle([&] { return fullStates(h) == 1; }));
}

TEST(RoomSyncTest, AMemberStillWaitingForTheRoomDoesNotAnswer) {
    // Its empty answer would cancel the answer of a member holding the room.
    RoomHarness h;
    h.setRoom(N2NRoom::empty(h.env.clock.now()));
    h.syncFrom(h.bea, 0);
    EXPECT_FALSE(h.rooms->replyPending(h.id));
    // Covers the other form of a room without records: an empty JSON object rather than an encoded
    // empty room.
    h.n2n->setRoom(h.id, QJsonObject{}); // as stored before the room's records arrived
    h.syncFrom(h.bea, 0);
    EXPECT_FALSE(h.rooms->replyPending(h.id));
    wait(100);
    EXPECT_EQ(fullStates(h), 0);
}

TEST(RoomSyncTest, RoomMessagesNeverMakeAWorkroom) {
    RoomHarness h;
    const QString plain = h.createTopic("Plain");
    // Both forms are tried, a delta with no text and a full state, since either could otherwise
    // turn the plain topic into a workroom.
    for (const QString& text : {QString(), QStringLiteral("state")})
        h.fromPeer(h.bea, N2NRoom::make(h.bea.id(), h.env.clock.now()), text, plain);
    h.syncFrom(h.bea, 0, plain);
    EXPECT_FALSE(h.n2n->topic(plain)->room);
    EXPECT_FALSE(h.rooms->replyPending(plain));
    EXPECT_TRUE(h.n2n->topic(plain)->messages.isEmpty());
}

TEST(RoomSyncTest, AFullStateFillsTheRoomOfAMemberThatJustJoined) {
    RoomHarness h;
    N2NRoom waiting = N2NRoom::empty(h.env.clock.now());
    h.setRoom(waiting);
    EXPECT_TRUE(h.room().statuses.isEmpty());
    // Dated ten minutes before the waiting room, so the two differ in more than their contents and
    // the final comparison needs the sender's room to win as a whole.
    N2NRoom theirs = N2NRoom::make(h.bea.id(), h.env.clock.now().addSecs(-600));
    theirs.tasks << RoomTask{.id = "T", .title = "Theirs", .status = "todo", .order = 1,
                             .created = h.env.clock.now(), .createdBy = h.bea.id(),
                             .stamps = {{"title", Stamp{1, h.bea.id()}}}};
    h.fromPeer(h.bea, theirs, "state");
    EXPECT_EQ(h.room(), theirs);
}

TEST(RoomSyncTest, ARoomEndedByAnotherStopsTheTimerAtTheEnd) {
    RoomHarness h;
    h.rooms->addRoomTask("Write", h.id);
    const QString task = h.task().id;
    h.rooms->toggleTracking(task, h.id);
    const double startedAt = rooms::epochSeconds(h.env.clock.now());
    h.env.clock.advance(600);
    N2NRoom end = N2NRoom::empty(h.room().started);
    // The end is stamped 120 s after tracking began, though the clock here already stands at 600
    // s. The time booked must therefore be 120, not 600.
    end.ended = Stamp{startedAt + 120, h.bea.id()};
    RoomTask noted = h.task();
    // A new note travels with the end. It would normally raise a toast of its own, but the loop at
    // the bottom expects only the one about the end.
    noted.updates = {RoomUpdate{"U", h.bea.id(), "Bea", "wrapped up", h.env.clock.now()}};
    end.tasks = {noted};
    h.fromPeer(h.bea, end);
    EXPECT_TRUE(h.room().ended);
    EXPECT_EQ(h.task().time.value(h.me()).total, 120);
    EXPECT_FALSE(h.timers.roomTimer());
    EXPECT_EQ(h.toasts.last(), "🏁 Bea ended Launch");
    for (const QString& toast : h.toasts)
        EXPECT_FALSE(toast.startsWith("📋"));
}

TEST(RoomSyncTest, NewNotesOfOthersAreToastedWhileTheTopicIsOutOfView) {
    RoomHarness h;
    h.rooms->addRoomTask("Write", h.id);
    const RoomTask base = h.task();
    // Each delta repeats the same task with the given notes only, so whatever changes in the room
    // comes from the notes.
    auto withNotes = [&](QList<RoomUpdate> notes) {
        RoomTask t = base;
        t.updates = notes;
        N2NRoom r = N2NRoom::empty(h.room().started);
        r.tasks = {t};
        return r;
    };
    const QString longText(80, 'z');
    h.fromPeer(h.bea, withNotes({RoomUpdate{"1", h.bea.id(), "Bea", "first", h.env.clock.now()},
                                 RoomUpdate{"2", h.bea.id(), "Bea", longText, h.env.clock.now()}}));
    // The 80 letters are cut to 60, and the last note of the message gives the last toast.
    EXPECT_EQ(h.toasts.last(), "📋 Bea · " + QString(60, 'z'));
    EXPECT_EQ(h.task().updates.size(), 2);
    const qsizetype toasts = h.toasts.size();
    // Note "2" is known by its id, so it is neither added nor announced again.
    h.fromPeer(h.bea, withNotes({RoomUpdate{"2", h.bea.id(), "Bea", longText, h.env.clock.now()}}));
    EXPECT_EQ(h.toasts.size(), toasts); // nothing new

    // Both are needed for the topic to count as in view: messaging is showing and this topic is
    // selected.
    h.showsMessaging = true;
    h.n2n->setSelectedID(h.id);
    h.fromPeer(h.bea, withNotes({RoomUpdate{"3", h.bea.id(), "Bea", "seen", h.env.clock.now()}}));
    EXPECT_EQ(h.toasts.size(), toasts);
    // The message held only note "3", yet all three remain: notes are joined, not replaced, and
    // being in view silences just the toast.
    EXPECT_EQ(h.task().updates.size(), 3);
}

TEST(RoomSyncTest, ADeltaChangesOnlyWhatItsSenderStampedAndNothingFromTheFuture) {
    RoomHarness h;
    h.rooms->addRoomTask("Write", h.id);
    const RoomTask mine = h.task();
    // A throwaway peer lends its id to a third member who never sends anything.
    const QString cy = Peer{}.id();
    const double now = rooms::epochSeconds(h.env.clock.now());

    // Bea sends a change that claims to be Cy's: it is not taken.
    RoomTask forged = mine;
    forged.title = "Forged";
    // One second newer than now, so the title can't lose merely for being old; it must be refused
    // because the stamp names Cy while Bea is the sender. The note and the status below test the
    // same rule.
    forged.stamps["title"] = Stamp{now + 1, cy};
    forged.updates = {RoomUpdate{"F", cy, "Cy", "forged note", h.env.clock.now()}};
    N2NRoom delta = N2NRoom::empty(h.room().started);
    delta.tasks = {forged};
    delta.statuses = {RoomStatus{"x", "Forged", Phase::done, "#FFFFFF", 9, false, Stamp{now + 1, cy}}};
    h.fromPeer(h.bea, delta);
    EXPECT_EQ(h.task().title, "Write");
    EXPECT_TRUE(h.task().updates.isEmpty());
    EXPECT_FALSE(h.room().status("x"));

    // Bea's own change dated a day ahead wins now, but not the next edit.
    RoomTask ahead = mine;
    ahead.title = "From the future";
    ahead.stamps["title"] = Stamp{now + 86400, h.bea.id()};
    delta.tasks = {ahead};
    delta.statuses.clear();
    h.fromPeer(h.bea, delta);
    EXPECT_EQ(h.task().title, "From the future");
    EXPECT_LE(h.task().stamps.value("title").t, now + rooms::futureTolerance);
    // The stored stamp is at most now plus the tolerance, so one second beyond that a local edit
    // gets a newer stamp and can win.
    h.env.clock.advance(rooms::futureTolerance + 1);
    h.rooms->editTask(mine.id, h.id, false, [&](RoomTask& t, const N2NRoom&) -> std::optional<RoomUpdate> {
        t.title = "Mine again";
        // The edit sets its own stamp along with the title; without a newer one the change would
        // not count as later than Bea's.
        t.stamps["title"] = h.rooms->stamp();
        return std::nullopt;
    });
    // A peer that still holds the future stamp sends its whole room.
    N2NRoom state = h.room();
    state.tasks[0].title = "From the future";
    state.tasks[0].stamps["title"] = Stamp{now + 86400, h.bea.id()};
    h.fromPeer(h.bea, state, "state");
    EXPECT_EQ(h.task().title, "From the future") << "clamped to now: the newest stamp again";
    // The resent stamp was limited against the clock as it stood then, so the clock must pass the
    // tolerance once more before a local edit wins.
    h.env.clock.advance(rooms::futureTolerance + 1);
    h.rooms->editTask(mine.id, h.id, false, [&](RoomTask& t, const N2NRoom&) -> std::optional<RoomUpdate> {
        t.title = "Mine at last";
        t.stamps["title"] = h.rooms->stamp();
        return std::nullopt;
    });
    EXPECT_EQ(h.task().title, "Mine at last");
}

TEST(RoomSyncTest, UndecodableRoomMessagesChangeNothing) {
    RoomHarness h;
    const N2NRoom before = h.room();
    n2n::Payload p = h.bea.payload(N2NMessage::Kind::room, {}, h.id, h.env.clock.now());
    // Three kinds of bad body: text that isn't JSON, valid JSON lacking most of a room, and, for
    // the empty array, no data at all.
    for (const QByteArray& data : {QByteArray("not json"), QByteArray(R"({"statuses":[]})"), QByteArray()}) {
        // A fresh id each round keeps a message from being passed over as a repeat of the one
        // before, which would let the test succeed without decoding it.
        p.id = n2n::newUuidText();
        p.data = data.isEmpty() ? std::nullopt : std::optional<QByteArray>(data);
        h.n2n->apply(p, h.id);
    }
    EXPECT_EQ(h.room(), before);
}
