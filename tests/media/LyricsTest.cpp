/*
 * Checks how lyrics are read, followed in time and chosen. Timed text becomes sorted, numbered
 * lines; a playing position is turned into the index of the current line; and JSON records yield
 * synced lines, plain text or nothing. The search then picks among such records by how well their
 * duration fits and whether they are synced.
 */
#include "media/Lyrics.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

// A colon before the hundredths works like a dot: [01:02:50] is 60 + 2 + 0.50 = 62.5. A tag
// without text still gives a line, and a line with two tags gives two. Numbers are given after
// sorting, and lines with equal times keep their order in the text, so B comes before Chorus at
// 50. Tags that hold no time and untagged lines are dropped.
TEST(LyricsParse, TimeTagsGiveSortedNumberedLines) {
    struct Case {
        const char* text;
        QList<Lyrics::Line> lines;
    } cases[] = {
        {"[00:12.34]Hello", {{0, 12.34, "Hello"}}},
        {"[01:02:50] x", {{0, 62.5, "x"}}},
        {"[2:05]", {{0, 125, ""}}},
        {"[00:50.00]B\n[00:10.00][00:50.00]Chorus",
         {{0, 10, "Chorus"}, {1, 50, "B"}, {2, 50, "Chorus"}}},
        {"[ar:Band]\n[ti:Song]\nno tag here\n\n\r\n[00:01.00]\tOne\t ", {{0, 1, "One"}}},
        {"[00:03.00]a\r[00:02.00]b\u2028[00:01.00]c", {{0, 1, "c"}, {1, 2, "b"}, {2, 3, "a"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lyrics::parseLRC(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(LyricsIndex, ALineIsCurrentAQuarterSecondEarly) {
    Lyrics lyrics;
    lyrics.lines = {{0, 10, "a"}, {1, 20, "b"}};
    struct Case {
        double t;
        // A quarter second is added before comparing: 9.8 becomes 10.05 and reaches the line at
        // 10, while 9.7 becomes 9.95 and does not. Before the first line there is no index; after
        // the last one, that line stays current.
        std::optional<int> index;
    } cases[] = {{9.8, 0}, {9.7, std::nullopt}, {19.76, 1}, {19.74, 0}, {1000, 1}, {-5, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(lyrics.index(c.t), c.index) << c.t;
    EXPECT_FALSE(Lyrics{}.index(3).has_value());
    // Of lines with one time, the later one.
    Lyrics same;
    same.lines = Lyrics::parseLRC(QStringLiteral("[00:05.00]x\n[00:05.00]y"));
    EXPECT_EQ(same.index(5), 1);
}

TEST(LyricsRecord, SyncedOrPlainLyricsOrNone) {
    const auto record = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    const auto both = Lyrics::fromJson(record(R"({"syncedLyrics":"[00:01.00]a","plainLyrics":"  a \n"})"));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->lines.size(), 1);
    EXPECT_EQ(both->plain, QStringLiteral("a"));
    EXPECT_TRUE(both->found);
    const auto plainOnly = Lyrics::fromJson(record(R"({"plainLyrics":"words"})"));
    ASSERT_TRUE(plainOnly);
    EXPECT_TRUE(plainOnly->lines.isEmpty());
    // Text made up of blanks counts as none, and so do values of the wrong type, so the whole
    // record is refused.
    EXPECT_FALSE(Lyrics::fromJson(record(R"({"syncedLyrics":"","plainLyrics":"  \n "})")));
    EXPECT_FALSE(Lyrics::fromJson(record(R"({"syncedLyrics":3,"plainLyrics":null})")));
}

TEST(LyricsSearch, RecordsAreChosenByDurationAndSyncedText) {
    const QJsonArray reply = QJsonDocument::fromJson(R"([
        {"duration": 204, "syncedLyrics": "[00:01.00]far"},
        {"duration": 203.9, "plainLyrics": "close plain"},
        {"syncedLyrics": "[00:01.00]no duration"}
    ])")
                                 .array();
    // At 200 seconds the record of 204 is dropped, while 203.9 and the one without a duration
    // stay. Of these the synced one wins, although the plain one comes earlier.
    const auto chosen = Lyrics::chooseFromSearch(reply, 200);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->lines.size(), 1);
    EXPECT_EQ(chosen->lines[0].text, QStringLiteral("no duration"));
    // Unknown duration keeps every record: the first synced one wins.
    EXPECT_EQ(Lyrics::chooseFromSearch(reply, 0)->lines[0].text, QStringLiteral("far"));
    // Every record dropped: the first of the reply.
    const QJsonArray far = QJsonDocument::fromJson(R"([{"duration": 300, "plainLyrics": "first"},
        {"duration": 100, "syncedLyrics": "[00:01.00]x"}])")
                               .array();
    // With nothing close enough the order of the reply decides, even though the second record is
    // synced.
    EXPECT_EQ(Lyrics::chooseFromSearch(far, 200)->plain, QStringLiteral("first"));
    EXPECT_FALSE(Lyrics::chooseFromSearch(QJsonArray(), 200));
    // A reply that is an object instead of a list gives no result.
    EXPECT_FALSE(Lyrics::chooseFromSearch(QJsonDocument::fromJson(R"({"a":1})").object(), 200));
}
