/*
 * Checks how the disk scanner scans, keeps ticks, asks for confirmation, moves paths to the Trash
 * and empties it. A DiskFixture supplies the home folder, trash, sounds and messages that a test
 * prepares first and inspects afterwards. Reports come either from a real scan of files laid out
 * in that home, or ready-made through useReport and setReportForTest, where sizes need not match
 * the disk. Scans, searches, moves and emptying finish later, so a test must run the event loop
 * with a wait before it reads their results, while flags such as scanning() and emptying() are
 * checked straight after the call.
 */
#include "disk/DiskScanner.h"
#include "disk/Cleared.h"

#include "DiskFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace diskTesting;

namespace {
// Files are laid out in binary units, but the texts under test print decimal ones, so 3 * mib
// reads as 3.1 MB.
constexpr qint64 mib = 1048576;
}

TEST(DiskScanner, AScanPublishesItsReportAndSaysWhatIsSafe) {
    DiskFixture f;
    allocateFile(f.path(".cache/thumbs/a.png"), 3 * mib);
    allocateFile(f.path("Documents/big.pdf"), 2 * mib);
    ASSERT_TRUE(f.scanAndWait());
    ASSERT_TRUE(f.disk->report());
    EXPECT_EQ(f.disk->report()->volumeTotal, 1000 * mib);
    EXPECT_EQ(f.disk->report()->volumeFree, 400 * mib);
    EXPECT_EQ(f.disk->report()->date, f.clock.now());
    // 3 * 1048576 is 3145728 bytes, printed as 3.1 MB. The PDF is left out of the figure; with its
    // 2 MiB the text would say 5.2 MB.
    EXPECT_EQ(f.messages, (QStringList{"Disk scanned \u00b7 3.1 MB safe to clear"}));
    EXPECT_EQ(f.disk->report()->group(CleanGroupID::caches)->items.size(), 1);
}

TEST(DiskScanner, ANewScanDropsTheDuplicateSearchButKeepsTheOldReportMeanwhile) {
    DiskFixture f;
    const QByteArray bytes(2 * mib, 'q');
    for (const char* name : {"a/one.bin", "b/two.bin"})
        writeFile(f.path(name), 2 * mib, 'q');
    ASSERT_TRUE(f.scanAndWait());
    // This path is in no report, so the tick shows what happens to the selection itself: it
    // outlives the start of the next scan and goes when that scan ends.
    f.disk->togglePath(f.path("whatever"));
    f.disk->findDuplicates();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()); }));
    ASSERT_EQ(f.disk->dupGroups().size(), 1);
    // The search stages copies by itself: of two equal files one is kept and the other staged.
    EXPECT_EQ(f.disk->staged().size(), 1);

    f.disk->scan();
    // No event has been processed since scan() was called, so these checks see what it changes
    // before it returns. The search results go at once, while the old report stays readable.
    EXPECT_TRUE(f.disk->scanning());
    EXPECT_TRUE(f.disk->dupGroups().isEmpty());
    EXPECT_TRUE(f.disk->staged().isEmpty());
    EXPECT_TRUE(std::holds_alternative<DiskScanner::Idle>(f.disk->dupPhase()));
    EXPECT_TRUE(f.disk->report().has_value());
    EXPECT_EQ(f.disk->selected().size(), 1);
    f.disk->scan(); // ignored while one runs
    ASSERT_TRUE(waitFor([&] { return !f.disk->scanning(); }));
    EXPECT_TRUE(f.disk->selected().isEmpty());
    // One message for each of the two scans that ran; the ignored call adds none.
    EXPECT_EQ(f.messages.size(), 2);
}

TEST(DiskScanner, ASearchStartedBeforeANewScanIsNeverPublished) {
    DiskFixture f;
    // Sixty equal files of 2 MiB give the search enough to read that the scan is asked for while
    // it is still busy.
    for (int i = 0; i < 60; ++i)
        writeFile(f.path(QString("d/f%1.bin").arg(i)), 2 * mib, 'z');
    ASSERT_TRUE(f.scanAndWait());
    f.disk->findDuplicates();
    f.disk->scan();
    ASSERT_TRUE(waitFor([&] { return !f.disk->scanning(); }));
    // The condition never holds, so this just runs the event loop for 300 ms, giving a late search
    // result the chance to arrive. The false it returns is expected and not checked.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(std::holds_alternative<DiskScanner::Idle>(f.disk->dupPhase()));
    EXPECT_TRUE(f.disk->dupGroups().isEmpty());
}

