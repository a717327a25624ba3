/*
 * Runs parsed queries against a real Tracker index and compares the results with a plain directory
 * walk over the same tree. The fixture skips unless the environment says the private session is
 * running, takes the tree's path from there and limits each query to it. One helper asks the index
 * and waits for its signals, another walks the disk, and both return paths relative to the tree.
 * The later tests go through FileSearch and the full-text index.
 */
#include "capture_bar/DirectoryWalk.h"
#include "capture_bar/FileIndexQuery.h"
#include "capture_bar/FileQuery.h"
#include "capture_bar/FileSearch.h"
#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/FileIndex.h"
#include "support/WidgetTesting.h"

#include <QDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <set>

// Against Tracker's miner in a private session that indexed the tree of
// tests/support/with-tracker.sh (the plain test run skips these).
namespace {

class TrackerFileIndex : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can rely
    // on the tree and the miner.
    void SetUp() override {
        if (qgetenv("TALLYO_TEST_TRACKER") != "1")
            GTEST_SKIP() << "needs with-tracker.sh";
        tree = QString::fromLocal8Bit(qgetenv("TALLYO_TRACKER_TREE"));
        ASSERT_TRUE(FileIndex::system().available()) << "the miner is on the bus";
    }

    FileQuery query(const QString& text) const {
        FileQuery q = FileQuery::parse(text, QDateTime::currentDateTimeUtc(), Calendar::current());
        // Set after parsing, so it replaces a folder named in the text and keeps results inside
        // the prepared tree.
        q.scope = tree;
        return q;
    }

    // The paths, relative to the tree, that the index gives for the query
    // (without the ones a search leaves out).
    std::set<QString> fromIndex(const FileQuery& q) const {
        const auto statement =
            FileIndexQuery::make(q, QDir::homePath(), QDateTime::currentDateTimeUtc(), Calendar::current());
        FileIndex& index = FileIndex::system();
        std::optional<QList<FileIndexEntry>> entries;
        std::optional<QString> error;
        // Declared after the two optionals and so destroyed before them. That cuts the connections
        // while the variables the lambdas write to still exist.
        QObject context;
        // The request number is needed to pick out the right answer, so the signals are connected
        // only afterwards. This relies on the answer arriving later through the event loop; one
        // emitted during the call would be missed and run into the timeout.
        const quint64 request = index.query(statement.sparql, statement.bindings);
        QObject::connect(&index, &FileIndex::answered, &context,
                         [&](quint64 r, const QList<FileIndexEntry>& e) {
                             if (r == request)
                                 entries = e;
                         });
        QObject::connect(&index, &FileIndex::failed, &context, [&](quint64 r, const QString& message) {
            if (r == request)
                error = message;
        });
        // A timeout records a failure but does not return. Both optionals are then empty, and the
        // value_or below turns that into an empty set.
        EXPECT_TRUE(widgettest::spinUntil([&] { return entries || error; }, 10000));
        if (error) {
            ADD_FAILURE() << error->toStdString() << "\n" << statement.sparql.toStdString();
            return {};
        }
        std::set<QString> paths;
        // The statement itself does not leave out tool folders, so the filter that goes with a
        // search is applied here. Without it the sets could differ from those of the walk.
        for (const FileIndexEntry& e : entries.value_or(QList<FileIndexEntry>{}))
            if (!FileSearch::isExcluded(e.path, q.scope))
                paths.insert(relative(e.path));
        return paths;
    }

    std::set<QString> fromWalk(const FileQuery& q) const {
        // Stays false, so the walk runs to its end.
        std::atomic_bool cancelled = false;
        std::set<QString> paths;
        for (const FileSearch::Hit& hit : DirectoryWalk::walk(tree, q, cancelled))
            paths.insert(relative(hit.path));
        return paths;
    }

    QString relative(const QString& path) const { return QDir(tree).relativeFilePath(path); }

    QString tree;
};

TEST_F(TrackerFileIndex, FindsByNameTypeDateAndSizeAsTheWalkDoes) {
    struct Case {
        const char* text;
        std::set<QString> paths;
    };
    // One expected set serves both sources, so index and walk cannot drift apart unnoticed. A
    // query with only a date also returns folders, while a word matches anywhere in a name, as in
    // old-report.txt.
    for (const Case& c : {
             Case{"report", {"Quarterly Report.pdf", "notes/report draft.txt", "notes/old-report.txt"}},
             Case{"named draft", {"notes/report draft.txt"}},
             Case{"pdfs", {"Quarterly Report.pdf", "notes/manual.pdf"}},
             Case{"images", {"pictures/holiday.png"}},
             Case{".txt report", {"notes/report draft.txt", "notes/old-report.txt"}},
             Case{"past 3 days", {"Quarterly Report.pdf", "notes", "pictures", "pictures/holiday.png"}},
             Case{"pdfs past 3 days", {"Quarterly Report.pdf"}},
             Case{"larger than 10kb", {"notes/big.txt"}},
         }) {
        const FileQuery q = query(c.text);
        EXPECT_EQ(fromIndex(q), c.paths) << c.text;
        EXPECT_EQ(fromWalk(q), c.paths) << c.text;
    }
}

TEST_F(TrackerFileIndex, TheSearchPublishesRankedHitsFromTheIndex) {
    FileSearch search(FileIndex::system(), Clock::system());
    int changes = 0;
    QObject::connect(&search, &FileSearch::searchingChanged, [&] { ++changes; });
    search.search(query("report"), 40);
    // The flag starts out off, so two changes mean that it went on and off again and the search
    // has finished.
    ASSERT_TRUE(widgettest::spinUntil([&] { return changes >= 2; }, 10000));
    // Fatal on a wrong count, because the lines below index the list up to 2.
    ASSERT_EQ(search.hits().size(), 3);
    EXPECT_EQ(search.hits()[0].name, "report draft.txt") << "the name starts with the term";
    EXPECT_EQ(search.hits()[2].name, "old-report.txt") << "a piece starts with the term, used longer ago";
    const FileSearch::Hit& pdf = search.hits()[1];
    EXPECT_EQ(pdf.name, "Quarterly Report.pdf");
    EXPECT_FALSE(pdf.isFolder);
    EXPECT_FALSE(pdf.byContent);
    EXPECT_GT(pdf.size.value_or(0), 0);
    ASSERT_TRUE(pdf.modified);
    // The file is expected to be two days old, 172800 seconds, with two minutes of slack for the
    // time between preparing the tree and this check.
    EXPECT_NEAR(pdf.modified->secsTo(QDateTime::currentDateTimeUtc()), 2 * 86400, 120);
}

TEST_F(TrackerFileIndex, ContentWordsUseTheFullTextIndex) {
    // The extractor reads text after the crawl; give it a moment.
    const FileQuery q = query("containing plain");
    std::set<QString> paths;
    // Each round sends a new query, since an answer given before the text was extracted stays
    // empty. The last result is kept in paths for the comparison, which also reports a timeout as
    // an empty set.
    widgettest::spinUntil([&] { return !(paths = fromIndex(q)).empty(); }, 10000);
    EXPECT_EQ(paths, std::set<QString>{"notes/report draft.txt"});
}

} // namespace
