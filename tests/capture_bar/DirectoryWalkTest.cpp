/*
 * Checks the walk that finds files under a folder: which entries match a FileQuery, what a hit
 * reports, which folders are left out and what ends the walk early. The tests build real files
 * with chosen sizes and times in a Tree and compare the hits, which come back newest first. The
 * local walk helper passes a cancel flag that stays false, so the test of cancelling calls
 * DirectoryWalk::walk itself. Adding something to a folder changes that folder's own time, so a
 * test that relies on a folder's time sets it after filling the folder.
 */
#include "capture_bar/DirectoryWalk.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// A fixed moment in UTC, so that expected times and their order depend neither on the clock nor on
// the time zone of the machine.
const QDateTime base(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A tree of files with chosen sizes and modification times.
class Tree {
public:
    // Creates missing parent folders too, and those carry the time of their creation until
    // folder() is called for them.
    QString add(const QString& relative, int size = 1, int minutesAfterBase = 0) const {
        const QString path = dir_.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        // Closed before the time is set, because data still buffered would be written later and
        // move the time to now.
        file.close();
        setTime(path, minutesAfterBase);
        return path;
    }
    // Also works on a folder that exists already: mkpath leaves it alone and only its time is set.
    QString folder(const QString& relative, int minutesAfterBase = 0) const {
        const QString path = dir_.file(relative);
        QDir().mkpath(path);
        setTime(path, minutesAfterBase);
        return path;
    }
    static void setTime(const QString& path, int minutesAfterBase) {
        // utime counts whole seconds, so the offsets in minutes are kept exactly and can be
        // compared for equality.
        const time_t t = base.addSecs(minutesAfterBase * 60).toSecsSinceEpoch();
        const utimbuf times{t, t};
        ::utime(QFile::encodeName(path).constData(), &times);
    }
    QString path() const { return dir_.path(); }

private:
    TempDir dir_;
};

QStringList names(const QList<FileSearch::Hit>& hits) {
    QStringList out;
    for (const auto& hit : hits)
        out.append(hit.name);
    return out;
}

QList<FileSearch::Hit> walk(const Tree& tree, const FileQuery& q, const DirectoryWalk::Budget& budget = {}) {
    std::atomic_bool cancelled = false;
    return DirectoryWalk::walk(tree.path(), q, cancelled, budget);
}

TEST(DirectoryWalk, AppliesEachCriterionNewestFirst) {
    Tree tree;
    tree.add("Report 2026.PDF", 5000, 30);
    tree.add("notes/report.txt", 10, 20);
    tree.add("notes/Reporting.md", 200, 10);
    tree.add("photo.png", 3000, 40);
    tree.add("Screenshots/desk.png", 30, 50);
    tree.add("Screenshot from today.png", 30, 5);
    tree.folder("reports", -60);
    // add() has already made this folder and Screenshots while writing files into them; these
    // calls only bring their times back to base.
    tree.folder("notes", 0);
    tree.folder("Screenshots", 0);

    struct Case {
        const char* name;
        std::function<void(FileQuery&)> query;
        QStringList hits;
    };
    // Different criteria must all hold, while the values within exts are alternatives. The since
    // limit is inclusive: report.txt at 20 minutes is kept and Reporting.md at 10 is not. A
    // screenshot is known by its folder, as desk.png, or by its own name, as Screenshot from
    // today.png.
    const std::initializer_list<Case> cases{
        {"every entry",
         [](FileQuery&) {},
         {"desk.png", "photo.png", "Report 2026.PDF", "report.txt", "Reporting.md",
          "Screenshot from today.png", "Screenshots", "notes", "reports"}},
        {"words and name words, case aside",
         [](FileQuery& q) {
             q.words = {"REPORT"};
             q.nameWords = {"ing"};
         },
         {"Reporting.md"}},
        {"extensions",
         [](FileQuery& q) {
             q.exts = {"pdf", "MD"};
         },
         {"Report 2026.PDF", "Reporting.md"}},
        {"types",
         [](FileQuery& q) { q.types = {"public.image"}; },
         {"desk.png", "photo.png", "Screenshot from today.png"}},
        {"folders as a type",
         [](FileQuery& q) { q.types = {"public.folder"}; },
         {"Screenshots", "notes", "reports"}},
        {"an unknown type asks for no type",
         [](FileQuery& q) {
             // The type that is not known is dropped and the word alone decides, so even the
             // folder reports is a hit.
             q.types = {"com.example.unknown"};
             q.words = {"report"};
         },
         {"Report 2026.PDF", "report.txt", "Reporting.md", "reports"}},
        {"screenshots",
         [](FileQuery& q) { q.screenshots = true; },
         {"desk.png", "Screenshot from today.png"}},
        {"since",
         [](FileQuery& q) { q.since = base.addSecs(20 * 60); },
         {"desk.png", "photo.png", "Report 2026.PDF", "report.txt"}},
        {"minimum size excludes folders, even at 0",
         [](FileQuery& q) { q.minSize = 0; },
         {"desk.png", "photo.png", "Report 2026.PDF", "report.txt", "Reporting.md",
          "Screenshot from today.png"}},
        {"sizes are exclusive",
         [](FileQuery& q) {
             // Both limits are left out of the range: the two files of 30 bytes and the one of
             // 5000 fall away, which leaves 3000 and 200.
             q.minSize = 30;
             q.maxSize = 5000;
         },
         {"photo.png", "Reporting.md"}},
        {"maximum size never matches folders",
         [](FileQuery& q) {
             // The folder reports matches the word but has no size to compare, so any size limit
             // rules it out.
             q.maxSize = 1'000'000;
             q.words = {"report"};
         },
         {"Report 2026.PDF", "report.txt", "Reporting.md"}},
    };
    for (const Case& c : cases) {
        FileQuery q;
        c.query(q);
        EXPECT_EQ(names(walk(tree, q)), c.hits) << c.name;
    }
}

TEST(DirectoryWalk, ReportsWhatItKnowsOfEachHit) {
    Tree tree;
    const QString file = tree.add("a/report.txt", 42, 15);
    // Called after add(), since creating report.txt changed the time of the folder a.
    const QString folder = tree.folder("a", 0);
    const auto hits = walk(tree, FileQuery{});
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0], (FileSearch::Hit{file, "report.txt", base.addSecs(15 * 60), 42, false, false}));
    // A folder reports no size rather than 0.
    EXPECT_EQ(hits[1], (FileSearch::Hit{folder, "a", base, std::nullopt, true, false}));
}

