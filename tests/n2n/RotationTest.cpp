/*
 * Checks how a topic changes its key, both when this computer starts the rotation and when a
 * peer's rotation arrives. The new key travels wrapped per recipient in rekey messages sealed with
 * the old key, and since a topic's id is derived from its key, the topic then moves to a new id.
 * RotationHarness fills a topic with peers whose private keys the test holds, so the messages
 * stored at the relay can be opened as each recipient would. Received rotations skip the relay and
 * go directly into apply.
 */
#include "n2n/N2NHarness.h"

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;

namespace {

struct RotationHarness : N2NHarness {
    // Initialised after the base class and before the constructor's body, so the service already
    // exists here and the body can use the id.
    QString id = createTopic();
    QList<Peer> peers;

    RotationHarness(int count) {
        for (int i = 0; i < count; ++i) {
            Peer peer;
            peer.name = QStringLiteral("P%1").arg(i);
            // A here payload makes its sender a member and brings the agreement key that later
            // rotations wrap for. With this computer the topic has count + 1 members.
            n2n->apply(peer.payload(Kind::here, {}, id, env.clock.now()), id);
            peers << peer;
        }
        settle([&] { return n2n->link() == n2n::Link::live; });
    }
    // The keys blobs of the rotation messages the relay holds for a topic.
    QList<n2n::Payload> rekeys(const QString& topicID, const QByteArray& key) const {
        QList<n2n::Payload> out;
        for (const TestRelay::Stored& s : relay.messagesFor(topicID)) {
            // Rotation messages are sealed with the key they replace, so callers pass the old one.
            // What doesn't open with it is skipped.
            auto p = n2n::open(s.message, key);
            if (p && p->kind == Kind::rekey)
                out << *p;
        }
        return out;
    }
    // A recipient's entry sits in just one batch, so the messages are tried in turn; nullopt means
    // that none holds a key for this peer. Each payload must have its keys set, as they are
    // dereferenced unchecked.
    std::optional<QByteArray> unwrapFor(const Peer& peer, const QList<n2n::Payload>& messages) const {
        for (const n2n::Payload& p : messages) {
            if (auto key = n2n::unwrapTopicKey(*p.keys, peer.id(), peer.agreement))
                return key;
        }
        return std::nullopt;
    }
};

// With more than sixteen recipients, one blob made a body the relay refused,
// while the toast claimed the topic had kept its key.
TEST(RotationTest, RemovingAMemberOfALargeTopicReachesEveryoneElseInBatches) {
    RotationHarness h(20);
    Peer old; // a member of an older build, without a key-agreement key
    old.name = "Old";
    n2n::Payload noKa = old.payload(Kind::here, {}, h.id, h.env.clock.now());
    noKa.ka.reset();
    h.n2n->apply(noKa, h.id);
    // Taken before the rotation, which deletes the old key from the keychain; without it the
    // stored messages couldn't be opened below.
    const QByteArray oldKey = h.keyOf(h.id);
    const Peer removed = h.peers[3];

    h.n2n->removeMember(removed.id(), h.id);
    EXPECT_TRUE(h.n2n->rotating().contains(h.id));
    ASSERT_TRUE(h.settle([&] { return h.n2n->rotating().isEmpty(); }));

    const QList<n2n::Payload> messages = h.rekeys(h.id, oldKey);
    ASSERT_EQ(messages.size(), 2);
    // A blob is 32 bytes plus 68 for each recipient. Of 20 peers one is removed, and the old build
    // has no key to wrap for, which leaves 19: 16 in the first blob (1120 bytes) and 3 in the
    // second (236 bytes).
    EXPECT_EQ(messages[0].keys->size(), 32 + 68 * 16);
    EXPECT_EQ(messages[1].keys->size(), 32 + 68 * 3);
    EXPECT_EQ(messages[0].drop, QStringList{removed.id()});

    const QString newID = h.n2n->topics()[0].id;
    ASSERT_NE(newID, h.id);
    const QByteArray newKey = h.keyOf(newID);
    EXPECT_EQ(n2n::topicID(newKey), newID);
    EXPECT_FALSE(h.keychain.item(N2N::topicKeyAccount(h.id)));
    for (const Peer& peer : h.peers) {
        if (peer.id() != removed.id()) {
            EXPECT_EQ(h.unwrapFor(peer, messages), newKey) << peer.name.toStdString();
        }
    }
    // The removed peer still has the old key and can open these messages, so what shuts it out is
    // that no blob has an entry for it.
    EXPECT_FALSE(h.unwrapFor(removed, messages));
    EXPECT_FALSE(h.unwrapFor(old, messages));

    const N2NTopic topic = h.n2n->topics()[0];
    EXPECT_EQ(topic.members.size(), 20); // this computer and 19 peers: the removed and the old are gone
    EXPECT_EQ(topic.messages.last().text, "You removed P3");
    EXPECT_EQ(h.toasts.last(), "Removed P3 from Crew");
    EXPECT_EQ(h.n2n->selectedID(), newID);
    ASSERT_TRUE(h.settle([&] { return h.relay.subscriptions.last() == QStringList{newID}; }));
}

TEST(RotationTest, ARefusedPostKeepsTheKeyAndAPartialOneSaysSo) {
    RotationHarness h(17);
    const QByteArray oldKey = h.keyOf(h.id);
    // 17 peers make two batches, of 16 and 1. When the first is refused nobody has the new key
    // yet, so the old one can stay in use.
    h.relay.postStatuses = {503};
    h.n2n->rekey(h.id, {});
    ASSERT_TRUE(h.settle([&] { return h.n2n->rotating().isEmpty(); }));
    EXPECT_EQ(h.toasts.last(), "Couldn't reach the relay · Crew keeps its key");
    EXPECT_EQ(h.n2n->topics()[0].id, h.id);
    EXPECT_EQ(h.keyOf(h.id), oldKey);

    // The first batch went out, the second did not: its members moved, so
    // this computer follows them, and says who was left behind.
    h.relay.postStatuses = {200, 503};
    h.n2n->rekey(h.id, {});
    ASSERT_TRUE(h.settle([&] { return h.n2n->rotating().isEmpty(); }));
    // Staying on the old id would cut this computer off from the 16 members who already have the
    // new key.
    EXPECT_NE(h.n2n->topics()[0].id, h.id);
    EXPECT_EQ(h.toasts.last(), "Couldn't reach everyone · 1 of 2 key messages weren't sent");
    EXPECT_FALSE(h.toasts.last().contains("keeps its key"));
}

TEST(RotationTest, AReceivedRotationMovesTheTopic) {
    RotationHarness h(2);
    const QString me = h.n2n->myID();
    const QByteArray newKey = crypto::randomBytes(32);
    // Wrapping takes the raw agreement key, while the service hands it out as base64, hence the
    // decoding.
    const QByteArray blob = *n2n::wrapTopicKey(
        newKey, {{me, QByteArray::fromBase64(h.n2n->agreementPublicKey().toLatin1())}});
    n2n::Payload rekey = h.peers[0].payload(Kind::rekey, {}, h.id, h.env.clock.now());
    rekey.keys = blob;
    rekey.drop = QStringList{h.peers[1].id()};
    h.n2n->apply(rekey, h.id);
    const N2NTopic topic = h.n2n->topics()[0];
    EXPECT_EQ(topic.id, n2n::topicID(newKey));
    EXPECT_EQ(h.keyOf(topic.id), newKey);
    EXPECT_EQ(topic.messages.last().text, "P0 removed P1");
    // This computer and P0 remain, because the drop list names P1.
    EXPECT_EQ(topic.members.size(), 2);
}

// Anyone holding the topic key used to be taken for a member at once, and so
// could drop the real members with a rotation.
TEST(RotationTest, OnlyAKnownMemberCanRotate) {
    RotationHarness h(1);
    // Never announced with a here payload, so the topic doesn't know this sender as a member.
    Peer stranger;
    const QByteArray blob = *n2n::wrapTopicKey(crypto::randomBytes(32), {});
    n2n::Payload rekey = stranger.payload(Kind::rekey, {}, h.id, h.env.clock.now());
    rekey.keys = blob;
    // If it were obeyed, this list would empty the topic of both its real members.
    rekey.drop = QStringList{h.n2n->myID(), h.peers[0].id()};
    h.n2n->apply(rekey, h.id);
    const N2NTopic topic = h.n2n->topics()[0];
    EXPECT_EQ(topic.id, h.id);
    EXPECT_FALSE(topic.removed);
    // Still this computer and P0: the refused rotation doesn't add its sender as a member either.
    EXPECT_EQ(topic.members.size(), 2);
    EXPECT_TRUE(h.keychain.item(N2N::topicKeyAccount(h.id)));
}

TEST(RotationTest, BeingDroppedMarksTheTopicRemoved) {
    RotationHarness h(1);
    n2n::Payload rekey = h.peers[0].payload(Kind::rekey, {}, h.id, h.env.clock.now());
    // Wrapped for nobody, as a dropped member would find it: the blob holds no entry for this
    // computer, and the drop list names it.
    rekey.keys = *n2n::wrapTopicKey(crypto::randomBytes(32), {});
    rekey.drop = QStringList{h.n2n->myID()};
    h.n2n->apply(rekey, h.id);
    const N2NTopic topic = h.n2n->topics()[0];
    EXPECT_EQ(topic.removed, true);
    EXPECT_EQ(topic.messages.last().text, "P0 removed you. You'll need a new invite to rejoin.");
    EXPECT_EQ(h.toasts.last(), "P0 removed you from Crew");
    EXPECT_FALSE(h.keychain.item(N2N::topicKeyAccount(h.id)));
    // A removed topic stays in the list but is no longer subscribed to, and it was the only one.
    EXPECT_EQ(h.n2n->link(), n2n::Link::off);
    // Counted on the copy taken after the removal, so that a line added by the two calls below
    // would show. With the key gone, neither a reaction nor a rekey may leave a trace in the
    // topic.
    const qsizetype lines = topic.messages.size();
    h.n2n->react("👍", topic.messages.last(), h.id);
    h.n2n->rekey(h.id, {});
    EXPECT_EQ(h.n2n->topics()[0].messages.size(), lines);
}

} // namespace
