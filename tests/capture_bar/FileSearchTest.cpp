/*
 * Drives FileSearch with a fake index and temporary folders. A search is held back for a short
 * delay, sent to the index, and its answer is turned into filtered, ranked hits; when the index is
 * unavailable or finds nothing in a scope, a walk over the disk may take its place. The tests
 * control when the index answers or fails, and run the event loop so that timers and walks can
 * finish. The static functions for exclusion and scoring are checked directly at the end.
 */
#include "capture_bar/FileSearch.h"

#include "support/FakeFileIndex.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Hit = FileSearch::Hit;

FileQuery words(QStringList w, bool namesOnly = false) {
    FileQuery q;
    q.words = std::move(w);
    q.namesOnly = namesOnly;
    return q;
}

// Date and size are the same for all entries unless given, so differences in rank come from the
// names. The paths need not exist, as the file name is cut from the text.
FileIndexEntry entry(const QString& path, const QString& mime = "text/plain", qint64 size = 10) {
    return {path, QFileInfo(path).fileName(), QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC), size, mime};
}

QStringList names(const QList<Hit>& hits) {
    QStringList out;
    for (const Hit& h : hits)
        out.append(h.name);
    return out;
}

// Lets the event loop run for `ms`.
void wait(int ms) {
    // Runs the event loop, so delayed searches can start meanwhile, which a plain sleep would
    // prevent. The limit is a second longer than the wait, so the timer and not the limit ends it.
    QElapsedTimer timer;
    timer.start();
    widgettest::spinUntil([&] { return timer.elapsed() >= ms; }, ms + 1000);
}

class FileSearchTest : public ::testing::Test {
protected:
    FakeFileIndex index;
    ManualClock clock;
    // Holds on to the index and the clock, so it is declared after them and destroyed first.
    FileSearch search{index, clock};

    // Asks, waits for the debounce, answers.
    void run(const FileQuery& q, const QList<FileIndexEntry>& entries, int limit = 40) {
        // Counted beforehand, so that run can be used several times in one test and still waits
        // for its own query.
        const auto before = index.queries.size();
        search.search(q, limit);
        ASSERT_TRUE(widgettest::spinUntil([&] { return index.queries.size() > before; }));
        index.answer(entries);
    }
};

TEST_F(FileSearchTest, DebouncesAndAsksOnceForEqualQueries) {
    search.search(words({"a"}), 40);
    search.search(words({"a"}), 40);
    wait(60);
    search.search(words({"ab"}), 40); // replaces the pending one
    wait(60);
    // 120 ms have passed since the first call but only about 60 since the last change, so a
    // changed query must have restarted the delay.
    EXPECT_TRUE(index.queries.isEmpty()) << "still within the debounce";
    ASSERT_TRUE(widgettest::spinUntil([&] { return !index.queries.isEmpty(); }));
    // Time enough for a second, unwanted query to show up before the count is checked.
    wait(200);
    ASSERT_EQ(index.queries.size(), 1);
    EXPECT_EQ(index.queries.front().bindings.value("name0"), "ab");
    EXPECT_TRUE(search.searching());
}

TEST_F(FileSearchTest, NamesOnlyWaitsLonger) {
    search.search(words({"a"}, true), 4);
    wait(140);
    EXPECT_TRUE(index.queries.isEmpty());
    EXPECT_TRUE(widgettest::spinUntil([&] { return !index.queries.isEmpty(); }));
}

TEST_F(FileSearchTest, ShowsEarlierResultsOnlyInTheSameMode) {
    run(words({"a"}, true), {entry("/h/a1"), entry("/h/a2"), entry("/h/a3")}, 4);
    EXPECT_FALSE(search.searching());
    EXPECT_EQ(search.hits().size(), 3);
    // search returns at once what can be shown until the answer comes. Hits found by name only
    // would mislead in a full search, so a change of mode starts empty.
    EXPECT_TRUE(search.search(words({"a"}), 40).isEmpty()) << "another mode: nothing until it answers";
    EXPECT_TRUE(search.search(words({"ab"}), 40).isEmpty());
    FileQuery named = words({"ab"}, true);
    // The three hits of the first search are reused for the new text, and the new limit of 2 cuts
    // them.
    EXPECT_EQ(names(search.search(named, 2)), (QStringList{"a1", "a2"})) << "the same mode, cut to the limit";
}

