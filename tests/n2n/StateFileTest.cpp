/*
 * Checks what the N2N state file holds and what becomes of it when it is long, damaged or
 * rewritten. The first test turns records into JSON and back in memory; the others go through the
 * harness, which points an N2N at a temporary folder. A file meant to be loaded has to be on disk
 * before make(), since the N2N built there is the one that reads it. Saves run late, so a test
 * either calls flush() or waits for the saved signal before it looks at the disk.
 */
#include "n2n/N2NHarness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives a message in its stored form. The kind is a plain string, so a test can also write one
// that the reader does not know.
QJsonObject line(const QString& id, const QString& kind = QStringLiteral("chat")) {
    return QJsonObject{{"id", id}, {"kind", kind}, {"from", "QQ=="}, {"name", "Bea"}, {"text", "hi"}, {"date", 0}};
}

QJsonObject topicJson(const QString& id, const QJsonArray& messages) {
    return QJsonObject{{"id", id}, {"name", "Crew"}, {"joined", 10.5}, {"members", QJsonArray()},
                       {"messages", messages}, {"unread", 2}};
}

// ASSERT_TRUE leaves just this helper when the open fails, and the calling test goes on. The file
// is closed on return, so the bytes are on disk before make() reads them.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(StateFileTest, RecordsRoundTripWithOptionalKeysLeftOut) {
    N2NTopic plain{.id = QStringLiteral("n2n-00"), .name = QStringLiteral("Crew"),
                   .joined = n2n::fromReferenceSeconds(0)};
    const QJsonObject json = n2n::toJson(plain);
    QStringList keys = json.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"id", "joined", "members", "messages", "name", "unread"}));
    // Stored times count seconds from the start of 2001 in UTC, so 0 is that very moment.
    EXPECT_EQ(plain.joined, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

    N2NTopic full = plain;
    full.removed = true;
    full.announced = false;
    full.room = QJsonObject{{"statuses", QJsonArray{1, 2}}, {"started", 5.0}};
    full.members = {N2NMember{"QQ==", "Bea", "Qg=="}, N2NMember{"Qw==", "Cy"}};
    // 12.25 has an exact binary form and is a whole number of milliseconds, so the date can be
    // compared for equality after the trip.
    N2NMessage reacted{.id = "A", .kind = N2NMessage::Kind::notch, .from = "QQ==", .name = "Bea", .text = "x",
                       .date = n2n::fromReferenceSeconds(12.25)};
    reacted.failed = false;
    reacted.reactions = QMap<QString, QString>{{"QQ==", "👍"}};
    full.messages = {reacted};
    const n2n::State state{{full, plain}, 1772442000};
    const n2n::LoadedState loaded = n2n::readState(n2n::writeState(state));
    EXPECT_FALSE(loaded.damaged);
    EXPECT_EQ(loaded.state, state);
}

TEST(StateFileTest, LongHistoriesLoadWholeAndAreCutAtTheNextLine) {
    QJsonArray messages;
    for (int i = 0; i < 500; ++i)
        messages.append(line(QString::number(i)));
    N2NHarness h;
    write(h.statePath(), QJsonDocument(QJsonObject{{"topics", QJsonArray{topicJson("n2n-a", messages)}}}).toJson());
    h.make();
    ASSERT_EQ(h.n2n->topics().size(), 1);
    EXPECT_EQ(h.n2n->topics()[0].messages.size(), 500);
    EXPECT_EQ(h.n2n->topics()[0].unread, 2);
    // Loading keeps all 500, and recording one more makes 501. The cut to 300 drops the oldest
    // 201, ids 0 to 200, which leaves 201 to 499 and "new".
    h.n2n->record(N2NMessage{.id = "new", .date = h.env.clock.now()}, "n2n-a");
    const QList<N2NMessage> kept = h.n2n->topics()[0].messages;
    ASSERT_EQ(kept.size(), 300);
    EXPECT_EQ(kept.first().id, "201");
    EXPECT_EQ(kept.last().id, "new");
}

// One unreadable line used to empty the whole list, and the next save wiped
// every topic from disk.
TEST(StateFileTest, ADamagedFileKeepsWhatReadsAndIsSetAsideBeforeTheNextSave) {
    N2NHarness h;
    const QJsonObject unknownKind = line("2", "wave");
    QJsonObject noUnread = topicJson("n2n-b", {});
    noUnread.remove("unread");
    const QByteArray original =
        QJsonDocument(QJsonObject{{"topics", QJsonArray{topicJson("n2n-a", {line("1"), unknownKind, line("3")}),
                                                        noUnread, topicJson("n2n-c", {})}},
                                  {"since", 99}})
            .toJson(QJsonDocument::Compact);
    write(h.statePath(), original);
    h.make();
    const QList<N2NTopic> topics = h.n2n->topics();
    ASSERT_EQ(topics.size(), 2);
    EXPECT_EQ(topics[0].id, "n2n-a");
    ASSERT_EQ(topics[0].messages.size(), 2);
    EXPECT_EQ(topics[0].messages[1].id, "3");
    EXPECT_EQ(topics[1].id, "n2n-c");
    EXPECT_EQ(h.n2n->since(), 99);

    // The topic was loaded with two unread, so marking it read is a real change and gives flush()
    // something to write.
    h.n2n->markRead("n2n-a");
    h.n2n->flush();
    const QStringList aside = QDir(h.env.dir.path()).entryList({"n2n-unreadable-*.json"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(h.env.dir.file(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
    // The rewritten file holds just what could be read, so the dropped line and topic now live in
    // the copy set aside.
    const n2n::LoadedState rewritten = n2n::readState(h.env.dir.read("n2n.json"));
    EXPECT_FALSE(rewritten.damaged);
    EXPECT_EQ(rewritten.state.topics.size(), 2);
}

TEST(StateFileTest, UnparsableFileStartsEmptyAndIsKept) {
    N2NHarness h;
    write(h.statePath(), "{\"topics\": [");
    h.make();
    EXPECT_TRUE(h.n2n->topics().isEmpty());
    EXPECT_FALSE(h.n2n->since());
    EXPECT_EQ(h.n2n->link(), n2n::Link::off);
    // Nothing has changed since the load, so the save has to be asked for.
    h.n2n->scheduleSave();
    h.n2n->flush();
    EXPECT_EQ(QDir(h.env.dir.path()).entryList({"n2n-unreadable-*.json"}).size(), 1);
}

TEST(StateFileTest, SavesAreDebouncedToTheLastChange) {
    N2NHarness h;
    int writes = 0;
    QObject::connect(h.n2n.get(), &N2N::saved, [&] { ++writes; });
    const QString id = h.createTopic();
    h.n2n->record(N2NMessage{.id = "1", .date = h.env.clock.now()}, id);
    h.n2n->record(N2NMessage{.id = "2", .date = h.env.clock.now()}, id);
    ASSERT_TRUE(h.settle([&] { return writes > 0; }));
    // Gives a second, unwanted write the chance to show up before the count is checked. Three
    // changes, the topic and two lines, must end in one write.
    QCoreApplication::processEvents();
    EXPECT_EQ(writes, 1);
    const n2n::LoadedState loaded = n2n::readState(h.env.dir.read("n2n.json"));
    ASSERT_EQ(loaded.state.topics.size(), 1);
    EXPECT_EQ(loaded.state.topics[0].messages.size(), 2);
#ifndef Q_OS_WIN
    EXPECT_EQ(QFile::permissions(h.statePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
#endif
}

} // namespace