// selectionState has three answers: false when nothing in the group is ticked, nullopt when part
// of it is, and true when the whole group is.
TEST(DiskScanner, GroupTicksGoFromNoneToSomeToAll) {
    DiskFixture f;
    f.useReport({{CleanGroupID::caches, {"/c/a", 10, 1}},
                 {CleanGroupID::caches, {"/c/b", 20, 1}},
                 {CleanGroupID::untouched, {"/c/a", 10, 1}}});
    const CleanGroup caches = *f.disk->report()->group(CleanGroupID::caches);
    EXPECT_EQ(f.disk->selectionState(caches), std::optional<bool>(false));
    f.disk->togglePath("/c/a");
    EXPECT_EQ(f.disk->selectionState(caches), std::nullopt);
    // A path ticked in two groups counts once.
    EXPECT_EQ(f.disk->selectedBytes(), 10);
    // Toggling a partly ticked group ticks the rest, so the sum grows from 10 to 10 + 20 = 30.
    // Toggling it again, now fully ticked, clears it.
    f.disk->toggleGroup(caches);
    EXPECT_EQ(f.disk->selectionState(caches), std::optional<bool>(true));
    EXPECT_EQ(f.disk->selectedBytes(), 30);
    f.disk->toggleGroup(caches);
    EXPECT_TRUE(f.disk->selected().isEmpty());
    // An empty group has nothing unticked either, yet it must read as none and not as all.
    EXPECT_EQ(f.disk->selectionState(CleanGroup{CleanGroupID::xcode, {}}), std::optional<bool>(false));
}

// Up to three different names are written out. Beyond that the text gives the total, three names
// and how many remain, so five names end in "2 more". Repeated names are dropped first, which is
// why a, b, a gives two.
TEST(DiskScanner, NamesSummaryOfTheConfirmations) {
    const std::pair<QStringList, QString> cases[] = {
        {{"a"}, "a."},
        {{"a", "b", "c"}, "a, b, c."},
        {{"a", "b", "a"}, "a, b."},
        {{"a", "b", "c", "d"}, "4 items: a, b, c and 1 more."},
        {{"a", "b", "c", "d", "e"}, "5 items: a, b, c and 2 more."},
    };
    for (const auto& [names, text] : cases)
        EXPECT_EQ(DiskScanner::listText(names), text);
}

TEST(DiskScanner, ConfirmationTexts) {
    DiskFixture f;
    f.disk->confirmTrashSelected();
    EXPECT_FALSE(f.disk->confirm()) << "nothing before a scan";
    // Both folders are called "cache": the title adds their sizes, 2 MB + 1 MB, while the detail
    // names them once.
    f.useReport({{CleanGroupID::caches, {f.path("x/cache"), 2'000'000, 4}},
                 {CleanGroupID::untouched, {f.path("y/cache"), 1'000'000, 1}}});
    f.disk->confirmTrashSelected();
    EXPECT_FALSE(f.disk->confirm()) << "nothing ticked";

    f.disk->togglePath(f.path("x/cache"));
    f.disk->togglePath(f.path("y/cache"));
    f.disk->confirmTrashSelected();
    ASSERT_TRUE(f.disk->confirm());
    EXPECT_EQ(f.disk->confirm()->title, "Move 3 MB to the Trash?");
    EXPECT_EQ(f.disk->confirm()->detail,
              "cache.\nYou can put anything back from the Trash until it\u2019s emptied.");
    EXPECT_EQ(f.disk->confirm()->button, "Move to Trash");
    EXPECT_FALSE(f.disk->confirm()->destructive);

    // A new request replaces the one still pending. For a single item the name moves into the
    // title, and the detail gives its size and its folder with the home shortened to ~.
    f.disk->confirmTrash({f.path("Videos/film.mkv"), 5'000'000, 1});
    EXPECT_EQ(f.disk->confirm()->title, "Move film.mkv to the Trash?");
    EXPECT_EQ(f.disk->confirm()->detail,
              "5 MB in ~/Videos. You can put it back from the Trash until it\u2019s emptied.");

    // The size of the Trash has not been refreshed yet, so the title gives no figure.
    f.disk->confirmEmptyTrash();
    EXPECT_EQ(f.disk->confirm()->title, "Empty the Trash?");
    EXPECT_TRUE(f.disk->confirm()->destructive);
    EXPECT_EQ(f.disk->confirm()->button, "Empty Trash");
    f.trash.trashBytes = 7'000'000;
    f.disk->refreshTrashSize();
    ASSERT_TRUE(waitFor([&] { return f.disk->trashSize() == 7'000'000; }));
    // The text is made when the confirmation is asked for, so it must be asked for again once the
    // size is known.
    f.disk->confirmEmptyTrash();
    EXPECT_EQ(f.disk->confirm()->title, "Empty the Trash (7 MB)?");
}

