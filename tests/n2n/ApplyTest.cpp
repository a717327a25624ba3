/*
 * Hands payloads made by a second member straight to the service's apply and reads back the topic,
 * the toasts and the settings. The relay matters only where a test waits for something the service
 * publishes by itself, as with the answer to a join. Tests that call send or react cover the local
 * side of the same rules. State builds up within a test, so message counts include the lines
 * applied earlier in it.
 */
#include "n2n/N2NHarness.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;

namespace {

// The base is built first, so the service already exists when id is initialised by creating the
// topic.
struct ApplyHarness : N2NHarness {
    QString id = createTopic();
    Peer bea;

    // A positive age lies in the past: 3599 puts the payload 3,599,000 ms before the harness
    // clock. Using that clock keeps the age limits exact to the second.
    n2n::Payload from(const Peer& peer, Kind kind, const QString& text = {}, double ageSeconds = 0) {
        return peer.payload(kind, text, id, env.clock.now().addMSecs(qint64(-ageSeconds * 1000)));
    }
    // A fresh copy at each call, so a value kept from before an apply does not change. The topic
    // must still exist.
    N2NTopic topic() const { return *n2n->topic(id); }
};

TEST(ApplyTest, ChatLinesAreFiledOnceAndCountedWhenNotInView) {
    ApplyHarness h;
    n2n::Payload hi = h.from(h.bea, Kind::chat, "hi there");
    h.n2n->apply(hi, h.id);
    // The same object keeps its payload id, and that makes it a replay; a second call to from()
    // would count as a new line.
    h.n2n->apply(hi, h.id); // the relay replaying it
    ASSERT_EQ(h.topic().messages.size(), 1);
    EXPECT_EQ(h.topic().unread, 1);
    EXPECT_EQ(h.toasts.last(), "💬 Bea · hi there");
    // A chat line alone enrols its sender, name and agreement key included, with no join before
    // it.
    EXPECT_EQ(h.topic().members.last(), (N2NMember{h.bea.id(), "Bea", h.bea.ka()}));

    h.showsMessaging = true;
    h.n2n->apply(h.from(h.bea, Kind::chat, "seen"), h.id);
    // Being in view stops the count from rising but does not clear it: the 1 from the first line
    // stays until markRead.
    EXPECT_EQ(h.topic().unread, 1);
    h.n2n->markRead(h.id);
    EXPECT_EQ(h.topic().unread, 0);

    // Lines of this computer's own id, and lines for topics it does not hold, change nothing.
    n2n::Payload mine = h.from(h.bea, Kind::chat, "echo");
    // The payload holds the raw key bytes while myID is their Base64 text, hence the decoding.
    mine.from = QByteArray::fromBase64(h.n2n->myID().toLatin1());
    h.n2n->apply(mine, h.id);
    n2n::Payload stray = h.from(h.bea, Kind::chat, "stray");
    h.n2n->apply(stray, "n2n-unknown");
    h.n2n->apply(stray, h.id); // not marked seen by the stray attempt
    // The three are "hi there", "seen" and "stray"; "echo" was dropped.
    EXPECT_EQ(h.topic().messages.size(), 3);
}

TEST(ApplyTest, NamesAndKeysOfSendersAreCleaned) {
    ApplyHarness h;
    h.bea.name = "   ";
    h.n2n->apply(h.from(h.bea, Kind::here), h.id);
    EXPECT_EQ(h.topic().members.last().name, "Someone");
    h.bea.name = QString(50, QLatin1Char('b'));
    n2n::Payload shortKa = h.from(h.bea, Kind::here);
    // One byte short of the 32 that an X25519 public key has.
    shortKa.ka = QByteArray(31, 'k');
    h.n2n->apply(shortKa, h.id);
    EXPECT_EQ(h.topic().members.last().name, QString(40, QLatin1Char('b')));
    EXPECT_EQ(h.topic().members.last().ka, h.bea.ka()); // a short key leaves the stored one
    // Still this computer and Bea: a new name under the same id updates the entry and adds none.
    EXPECT_EQ(h.topic().members.size(), 2);

    // Leaving takes the member off the list but still files a line, so the others can see who
    // went.
    h.n2n->apply(h.from(h.bea, Kind::leave), h.id);
    EXPECT_EQ(h.topic().members.size(), 1);
    EXPECT_EQ(h.topic().messages.last().kind, Kind::leave);
}

TEST(ApplyTest, NotchLinesLightTheSignWhileYoung) {
    ApplyHarness h;
    h.showsMessaging = true;
    // One second under the hour, so the sign still lights. The missing unread count comes from
    // showsMessaging, not from the kind of line.
    h.n2n->apply(h.from(h.bea, Kind::notch, "lunch?", 3599), h.id);
    EXPECT_EQ(h.store->settings().messageText, "Bea: lunch?");
    EXPECT_TRUE(h.store->settings().messageOn);
    EXPECT_EQ(h.toasts.last(), "📟 Bea · Crew");
    EXPECT_EQ(h.topic().unread, 0);

    // Switched off first, or the sign lit by the young line would hide what the old one does.
    h.store->updateSettings([](Preferences& p) { p.messageOn = false; });
    // At exactly 3600 seconds the line is too old for the sign, yet it is filed like the other,
    // which makes two messages.
    h.n2n->apply(h.from(h.bea, Kind::notch, "old", 3600), h.id);
    EXPECT_FALSE(h.store->settings().messageOn);
    EXPECT_EQ(h.topic().messages.size(), 2);
}

TEST(ApplyTest, AYoungJoinIsAnsweredWithPresence) {
    ApplyHarness h;
    // The answer travels through the relay, so the link has to be up before the joins are applied.
    ASSERT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live; }));
    // The limit is exclusive: a join 300 seconds old gets no answer, one of 299 does. Both are
    // filed as lines.
    h.n2n->apply(h.from(h.bea, Kind::join, {}, 300), h.id);
    h.n2n->apply(h.from(h.bea, Kind::join, {}, 299), h.id);
    EXPECT_EQ(h.topic().messages.size(), 2);
    ASSERT_TRUE(h.settle([&] { return h.relay.messagesFor(h.id).size() == 1; }));
    // The condition never holds, so this waits the full 100 ms and gives an unwanted second answer
    // time to arrive.
    widgettest::spinUntil([] { return false; }, 100);
    EXPECT_EQ(h.relay.messagesFor(h.id).size(), 1); // the old join got none
    EXPECT_EQ(n2n::open(h.relay.messagesFor(h.id)[0].message, h.keyOf(h.id))->kind, Kind::here);
}