TEST_F(FileSearchTest, TurnsEntriesIntoRankedHits) {
    // Nine entries become six hits: the repeated PDF counts once, and the ones below
    // Library/Caches and node_modules are dropped. The rest is ordered by score, from 0 for names
    // that are exactly the terms to 5 for budget.xlsx, which has neither term in its name and so
    // must have matched by content.
    run(words({"annual", "report"}),
        {entry("/h/budget.xlsx"), entry("/h/Q3-Report (Annual).pdf"), entry("/h/2024 annual report.docx"),
         entry("/h/annual-summary.txt"), entry("/h/Annual Report.pdf"), entry("/h/Annual Report.pdf"),
         entry("/h/Library/Caches/annual report"), entry("/h/app/node_modules/annual-report/index.js"),
         entry("/h/Annual Report", "inode/directory", 4096)});
    EXPECT_EQ(names(search.hits()),
              (QStringList{"Annual Report.pdf", "Annual Report", "annual-summary.txt",
                           "2024 annual report.docx", "Q3-Report (Annual).pdf", "budget.xlsx"}));
    const Hit& folder = search.hits()[1];
    EXPECT_TRUE(folder.isFolder);
    EXPECT_EQ(folder.size, std::nullopt) << "a folder has no file size";
    EXPECT_FALSE(search.hits()[0].byContent);
    EXPECT_TRUE(search.hits()[2].byContent) << "\"report\" is not in the name";
    EXPECT_FALSE(search.searching());
}

TEST_F(FileSearchTest, ContentQueriesAreContentHits) {
    FileQuery q;
    q.contentWords = {"invoice"};
    run(q, {entry("/h/invoice.txt")});
    ASSERT_EQ(search.hits().size(), 1);
    // Set even though the name contains the word too, because the query asked for content.
    EXPECT_TRUE(search.hits()[0].byContent);
}

TEST_F(FileSearchTest, IgnoresAnswersToQueriesNoLongerAsked) {
    search.search(words({"old"}), 40);
    ASSERT_TRUE(widgettest::spinUntil([&] { return index.queries.size() == 1; }));
    const quint64 old = index.queries.back().request;
    search.search(words({"new"}), 40);
    ASSERT_TRUE(widgettest::spinUntil([&] { return index.queries.size() == 2; }));
    EXPECT_EQ(index.cancelled, QList<quint64>{old});
    // Plays an answer that was already on its way when the request was cancelled. Cancelling alone
    // is not enough: the request number has to be compared as well.
    Q_EMIT index.answered(old, {entry("/h/old")});
    EXPECT_TRUE(search.hits().isEmpty());
    index.answer({entry("/h/new")});
    EXPECT_EQ(names(search.hits()), QStringList{"new"});
}

TEST_F(FileSearchTest, AFailedQueryEndsEmpty) {
    // Puts a hit in place first, so the empty list below shows that the failure cleared it.
    run(words({"a"}), {entry("/h/a")});
    search.search(words({"b"}), 40);
    ASSERT_TRUE(widgettest::spinUntil([&] { return index.queries.size() == 2; }));
    index.fail();
    EXPECT_TRUE(search.hits().isEmpty());
    EXPECT_FALSE(search.searching());
}

TEST_F(FileSearchTest, PublishesOnlyWhatChanged) {
    int changes = 0;
    QObject::connect(&search, &FileSearch::hitsChanged, [&] { ++changes; });
    run(words({"a"}), {entry("/h/a")});
    // The different case makes this a new query, and run waits until it is sent. The hits are
    // equal, though, so the signal must not fire again.
    run(words({"A"}), {entry("/h/a")});
    EXPECT_EQ(changes, 1);
}

// A folder outside the index's reach: the scoped search walks it.
class FileSearchWalkTest : public FileSearchTest {
protected:
    void SetUp() override {
        for (const char* name : {"report.txt", "notes/report-2.txt", "other.txt"}) {
            // The parent folder has to exist before the file can be written, as for
            // notes/report-2.txt.
            QDir(folder.path()).mkpath(QFileInfo(folder.file(name)).path());
            folder.write(name, "x");
        }
    }
    FileQuery scoped(QStringList w) const {
        FileQuery q = words(std::move(w));
        q.scope = folder.path();
        return q;
    }
    TempDir folder;
};

TEST_F(FileSearchWalkTest, WalksAScopeTheIndexFoundNothingIn) {
    // The empty answer does not end the search here; it is what starts the walk.
    run(scoped({"report"}), {});
    EXPECT_TRUE(search.searching()) << "searching until the walk reports";
    ASSERT_TRUE(widgettest::spinUntil([&] { return !search.searching(); }));
    EXPECT_EQ(names(search.hits()), (QStringList{"report.txt", "report-2.txt"}));
}

