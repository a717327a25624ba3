/*
 * Runs the harness's N2N service against the harness's relay and checks both directions of
 * traffic. Coming in, topics share one subscription stream whose cursor moves with the events
 * received; going out, lines and announcements are posted to the relay. Network steps finish in
 * the event loop, so tests wait with settle for a state and compare afterwards. Where only the
 * handling of an event matters, the raw JSON goes straight into receive without the network.
 */
#include "n2n/N2NHarness.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using Kind = N2NMessage::Kind;

namespace {

QByteArray event(qint64 time, const QString& topic, const QString& message, const char* kind = "message") {
    return QJsonDocument(QJsonObject{{"time", double(time)}, {"event", kind}, {"topic", topic}, {"message", message}})
        .toJson(QJsonDocument::Compact);
}

TEST(RelayTest, SubscribesToEveryTopicInOneStreamWithItsCursor) {
    N2NHarness h;
    const QString a = h.createTopic("A");
    const QString b = h.createTopic("B");
    ASSERT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live && h.relay.openStreams() == 1; }));
    // The relay's list is compared in order, and topic ids say nothing about the order of
    // creation, so the expected list is sorted first.
    QStringList sorted{a, b};
    sorted.sort();
    EXPECT_EQ(h.relay.subscriptions.last(), sorted);
    // Before any event has set a cursor the stream asks for the last "12h"; once one has, it asks
    // from that event's time, as the "250" further down shows.
    EXPECT_EQ(h.relay.sinces.last(), "12h");

    // The same list again changes nothing.
    const qsizetype count = h.relay.subscriptions.size();
    h.n2n->restartStream();
    // Gives a wrongly scheduled subscription the chance to show up before the counts are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.relay.subscriptions.size(), count);

    h.n2n->receive(event(200, a, "x"));
    h.n2n->receive(event(150, a, "y"));
    h.n2n->receive(event(300, a, "z", "keepalive"));
    h.n2n->receive("not json");
    // The cursor keeps the highest time of a real message: 200 is taken, 150 is older and doesn't
    // pull it back, 300 belongs to a keepalive, and the last line isn't JSON.
    EXPECT_EQ(h.n2n->since(), 200);
    // The cursor belongs to the stream, not to a topic, so a message for a topic not in the list
    // still moves it from 200 to 250.
    h.n2n->receive(event(250, "n2n-unknown", "x"));
    EXPECT_EQ(h.n2n->since(), 250);
    // A time no cursor can hold is no event.
    for (double time : {1e15 + 1, 9.3e18, 1e300}) {
        // Built by hand because event() takes a qint64: 9.3e18 is just past that type's maximum
        // and 1e300 far beyond it. 1e15 + 1 would fit, yet is refused too, so the limit is tighter
        // than the type.
        h.n2n->receive(QJsonDocument(QJsonObject{{"time", time}, {"event", "message"}, {"topic", a}, {"message", "x"}})
                           .toJson(QJsonDocument::Compact));
        EXPECT_EQ(h.n2n->since(), 250) << time;
    }

    h.n2n->leave(b);
    ASSERT_TRUE(h.settle([&] { return h.relay.subscriptions.last() == QStringList{a}; }));
    EXPECT_EQ(h.relay.sinces.last(), "250");
    // Without a topic there is nothing to subscribe to; the link goes off within the call, so no
    // settle is needed.
    h.n2n->leave(a);
    EXPECT_EQ(h.n2n->link(), n2n::Link::off);
}

TEST(RelayTest, RefusedSubscriptionsBackOffAndADroppedStreamReconnects) {
    N2NHarness h;
    // Each attempt uses up one status, so four are refused and the fifth goes live.
    h.relay.subscribeStatuses = {503, 503, 503, 503};
    QList<double> waits;
    QList<n2n::Link> links;
    // Connected before the topic exists, or the first change to connecting would be missed.
    QObject::connect(h.n2n.get(), &N2N::retryScheduled, [&](double s) { waits << s; });
    QObject::connect(h.n2n.get(), &N2N::linkChanged, [&] { links << h.n2n->link(); });
    h.createTopic();
    ASSERT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live; }));
    EXPECT_EQ(waits, (QList<double>{2, 4, 8, 16}));
    EXPECT_EQ(links.mid(0, 4), (QList<n2n::Link>{n2n::Link::connecting, n2n::Link::retrying, n2n::Link::connecting,
                                                 n2n::Link::retrying}));

    waits.clear();
    h.relay.dropStreams();
    ASSERT_TRUE(h.settle([&] { return !waits.isEmpty(); }));
    // Going live resets the back-off: after 2, 4, 8 and 16 the next wait is 2 again, not 32.
    EXPECT_EQ(waits.first(), 2);
    EXPECT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live && h.relay.openStreams() == 1; }));

    h.n2n->setEnabled(false);
    EXPECT_EQ(h.n2n->link(), n2n::Link::off);
}