TEST(ApplyTest, Reactions) {
    ApplyHarness h;
    h.n2n->send("  my line  ", false, h.id);
    const N2NMessage mine = h.topic().messages.last();
    EXPECT_EQ(mine.text, "my line");
    struct Case {
        QString text;
        std::optional<QString> stored;
        bool toast;
    };
    // The rows run in order on one line and build on each other: the first sets Bea's reaction,
    // the second must leave it, and the empty text takes it back.
    const Case cases[] = {
        {"👍🏽", "👍🏽", true}, // one character of several code points
        {"ab", "👍🏽", false},  // two characters: ignored
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the count below belongs to that row's reaction alone.
        h.toasts.clear();
        n2n::Payload react = h.from(h.bea, Kind::react, c.text);
        react.re = mine.id;
        h.n2n->apply(react, h.id);
        const N2NMessage line = h.topic().messages.last();
        EXPECT_EQ(line.reactions ? std::optional<QString>(line.reactions->value(h.bea.id())) : std::nullopt, c.stored)
            << c.text.toStdString();
        EXPECT_EQ(h.toasts.size(), c.toast ? 1 : 0);
    }
    EXPECT_FALSE(h.topic().messages.last().reactions); // the empty map is dropped

    // Another emoji replaces this member's earlier one; the same emoji again takes it back. As it
    // was the only reaction left, the map goes with it.
    h.n2n->react("🎉", mine, h.id);
    EXPECT_EQ(h.topic().messages.last().reactions->value(h.n2n->myID()), "🎉");
    h.n2n->react("👀", mine, h.id);
    EXPECT_EQ(h.topic().messages.last().reactions->value(h.n2n->myID()), "👀");
    h.n2n->react("👀", mine, h.id);
    EXPECT_FALSE(h.topic().messages.last().reactions);
}

TEST(ApplyTest, SendingCutsAndToastsNotchLines) {
    ApplyHarness h;
    h.n2n->send(QString(200, QLatin1Char('n')), true, h.id);
    EXPECT_EQ(h.topic().messages.last().text.size(), 140);
    EXPECT_EQ(h.topic().messages.last().kind, Kind::notch);
    EXPECT_EQ(h.toasts.last(), "📟 Sent to Crew's notches");
    // The notch line has already toasted. Comparing with this count shows that neither the blank
    // text nor the chat line adds a toast; the blank one is not filed either, leaving two
    // messages.
    const qsizetype toasts = h.toasts.size();
    h.n2n->send(" \n ", false, h.id);
    h.n2n->send("chat", false, h.id);
    EXPECT_EQ(h.toasts.size(), toasts);
    EXPECT_EQ(h.topic().messages.size(), 2);
}

} // namespace