TEST_F(FileSearchWalkTest, NeverWalksForContent) {
    FileQuery q = scoped({});
    q.contentWords = {"x"};
    // The same empty answer is final for a content query, although each file in the folder does
    // contain the text.
    run(q, {});
    EXPECT_FALSE(search.searching());
    EXPECT_TRUE(search.hits().isEmpty());
}

TEST_F(FileSearchWalkTest, WithoutAnIndexEverySearchWalks) {
    index.isAvailable = false;
    const QByteArray oldHome = qgetenv("HOME");
    // Without a scope the walk starts at home, so home is pointed at the small test folder, which
    // also makes the expected hits certain.
    qputenv("HOME", folder.path().toUtf8());
    search.search(words({"other"}), 40);
    // Waits for the flag to go on before waiting for it to go off. During the delay it is still
    // off, and the second wait alone would pass too early.
    ASSERT_TRUE(widgettest::spinUntil([&] { return search.searching(); }));
    ASSERT_TRUE(widgettest::spinUntil([&] { return !search.searching(); }));
    EXPECT_EQ(names(search.hits()), QStringList{"other.txt"}) << "below home";
    FileQuery content;
    content.contentWords = {"x"};
    search.search(content, 40);
    // The hit of the previous search is still there until the delay is over, so its removal shows
    // that the content query was handled, without a walk.
    ASSERT_TRUE(widgettest::spinUntil([&] { return search.hits().isEmpty(); }));
    EXPECT_FALSE(search.searching());
    qputenv("HOME", oldHome);
    EXPECT_TRUE(index.queries.isEmpty());
}

TEST_F(FileSearchWalkTest, CancellingDropsTheWalksLateResults) {
    run(scoped({"report"}), {});
    search.cancel();
    EXPECT_FALSE(search.searching());
    // Gives the cancelled walk time to report, so a late result would be seen.
    wait(300);
    EXPECT_TRUE(search.hits().isEmpty());
    // Asking again returns nothing at first, so no hits survived the cancel.
    EXPECT_TRUE(search.search(scoped({"report"}), 40).isEmpty());
}

TEST(FileSearchExcluded, LeavesOutToolAndLibraryFolders) {
    struct Case {
        const char* path;
        std::optional<QString> scope;
        bool excluded;
    };
    // Folders that belong to the scope itself do not count against an entry, but those below it
    // do: with node_modules as the scope its files are kept, yet a .git inside it is still left
    // out. The last part of the path is not judged, so a node_modules folder can itself be a hit.
    // dist counts only together with assets.
    for (const Case& c : {
             Case{"/h/Library/Application Support/x", std::nullopt, true},
             Case{"/h/Library/Mobile Documents/x", std::nullopt, false},
             Case{"/h/Library/CloudStorage/x", std::nullopt, false},
             Case{"/h/Library/Caches/x", QString("/h/Library/Caches"), false},
             Case{"/h/app/node_modules/x/.git/y", QString("/h/app/node_modules"), true},
             Case{"/h/app/node_modules/x/y", QString("/h/app/node_modules"), false},
             Case{"/h/app/node_modules/x/y", std::nullopt, true},
             Case{"/h/.cache/thumb.png", std::nullopt, true},
             Case{"/h/site/dist/assets/a.js", std::nullopt, true},
             Case{"/h/site/dist/a.js", std::nullopt, false},
             Case{"/h/node_modules", std::nullopt, false},
         }) {
        EXPECT_EQ(FileSearch::isExcluded(c.path, c.scope), c.excluded) << c.path;
    }
}

TEST(FileSearchScore, RanksHowWellTheNameMatches) {
    const QStringList terms{"annual", "report"};
    struct Case {
        const char* name;
        int score;
    };
    // Lower is better. A name that equals the terms or the first term, ignoring case and
    // extension, gets 0, and one that merely starts with the term gets 1. Terms further into the
    // name score 2, or 3 when they are there in another order, as in Q3-Report (Annual).pdf. The
    // leading dot keeps .annual from counting as a start.
    for (const Case& c : {Case{"Annual Report.pdf", 0}, Case{"annual", 0}, Case{"annual-summary.txt", 1},
                          Case{"2024 annual report.docx", 2}, Case{"Q3-Report (Annual).pdf", 3},
                          Case{"budget.xlsx", 5}, Case{".annual", 2}}) {
        EXPECT_EQ(FileSearch::score(Hit{"/x", c.name, std::nullopt, std::nullopt, false, false}, terms),
                  c.score)
            << c.name;
    }
}

} // namespace