TEST(DiskScanner, DuplicateConfirmationCountsCopies) {
    DiskFixture f;
    f.useReport({});
    f.disk->confirmTrashDuplicates();
    EXPECT_FALSE(f.disk->confirm());
    // The staged paths belong to no duplicate set here; the count in the title comes from the
    // staged paths alone.
    f.disk->toggleStaged("/d/b");
    f.disk->confirmTrashDuplicates();
    EXPECT_EQ(f.disk->confirm()->title, "Move 1 copy to the Trash?");
    f.disk->toggleStaged("/d/c");
    f.disk->confirmTrashDuplicates();
    EXPECT_EQ(f.disk->confirm()->title, "Move 2 copies to the Trash?");
    EXPECT_TRUE(f.disk->confirm()->detail.endsWith(
        ". The first copy in each set stays where it is, and you can put anything back from the Trash until "
        "it\u2019s emptied."));
}

// A request made up entirely of refused paths ends before anything starts: no call to the trash,
// no callback, no message and no sound.
TEST(DiskScanner, NothingOutsideTheHomeFolderOrItsBaseFoldersMoves) {
    DiskFixture f;
    f.useReport({});
    bool called = false;
    // The home folder, its base folders and the Trash itself are refused as well as paths
    // elsewhere. The last one begins with the home path as text, but its two ".." steps lead from
    // a/ to beside the home, so comparing prefixes without resolving them would let it through.
    for (const QStringList& paths :
         {QStringList{f.home.path()}, QStringList{f.path(".local/share")}, QStringList{f.path(".cache")},
          QStringList{"/opt/app", "/etc/passwd"}, QStringList{f.path(".local/share/Trash")},
          QStringList{f.path("a/../../x")}}) {
        f.disk->moveToTrash(paths, 10, [&](const QSet<QString>&) { called = true; });
        EXPECT_FALSE(f.disk->trashing());
    }
    EXPECT_FALSE(called);
    EXPECT_TRUE(f.trash.asked.isEmpty());
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_TRUE(f.sounds.played.isEmpty());
}

TEST(DiskScanner, APathReachedThroughALinkIsNeverMoved) {
    DiskFixture f;
    TempDir outside;
    const QString target = writeFile(outside.file("keep/me.txt"), 10);
    // The link lies in the home folder but leads to a folder outside it, so link/me.txt looks like
    // a home path while the file it reaches is not in the home.
    QFile::link(outside.file("keep"), f.path("link"));
    writeFile(f.path("mine.txt"), 10);
    f.useReport({{CleanGroupID::caches, {f.path("link/me.txt"), 10, 1}},
                 {CleanGroupID::caches, {f.path("mine.txt"), 10, 1}}});
    f.disk->moveToTrash({f.path("link/me.txt"), f.path("mine.txt")}, 20, {});
    ASSERT_TRUE(f.waitForMove());
    EXPECT_EQ(f.trash.asked, (QStringList{f.path("mine.txt")}));
    EXPECT_TRUE(QFile::exists(target));
    // When at least one path may move, the refused ones are counted as failures in the message
    // instead of being dropped silently.
    EXPECT_EQ(f.messages.last(), "Moved 1 to the Trash \u00b7 1 couldn\u2019t be moved");
    EXPECT_FALSE(f.disk->mayTrash(f.path("link/me.txt")));
    EXPECT_TRUE(f.disk->mayTrash(f.path("mine.txt")));
}

