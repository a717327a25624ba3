/*
 * Pins the Markdown text of a meeting, first as markdown() returns it and then as MeetingStore
 * exports it to a file. The sample meeting fills every section, and a fixed time is passed as the
 * present one, so results do not depend on when the tests run.
 */
#include "meetings/MeetingStore.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Half an hour before midnight UTC: in a zone an hour or more to the east the local date is
// already the 15th, so a file name built from local time would fail the export test.
const QDateTime start(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC);

Meeting sample() {
    Meeting m;
    m.title = "Q3: plan/budget";
    m.start = start;
    m.end = start.addSecs(5400);
    m.summary = "We agreed.\nMore.";
    m.actionItems = {"Send the deck", "Book a room"};
    m.addedItems = {"Send the deck"};
    // The times are chosen for their formatting: 65.9 s is cut, not rounded, to 01:05, and 3725 s
    // passes the hour and becomes 1:02:05.
    m.lines = {{QUuid::createUuid(), Speaker::you, 65.9, 70, "Hi there", std::nullopt},
               {QUuid::createUuid(), Speaker::them, 3725, 3730, "Hello", std::nullopt}};
    return m;
}

} // namespace

TEST(MeetingMarkdown, SectionsInOrder) {
    const QStringList lines = sample().markdown(start).split(u'\n');
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0], "# Q3: plan/budget");
    EXPECT_EQ(lines[1], "");
    // Only the duration is compared; the date text in front of it is left open.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" \u00B7 1h 30m"))) << lines[2].toStdString();
    const QStringList rest = lines.mid(3);
    // "Send the deck" is among the added items too, yet its box stays unticked. The empty last
    // entry means the text ends with a line break.
    const QStringList expected{"",
                               "## Summary",
                               "",
                               "We agreed.",
                               "More.",
                               "",
                               "## Action items",
                               "",
                               "- [ ] Send the deck",
                               "- [ ] Book a room",
                               "",
                               "## Transcript",
                               "",
                               "**You** (01:05): Hi there",
                               "",
                               "**Them** (1:02:05): Hello",
                               ""};
    EXPECT_EQ(rest, expected);
}

TEST(MeetingMarkdown, OptionalSectionsAndDurations) {
    Meeting m;
    m.title = "T";
    m.start = start;
    m.summary = "";
    struct Case {
        std::optional<double> seconds;
        double nowAfter;
        const char* duration;
    };
    // Zero and under a minute are told apart, and a full hour drops its minutes. The last case has
    // no end, so its length runs to the time passed in: 125 s gives two whole minutes.
    for (const Case& c :
         {Case{0.0, 0, "0m"}, Case{30.0, 0, "<1m"}, Case{3600.0, 0, "1h"}, Case{std::nullopt, 125, "2m"}}) {
        m.end = c.seconds ? std::optional(start.addMSecs(qint64(*c.seconds * 1000))) : std::nullopt;
        const QString text = m.markdown(start.addSecs(qint64(c.nowAfter)));
        EXPECT_TRUE(text.split(u'\n')[2].endsWith(QStringLiteral(" \u00B7 ") + c.duration)) << c.duration;
        EXPECT_TRUE(text.contains("\n## Summary\n\n\n")) << "an empty summary still has its section";
        EXPECT_FALSE(text.contains("Action items"));
        EXPECT_TRUE(text.endsWith("## Transcript\n\n\n"));
    }
}

TEST(MeetingMarkdown, ExportNamesTheFileByTitleAndUtcDateAndReplaces) {
    TempDir data, docs;
    MeetingStore store(data.path(), docs.path());
    const auto path = store.exportMarkdown(sample(), start);
    ASSERT_TRUE(path);
    // The colon and the slash each become a hyphen; the space after the colon stays.
    EXPECT_EQ(QFileInfo(*path).fileName(), "Q3- plan-budget 2025-03-14.md");
    EXPECT_EQ(QFileInfo(*path).dir().dirName(), "tallyo Meetings");
    Meeting other = sample();
    other.summary = "Second";
    // Same title and same date give the same path, so the second export overwrites the first.
    // Comparing the whole content below also shows that nothing of the first is left.
    ASSERT_EQ(store.exportMarkdown(other, start), path);
    QFile f(*path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), other.markdown(start));

    Meeting untitled = sample();
    untitled.title = "";
    // An empty title gets no substitute, so the name starts with the space that precedes the date.
    EXPECT_EQ(QFileInfo(*store.exportMarkdown(untitled, start)).fileName(), " 2025-03-14.md");
    // 300 characters are over the 255 that common file systems allow in a name.
    untitled.title = QString(300, u'x');
    EXPECT_FALSE(store.exportMarkdown(untitled, start)) << "a name the file system refuses gives nothing";
}
