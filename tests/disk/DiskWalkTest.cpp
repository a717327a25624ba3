/*
 * Lays out real files in a temporary home, runs the engine's scan over it and checks which lists,
 * groups and totals each file reaches. Ages are set against a fixed time that is also handed to
 * the rules, so they do not depend on the day the tests run. Expected sizes are allocated blocks,
 * not file lengths. Some tests mount small file systems and skip themselves where that is not
 * permitted.
 */
#include "disk/DiskEngine.h"

#include "DiskTesting.h"
#include "support/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/mount.h>

using namespace diskTesting;

namespace {

constexpr qint64 mib = 1048576;
constexpr qint64 now = 1'800'000'000;
// 400 days before the fixed time.
constexpr qint64 longAgo = now - 400LL * 86400;

// Scans a single root with no progress callback. The default flag is never raised, so the scan
// runs to its end unless a test passes its own.
DiskReport scanHome(const TempDir& home, int workers = 2, const CancelFlag& cancel = CancelFlag()) {
    const DiskEngine::Rules rules(DiskEngine::Places::forHome(home.path(), {}), true, now);
    return DiskEngine::runScan(rules, {home.path()}, cancel, {}, workers);
}

QStringList groupPaths(const DiskReport& r, CleanGroupID id) {
    return paths(r.group(id)->items);
}

bool hasCandidate(const DiskReport& r, const QString& path) {
    for (const DupCandidate& c : r.candidates)
        if (c.path == path)
            return true;
    return false;
}

} // namespace

TEST(DiskWalk, FilesLandInTheirGroupsByTypeSizeAndAge) {
    TempDir home;
    const QString image = writeFile(home.file("Stuff/small.iso"), 200 * 1024);
    const QString oldIso = allocateFile(home.file("Downloads/old.iso"), 2 * mib);
    setTimes(oldIso, longAgo);
    const QString oldDownload = allocateFile(home.file("Downloads/setup.tar"), 2 * mib);
    setTimes(oldDownload, now - 100LL * 86400);
    const QString recentDownload = allocateFile(home.file("Downloads/new.tar"), 2 * mib);
    setTimes(recentDownload, now - 10LL * 86400);
    const QString film = allocateFile(home.file("Videos/film.mkv"), 150 * mib);
    setTimes(film, longAgo);
    const QString song = allocateFile(home.file("Music/long.aac"), 150 * mib);
    setTimes(song, now - 86400);
    const QString libraryBig = allocateFile(home.file(".config/app/big.bin"), mib);
    // One 4096-byte block less than big.bin. The two files mark the limit for the biggest list in
    // this folder: exactly 1 MiB is listed, anything just below is not.
    const QString librarySmall = allocateFile(home.file(".config/app/small.bin"), mib - 4096);

    const DiskReport r = scanHome(home);
    // Larger items come first, so the 2 MiB image precedes the 200 KiB one. The old image lies in
    // Downloads too, yet it is missing from the old downloads below.
    EXPECT_EQ(groupPaths(r, CleanGroupID::diskImages), (QStringList{oldIso, image}));
    EXPECT_EQ(groupPaths(r, CleanGroupID::oldDownloads), (QStringList{oldDownload}));
    // The song is as large as the film but was used a day ago, so it stays out of this group and
    // still counts in the media total.
    EXPECT_EQ(groupPaths(r, CleanGroupID::largeMedia), (QStringList{film}));
    // 400 days without use is enough for this group, while the 100 days of setup.tar are not.
    EXPECT_EQ(groupPaths(r, CleanGroupID::untouched), (QStringList{film, oldIso}));
    EXPECT_TRUE(hasCandidate(r, image));
    EXPECT_FALSE(hasCandidate(r, libraryBig));
    const QStringList biggest = paths(r.biggestFiles);
    EXPECT_TRUE(biggest.contains(libraryBig));
    EXPECT_FALSE(biggest.contains(librarySmall));
    EXPECT_TRUE(biggest.contains(song));
    EXPECT_EQ(r.byKind.value(DiskKind::media), allocated(film) + allocated(song));
}

// The applications root is measured but none of it is listed: the clean-up
// moves only what lies in the home folder.
TEST(DiskWalk, BiggestFilesComeOnlyFromTheHomeFolder) {
    TempDir home;
    TempDir programs;
    const QString mine = allocateFile(home.file("Videos/talk.webm"), 3 * mib);
    const QString installed = allocateFile(programs.file("editor/lib/big.so"), 8 * mib);
    const QString bundle = allocateFile(programs.file("Viewer.app/payload.bin"), 5 * mib);
    // allocateFile returns an empty path when the space cannot be reserved, and the sums below
    // would then mean nothing.
    ASSERT_FALSE(installed.isEmpty() || bundle.isEmpty());

    const DiskEngine::Rules rules(DiskEngine::Places::forHome(home.path(), {}), true, now);
    const DiskReport r = DiskEngine::runScan(rules, {home.path(), programs.path()}, CancelFlag(), {}, 2);
    EXPECT_EQ(paths(r.biggestFiles), QStringList{mine});
    EXPECT_EQ(r.byKind.value(DiskKind::apps), allocated(installed) + allocated(bundle)) << "still measured";
    EXPECT_FALSE(hasCandidate(r, installed));
}

