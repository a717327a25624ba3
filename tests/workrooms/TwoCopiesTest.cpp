#include "RoomHarness.h"

#include <gtest/gtest.h>

// Two computers, each with its own store, keyring, identity and workrooms,
// sharing one workroom through the relay: every delta and full state is
// sealed, posted, streamed and opened as between two real copies.
namespace {

struct Computer {
    N2NHarness messaging;
    RoomTimers timers;
    std::unique_ptr<Workrooms> rooms;

    explicit Computer(const QString& name) {
        messaging.store->updateSettings([&](Preferences& p) { p.n2nName = name; });
        rooms = std::make_unique<Workrooms>(*messaging.n2n, messaging.env.clock, timers, 0.01);
        // The identity is read now, while this computer's keyring is the one in use.
        messaging.n2n->myID();
        messaging.n2n->agreementPublicKey();
    }
    N2N& n2n() { return *messaging.n2n; }
    std::optional<N2NRoom> room(const QString& id) { return rooms->room(id); }
    RoomTask task(const QString& id, const QString& title) {
        const N2NRoom r = *room(id);
        for (const RoomTask& t : r.tasks) {
            if (t.title == title)
                return t;
        }
        return {};
    }
};

// The same board, whatever order each computer's lists grew in.
N2NRoom normal(N2NRoom r) {
    std::sort(r.tasks.begin(), r.tasks.end(), [](const RoomTask& a, const RoomTask& b) { return a.id < b.id; });
    std::sort(r.statuses.begin(), r.statuses.end(), [](const RoomStatus& a, const RoomStatus& b) { return a.id < b.id; });
    return r;
}

} // namespace

TEST(TwoCopiesTest, TasksStatusesAndConcurrentEditsReachBothBoards) {
    auto ada = std::make_unique<Computer>("Ada");
    auto bea = std::make_unique<Computer>("Bea");
    // One relay for both.
    bea->rooms.reset();
    bea->messaging.n2n.reset();
    N2NHarness& b = bea->messaging;
    b.n2n = std::make_unique<N2N>(
        N2N::Services{.store = *b.store,
                      .clock = b.env.clock,
                      .dialogs = b.env.dialogs,
                      .folder = b.env.dir.path(),
                      .relay = ada->messaging.relay.url(),
                      .inviteFolder = b.env.dir.file("invites"),
                      .fullName = [] { return QString(); },
                      .timeScale = 0.01},
        N2N::Notch{.toast = [&b](const QString& text) { b.toasts << text; }});
    bea->rooms = std::make_unique<Workrooms>(*b.n2n, b.env.clock, bea->timers, 0.01);
    ASSERT_NE(b.n2n->myID(), ada->n2n().myID());

    ada->n2n().createTopic("Launch", true);
    const QString id = ada->n2n().topics().first().id;
    ada->rooms->addRoomTask("Write notes", id);
    const std::optional<QString> invite = ada->n2n().inviteFile(id);
    ASSERT_TRUE(invite);
    ASSERT_TRUE(bea->n2n().importInvite(*invite));
    bea->n2n().acceptInvite();
    ASSERT_EQ(bea->n2n().topics().size(), 1);

    // Bea's board waits for the room, then gets Ada's through the join.
    EXPECT_TRUE(bea->room(id)->statuses.isEmpty());
    ASSERT_TRUE(b.settle([&] { return normal(*bea->room(id)) == normal(*ada->room(id)); }, 10000))
        << "Bea never got the room";

    // A task added and a status changed on one board appear on the other.
    bea->rooms->addRoomTask("Send invites", id);
    ASSERT_TRUE(b.settle([&] { return ada->task(id, "Send invites").id.size() > 0; })) << "Ada never got the task";
    ada->rooms->setStatus(ada->task(id, "Send invites").id, "doing", id);
    ASSERT_TRUE(b.settle([&] { return bea->task(id, "Send invites").status == "doing"; }));
    EXPECT_EQ(bea->task(id, "Send invites").updates.last().text, "moved it to In progress");
    EXPECT_EQ(bea->task(id, "Send invites").updates.last().name, "Ada");

    // Both edit the same task at once, before either hears of the other.
    const QString notes = ada->task(id, "Write notes").id;
    ada->rooms->setStatus(notes, "done", id);
    ada->rooms->assign(notes, ada->n2n().myID(), id);
    b.env.clock.advance(1); // Bea's computer acts a second later
    bea->rooms->setStatus(notes, "doing", id);
    bea->rooms->postRoomUpdate("on it", notes, id);
    bea->rooms->addRoomStatus("Review", RoomStatus::Phase::active, id);
    ASSERT_TRUE(b.settle(
        [&] {
            return normal(*ada->room(id)) == normal(*bea->room(id)) && ada->room(id)->statuses.size() == 4 &&
                   ada->task(id, "Write notes").updates.size() == 3;
        },
        10000))
        << "the boards did not converge:\n"
        << QJsonDocument(rooms::toJson(normal(*ada->room(id)))).toJson().toStdString() << "\n"
        << QJsonDocument(rooms::toJson(normal(*bea->room(id)))).toJson().toStdString();
    const RoomTask merged = ada->task(id, "Write notes");
    // Bea's status came a second later than Ada's.
    EXPECT_EQ(merged.status, "doing");
    EXPECT_EQ(merged.assignee, ada->n2n().myID());

    // Ending on one ends on both, with the toast of who ended it.
    ada->rooms->endRoom(id);
    ASSERT_TRUE(b.settle([&] { return bea->room(id)->ended.has_value(); }));
    EXPECT_EQ(b.toasts.last(), "🏁 Ada ended Launch");
    EXPECT_EQ(normal(*ada->room(id)), normal(*bea->room(id)));
}