TEST(DiskScanner, AMovePrunesTheReportRecordsTheClearingAndReports) {
    DiskFixture f;
    writeFile(f.path("proj/node_modules/a.js"), 10);
    writeFile(f.path("dups/one"), 10);
    writeFile(f.path("dups/two"), 10);
    DiskReport r;
    // The groups are indexed by int(id) below, so there must be one for each id, in the order of
    // the enum.
    for (const CleanGroupID id : CleanGroups::all())
        r.groups.append({id, {}});
    r.groups[int(CleanGroupID::nodeModules)].items = {{f.path("proj/node_modules"), 4000, 9}};
    // The film lies inside the folder about to be moved, so it must leave each list it is in
    // although it was never ticked itself.
    r.groups[int(CleanGroupID::largeMedia)].items = {{f.path("proj/node_modules/x.mkv"), 1000, 1},
                                                     {f.path("keep.mkv"), 5, 1}};
    r.biggestFiles = {{f.path("proj/node_modules/x.mkv"), 1000, 1}, {f.path("keep.mkv"), 5, 1}};
    r.largestFolders = {{f.path("proj"), 9000, 1}, {f.path("proj/node_modules"), 4000, 1}};
    f.disk->setReportForTest(r);
    f.disk->togglePath(f.path("proj/node_modules"));
    f.disk->confirmTrashSelected();
    f.confirmNow();
    ASSERT_TRUE(f.waitForMove());
    const DiskReport& now = *f.disk->report();
    EXPECT_TRUE(now.group(CleanGroupID::nodeModules)->items.isEmpty());
    EXPECT_EQ(paths(now.group(CleanGroupID::largeMedia)->items), (QStringList{f.path("keep.mkv")}));
    EXPECT_EQ(paths(now.biggestFiles), (QStringList{f.path("keep.mkv")}));
    // Pruning takes the moved path and what lies below it, not the folders above, so proj stays.
    EXPECT_EQ(paths(now.largestFolders), (QStringList{f.path("proj")}));
    // 5000 is the folder's 4000 plus the 1000 of the film listed under it. The cleared record
    // below takes just the 4000 of the one item that was moved.
    EXPECT_EQ(f.disk->lastRemoved(), 5000);
    EXPECT_TRUE(f.disk->selected().isEmpty());
    EXPECT_EQ(f.cleared.bytes(), 4000);
    EXPECT_EQ(f.cleared.items(), 1);
    EXPECT_EQ(f.sounds.played, (QStringList{"Pop"}));
    EXPECT_EQ(f.messages.last(), "Moved 4 KB to the Trash \u00b7 empty it to free the space");
}

TEST(DiskScanner, FailedMovesCountOnlyWhatLeftAndVanishedFilesCountAsMoved) {
    DiskFixture f;
    writeFile(f.path("a"), 10);
    writeFile(f.path("b"), 10);
    // The file "gone" is never created. The trash refuses it too, but as it is no longer on disk
    // it counts as moved.
    f.useReport({{CleanGroupID::caches, {f.path("a"), 100, 1}},
                 {CleanGroupID::caches, {f.path("b"), 200, 1}},
                 {CleanGroupID::caches, {f.path("gone"), 300, 1}}});
    f.trash.refuse = {f.path("b"), f.path("gone")};
    // Starting the record at 1 byte shows that a move adds to it: 1 + 100 for "a" + 300 for "gone"
    // = 401.
    f.cleared.record(1, 0, 0);
    f.disk->moveToTrash({f.path("a"), f.path("b"), f.path("gone")}, 600, {});
    ASSERT_TRUE(f.waitForMove());
    EXPECT_EQ(f.messages.last(), "Moved 2 to the Trash \u00b7 1 couldn\u2019t be moved");
    EXPECT_EQ(paths(f.disk->report()->group(CleanGroupID::caches)->items), (QStringList{f.path("b")}));
    EXPECT_EQ(f.cleared.bytes(), 1 + 400);

    // Every path failing records nothing.
    f.trash.refuse = {f.path("b")};
    f.disk->moveToTrash({f.path("b")}, 200, {});
    ASSERT_TRUE(f.waitForMove());
    EXPECT_EQ(f.messages.last(), "Moved 0 to the Trash \u00b7 1 couldn\u2019t be moved");
    EXPECT_EQ(f.cleared.bytes(), 401);
    // Two moves have ended, the second with nothing moved, and the count of sounds is two.
    EXPECT_EQ(f.sounds.played.size(), 2);
}