TEST(DirectoryWalk, NeverEntersHiddenToolOrLinkedFolders) {
    Tree tree;
    tree.add("node_modules/report.js");
    // Lies below a skipped folder that is not at the top, so the names to skip must be checked at
    // every depth.
    tree.folder("deep/node_modules/report");
    tree.add("deep/Library/report.txt");
    tree.add(".git/report");
    tree.add(".report-hidden");
    tree.add("__pycache__/report.pyc");
    const QString kept = tree.add("deep/report.txt");
    TempDir outside;
    outside.write("report-outside.txt", "x");
    // The target holds a file that matches the query, so following the link would show up as an
    // extra hit.
    ASSERT_TRUE(QFile::link(outside.path(), tree.path() + "/linked"));
    FileQuery q;
    q.words = {"report"};
    EXPECT_EQ(names(walk(tree, q)), QStringList{"report.txt"});
    // A folder named like a skipped one is still a hit only when it is not skipped.
    q.words = {"node_modules"};
    EXPECT_TRUE(walk(tree, q).isEmpty());
}

TEST(DirectoryWalk, KeepsToItsBudget) {
    Tree tree;
    for (int i = 0; i < 300; ++i)
        tree.add(QString("f%1.txt").arg(i, 3, 10, QChar('0')), 1, i);
    const auto hits = walk(tree, FileQuery{});
    ASSERT_EQ(hits.size(), 200) << "at most 200 hits";
    // The first 200 found (by name), then newest first.
    EXPECT_EQ(hits.front().name, "f199.txt");
    // The limit applies before the sorting: f200 to f299 are newer but are never collected, so the
    // hits run from f199 down to f000.
    EXPECT_EQ(hits.back().name, "f000.txt");

    DirectoryWalk::Budget few;
    // This limit counts entries looked at. Every file here matches, so it equals the number of
    // hits.
    few.items = 10;
    EXPECT_EQ(walk(tree, FileQuery{}, few).size(), 10);
}

TEST(DirectoryWalk, StopsWhenCancelledOrLateAtTheNextCheck) {
    Tree tree;
    for (int i = 0; i < 1100; ++i)
        tree.add(QString("f%1.txt").arg(i, 4, 10, QChar('0')));
    DirectoryWalk::Budget many;
    // Raised above the 1100 files so that the limit of 200 hits does not end the walk first.
    many.hits = 5000;
    std::atomic_bool cancelled = true;
    // The flag is set from the start, yet it is first read at entry 512, before that entry is
    // added, which leaves 511 hits.
    EXPECT_EQ(DirectoryWalk::walk(tree.path(), FileQuery{}, cancelled, many).size(), 511)
        << "checked every 512 entries";
    DirectoryWalk::Budget late = many;
    // A negative time has run out before the walk begins, so it stops at the same check as
    // cancelling does.
    late.time = std::chrono::milliseconds(-1);
    EXPECT_EQ(walk(tree, FileQuery{}, late).size(), 511);
    // The same raised limit, neither cancelled nor late, finds every file, so the 511 above comes
    // from the check.
    EXPECT_EQ(walk(tree, FileQuery{}, many).size(), 1100);
}

TEST(DirectoryWalk, AMissingOrUnreadableFolderGivesNoHits) {
    std::atomic_bool cancelled = false;
    EXPECT_TRUE(DirectoryWalk::walk("/no/such/folder", FileQuery{}, cancelled).isEmpty());
}

} // namespace