TEST(DiskWalk, FolderItemsHoldEverythingBelowThemOnce) {
    TempDir home;
    writeFile(home.file("web/package.json"), 10);
    allocateFile(home.file("web/node_modules/a/index.js"), 3 * mib);
    allocateFile(home.file("web/node_modules/a/node_modules/b/x.iso"), 2 * mib);
    allocateFile(home.file("web/build/out.bin"), mib);
    allocateFile(home.file(".cache/pip/wheel.whl"), 2 * mib);
    allocateFile(home.file(".cache/loose.bin"), 2 * mib);
    allocateFile(home.file("App.app/Contents/MacOS/run"), 2 * mib);

    const DiskReport r = scanHome(home);
    const CleanGroup* modules = r.group(CleanGroupID::nodeModules);
    ASSERT_EQ(modules->items.size(), 1);
    EXPECT_EQ(modules->items[0].path, home.file("web/node_modules"));
    // The inner node_modules belongs to the outer item: 3 MiB + 2 MiB in two files, not two items.
    EXPECT_EQ(modules->items[0].size, 5 * mib);
    EXPECT_EQ(modules->items[0].count, 2);
    // Nothing inside an item is another item, nor a candidate.
    EXPECT_TRUE(groupPaths(r, CleanGroupID::diskImages).isEmpty());
    EXPECT_TRUE(r.candidates.isEmpty());
    EXPECT_EQ(groupPaths(r, CleanGroupID::buildArtifacts), (QStringList{home.file("web/build")}));
    EXPECT_EQ(groupPaths(r, CleanGroupID::caches), (QStringList{home.file(".cache/pip")}));
    // loose.bin lies directly in .cache, so it is no item of the caches group, but it does count
    // towards the cache kind: 2 + 2 MiB.
    EXPECT_EQ(r.byKind.value(DiskKind::cache), 4 * mib);
    // The package is one entry of the biggest list, its files none.
    const QStringList biggest = paths(r.biggestFiles);
    EXPECT_TRUE(biggest.contains(home.file("App.app")));
    EXPECT_FALSE(biggest.contains(home.file("App.app/Contents/MacOS/run")));
    EXPECT_EQ(r.byKind.value(DiskKind::apps), 2 * mib);
    // 3 + 2 + 1 + 2 + 2 + 2 = 12 MiB, plus the blocks of package.json. Folding files into an item
    // must neither lose nor repeat them in the total.
    EXPECT_EQ(r.measured, 12 * mib + allocated(home.file("web/package.json")));
}

TEST(DiskWalk, HardLinksCountOnceAndLinksNotAtAll) {
    TempDir home;
    const QString file = allocateFile(home.file("a/b/c/d/data.bin"), 4 * mib);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(home.file("a/b/c/d/again.bin")).constData()),
              0);
    QFile::link(file, home.file("a/b/c/d/link.bin"));
    // Following this link would walk a/ a second time. With the hard link the data has two real
    // names, and it must still give one file of 4 MiB.
    QFile::link(home.file("a"), home.file("loop"));
    const DiskReport r = scanHome(home);
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(r.measured, 4 * mib);
    EXPECT_EQ(r.candidates.size(), 1);
}

TEST(DiskWalk, HardLinksAreKeyedByDeviceAndInode) {
    // Two fresh file systems number their first files alike: a linked file
    // on each is still two files.
    TempDir base;
    QStringList roots;
    for (const char* name : {"home", "apps"}) {
        QDir().mkpath(base.file(name));
        if (::mount("none", QFile::encodeName(base.file(name)).constData(), "tmpfs", 0, nullptr) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        roots << base.file(name);
        const QString file = writeFile(base.file(QString(name) + "/f.bin"), 200 * 1024);
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(file + ".again").constData());
    }
    // Both files must be looked up before the unmount, since a tmpfs loses its content with it.
    struct stat a, b;
    stat(QFile::encodeName(roots[0] + "/f.bin").constData(), &a);
    stat(QFile::encodeName(roots[1] + "/f.bin").constData(), &b);
    const DiskEngine::Rules rules(DiskEngine::Places::forHome(roots[0], {}), true, now);
    const DiskReport r = DiskEngine::runScan(rules, roots, CancelFlag(), {}, 1);
    // Unmounting comes before the checks, so that a skip or failure cannot leave the mounts in the
    // temporary folder.
    for (const QString& root : roots)
        ::umount(QFile::encodeName(root).constData());
    // The test proves something only when both inode numbers are equal; otherwise a key without
    // the device would pass as well.
    if (a.st_ino != b.st_ino)
        GTEST_SKIP() << "the two file systems numbered their files differently";
    // There are four names, two on each file system. A key of the inode alone would merge them
    // into one file.
    EXPECT_EQ(r.files, 2);
}