TEST(DiskScanner, MovingAFolderDropsTheCopiesInsideAndSetsLeftAlone) {
    DiskFixture f;
    writeFile(f.path("k"), 2 * mib, 'a');
    writeFile(f.path("other/c0"), 2 * mib, 'a');
    writeFile(f.path("trashme/c1"), 2 * mib, 'a');
    writeFile(f.path("x"), 3 * mib, 'b');
    writeFile(f.path("trashme/y"), 3 * mib, 'b');
    ASSERT_TRUE(f.scanAndWait());
    f.disk->findDuplicates();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()); }));
    ASSERT_EQ(f.disk->dupGroups().size(), 2);
    // In each set one copy is kept and the others are staged: one of 3 MiB from the pair, two of 2
    // MiB from the set of three.
    EXPECT_EQ(f.disk->stagedBytes(), 3 * mib + 4 * mib);

    f.disk->confirmTrash({f.path("trashme"), 5 * mib, 1});
    f.confirmNow();
    ASSERT_TRUE(f.waitForMove());
    // The pair has lost trashme/y and a single file is no duplicate, so that set goes. The other
    // loses trashme/c1 and still holds two files.
    ASSERT_EQ(f.disk->dupGroups().size(), 1);
    EXPECT_EQ(f.disk->dupGroups()[0].files.size(), 2);
    EXPECT_EQ(f.disk->lastRemoved(), 5 * mib);
    EXPECT_TRUE(std::holds_alternative<DiskScanner::Done>(f.disk->dupPhase()));
    for (const DupCandidate& c : f.disk->report()->candidates)
        EXPECT_FALSE(c.path.startsWith(f.path("trashme/")));
}

TEST(DiskScanner, EmptyingReportsOnlyWhatWasReallyDeleted) {
    struct Case {
        // The three values are whether the Trash could be read, how many items could not be
        // deleted, and how many bytes were freed.
        Trash::Emptied outcome;
        QString message;
        bool sound;
    };
    const Case cases[] = {
        {{true, 0, 3'000'000}, "Trash emptied \u00b7 3 MB freed", true},
        {{true, 0, 0}, "Trash emptied", true},
        {{true, 2, 1'000'000},
         "Couldn\u2019t empty the Trash \u00b7 2 items couldn\u2019t be deleted \u00b7 1 MB freed",
         false},
        {{true, 1, 0}, "Couldn\u2019t empty the Trash \u00b7 1 item couldn\u2019t be deleted", false},
        {{false, 0, 0}, "Couldn\u2019t empty the Trash \u00b7 it can\u2019t be read", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Each case gets its own fixture, so messages, sounds and the count of emptyings start
        // from nothing.
        DiskFixture f;
        f.trash.trashBytes = 9'000'000; // what it held before says nothing of what went
        f.trash.emptyResult = c.outcome;
        f.disk->refreshTrashSize();
        f.disk->confirmEmptyTrash();
        f.confirmNow();
        EXPECT_TRUE(f.disk->emptying());
        f.disk->emptyTrash(); // ignored while one runs
        ASSERT_TRUE(waitFor([&] { return !f.disk->emptying(); }));
        EXPECT_EQ(f.trash.emptied, 1);
        EXPECT_EQ(f.messages, (QStringList{c.message}));
        EXPECT_EQ(f.sounds.played.size(), c.sound ? 1 : 0);
        // Emptying adds nothing to the cleared record; that is written when items move to the
        // Trash.
        EXPECT_EQ(f.cleared.bytes(), 0);
    }
}