TEST(RelayTest, AMessageOfAPeerArrivesThroughTheStream) {
    N2NHarness h;
    const QString id = h.createTopic();
    ASSERT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live; }));
    Peer bea;
    const QByteArray key = h.keyOf(id);
    n2n::Payload hello = bea.payload(Kind::chat, "hello", id, h.env.clock.now());
    // Posted the way a peer would post it.
    QNetworkAccessManager manager;
    QUrl url = h.relay.url();
    url.setPath("/" + id);
    // The reply isn't looked at, since the line coming back through the stream proves the post.
    // The manager has to outlive the wait below.
    QNetworkReply* reply = manager.post(QNetworkRequest(url), bea.seal(hello, key).toUtf8());
    Q_UNUSED(reply);
    ASSERT_TRUE(h.settle([&] { return h.n2n->topics()[0].messages.size() == 1; }));
    const N2NMessage line = h.n2n->topics()[0].messages[0];
    EXPECT_EQ(line.text, "hello");
    EXPECT_EQ(line.from, bea.id());
    // Bea was never announced; her first chat line makes her the second member beside this
    // computer.
    EXPECT_EQ(h.n2n->topics()[0].members.size(), 2);

    // A body naming another topic than the one it was posted to is dropped.
    n2n::Payload elsewhere = bea.payload(Kind::chat, "moved", "n2n-other", h.env.clock.now());
    // The event names the right topic and the seal opens with its key. Only the topic inside the
    // payload differs, and that alone must get it dropped.
    h.n2n->receive(event(5, id, bea.seal(elsewhere, key)));
    EXPECT_EQ(h.n2n->topics()[0].messages.size(), 1);
}

TEST(RelayTest, AFailedPostMarksTheLineAndStopsTheRest) {
    N2NHarness h;
    const QString id = h.createTopic();
    ASSERT_TRUE(h.settle([&] { return h.n2n->link() == n2n::Link::live; }));
    // Posts are counted from here, so earlier ones don't disturb the result.
    const int before = h.relay.posts;
    // The first part is accepted and the second refused. The third must not go out, which makes
    // the expected difference 2 and not 3.
    h.relay.postStatuses = {200, 500};
    // Random bytes do not compress: three parts.
    QString text;
    for (int i = 0; i < 1500; ++i)
        text += QString::number(QRandomGenerator::global()->generate(), 36);
    h.n2n->send(text.left(4000), false, id);
    ASSERT_TRUE(h.settle([&] { return h.n2n->topics()[0].messages.last().failed == true; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.relay.posts - before, 2);

    // Sending again replaces the failed line with a fresh one.
    const N2NMessage failed = h.n2n->topics()[0].messages.last();
    h.n2n->retry(failed, id);
    const QList<N2NMessage> lines = h.n2n->topics()[0].messages;
    EXPECT_NE(lines.last().id, failed.id);
    EXPECT_FALSE(lines.last().failed);
    EXPECT_EQ(lines.last().text, failed.text);
}

TEST(RelayTest, ATopicWithoutTheFlagAnnouncesItselfOnce) {
    N2NHarness h(true);
    const QString id = h.createTopic();
    QList<N2NTopic> topics = h.n2n->topics();
    // The service has to be gone before the file is written, so that it can't save its own state
    // over the edited copy.
    h.n2n.reset();
    topics[0].announced.reset();
    QFile file(h.statePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(n2n::writeState({topics, std::nullopt}));
    file.close();
    h.make();
    h.n2n->restartStream();
    ASSERT_TRUE(h.settle([&] { return h.relay.messagesFor(id).size() == 1; }));
    EXPECT_EQ(h.n2n->topics()[0].announced, true);
    const auto here = n2n::open(h.relay.messagesFor(id)[0].message, h.keyOf(id));
    ASSERT_TRUE(here);
    EXPECT_EQ(here->kind, Kind::here);
    h.relay.dropStreams();
    // The link may still read live just after the drop, so the number of subscriptions is checked
    // along with it.
    ASSERT_TRUE(h.settle([&] { return h.relay.subscriptions.size() >= 2 && h.n2n->link() == n2n::Link::live; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(h.relay.messagesFor(id).size(), 1);
}

} // namespace