TEST(DiskWalk, VolumesMountedBelowARootAreNotEntered) {
    TempDir home;
    // One mount sits directly below the root and one three levels down, so the check has to hold
    // at each depth. What remains is deep/mine.bin with its 1 MiB.
    for (const char* where : {"one", "deep/two/three"}) {
        QDir().mkpath(home.file(where));
        if (::mount("none", QFile::encodeName(home.file(where)).constData(), "tmpfs", 0, nullptr) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        allocateFile(home.file(QString(where) + "/in.bin"), mib);
    }
    allocateFile(home.file("deep/mine.bin"), mib);
    const DiskReport r = scanHome(home);
    for (const char* where : {"one", "deep/two/three"})
        ::umount(QFile::encodeName(home.file(where)).constData());
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(r.measured, mib);
}

// A folder is left out when one subfolder holds 60 percent of it or more. Spread/a has 30 of 60
// MiB, half, so Spread is listed. Heavy/big has 36 of 60, exactly 60 percent, so Heavy is not.
TEST(DiskWalk, LargestFoldersFollowTheSixtyPercentRule) {
    TempDir home;
    allocateFile(home.file("Spread/a/part.bin"), 30 * mib);
    allocateFile(home.file("Spread/rest.bin"), 30 * mib);
    allocateFile(home.file("Heavy/big/part.bin"), 36 * mib);
    allocateFile(home.file("Heavy/rest.bin"), 24 * mib);
    const DiskReport r = scanHome(home);
    const QStringList folders = paths(r.largestFolders);
    EXPECT_TRUE(folders.contains(home.file("Spread")));
    EXPECT_FALSE(folders.contains(home.file("Heavy")));
}

TEST(DiskWalk, UnreadableFoldersAndTheTrashCountNothing) {
    TempDir home;
    allocateFile(home.file(".local/share/Trash/files/old.bin"), 3 * mib);
    allocateFile(home.file("locked/deep/x/y.bin"), mib);
    QFile::setPermissions(home.file("locked/deep/x"), QFileDevice::Permissions());
    const DiskReport r = scanHome(home);
    // The permissions are given back before the checks, so that the temporary folder can be
    // removed.
    QFile::setPermissions(home.file("locked/deep/x"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root reads folders whatever their permissions are, so these counts hold for other users
    // only. Zero files also shows that the one in the Trash was not counted.
    if (::geteuid() != 0) {
        EXPECT_EQ(r.unreadable, 1);
        EXPECT_EQ(r.files, 0);
    }
    EXPECT_FALSE(paths(r.biggestFiles).contains(home.file(".local/share/Trash/files/old.bin")));
}

TEST(DiskWalk, ARaisedFlagEndsTheScanEarly) {
    TempDir home;
    for (int i = 0; i < 40; ++i)
        writeFile(home.file(QString("a/b/c/d%1/f").arg(i)), 10);
    CancelFlag cancel;
    // The flag is up before the scan starts, so the workers must notice it before counting their
    // first file.
    cancel.raise();
    const DiskReport r = scanHome(home, 2, cancel);
    EXPECT_EQ(r.files, 0);
}

TEST(DiskWalk, ProgressReachesTheFinalTotalsFromEveryWorker) {
    TempDir home;
    for (int i = 0; i < 30; ++i)
        writeFile(home.file(QString("p/q/r%1/s/f.bin").arg(i % 5) + QString::number(i)), 5000);
    const DiskEngine::Rules rules(DiskEngine::Places::forHome(home.path(), {}), true, now);
    std::atomic<qint64> lastFiles{0};
    const DiskReport r = DiskEngine::runScan(
        rules, {home.path()}, CancelFlag(),
        [&](qint64 files, qint64) {
            // Reports may come from worker threads and out of order, so this keeps the highest
            // count. A failed exchange reloads seen, and the loop ends once the stored value is as
            // large as files.
            qint64 seen = lastFiles.load();
            while (files > seen && !lastFiles.compare_exchange_weak(seen, files)) {
            }
        },
        1);
    EXPECT_EQ(r.files, 30);
    EXPECT_EQ(lastFiles.load(), 30);
}
