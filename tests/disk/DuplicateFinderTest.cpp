/*
 * Checks the search for equal files, from grouping by length through hashes of the first and last
 * bytes to a full SHA-256. Tests write files with known content, turn them into candidates by hand
 * or by a real scan, and compare the sets that come back. The order inside a set matters: its
 * first file is the kept copy, and clones and reclaimable bytes are judged against it. Tests that
 * need Btrfs, sparse files or outside tools skip themselves where these are not available.
 */
#include "disk/DuplicateFinder.h"
#include "disk/DiskEngine.h"
#include "platform/SharedExtents.h"

#include "DiskTesting.h"
#include "support/TempDir.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace diskTesting;

namespace {

constexpr qint64 mib(qint64 n) {
    return n * 1048576;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. Different seeds
// serve as different content.
QByteArray randomBytes(qint64 n, quint32 seed) {
    QRandomGenerator g(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        out[i] = char(g.generate() & 0xff);
    return out;
}

// The file is closed when f goes out of scope, so the bytes are written out before a caller asks
// for its size or inode.
QString put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The birth time is given by the caller instead of read from the file, which lets a test fix the
// order of copies. Both the size and the length are set to st_size here; a scan reports allocated
// bytes as the size.
DupCandidate candidate(const QString& path, qint64 born = 0) {
    struct stat st;
    stat(QFile::encodeName(path).constData(), &st);
    return {path, qint64(st.st_size), quint64(st.st_dev), quint64(st.st_ino), born, qint64(st.st_size)};
}

QList<QStringList> pathsOf(const QList<DupGroup>& sets) {
    QList<QStringList> out;
    for (const DupGroup& g : sets) {
        QStringList files;
        for (const DupFile& f : g.files)
            files << f.path;
        out << files;
    }
    return out;
}

// Without a second argument there is no check for shared blocks.
QList<DupGroup> find(const QList<DupCandidate>& candidates,
                     const DuplicateFinder::SharedBlocks& shared = {}) {
    return DuplicateFinder::runPipeline(candidates, CancelFlag(), {}, shared);
}

} // namespace

TEST(DuplicateFinder, SeparatesFilesThatDifferAnywhereAroundTheStageLimits) {
    TempDir dir;
    struct Case {
        qint64 size;
        qint64 differAt; // -1: identical
        bool same;
    };
    // The sizes sit on and just past 16384 and 32768, with the changed byte at an edge or between
    // the ends. In a file of 32769 bytes, byte 16384 is outside both the first and the last 16384
    // bytes, so comparing two such ends would miss it and the full hash has to find it.
    const Case cases[] = {
        {16384, -1, true},     {16384, 16383, false}, {32768, 20000, false}, // small: no tail pass
        {32768, -1, true},     {32769, 32768, false}, {32769, 16384, false},         {65536, 30000, false},
        {65536, 65535, false}, {65536, -1, true},     {3 * 1048576, 1500000, false}, {3 * 1048576, -1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " differing at " << c.differAt);
        QByteArray bytes = randomBytes(c.size, quint32(++n));
        const QString a = put(dir.file(QString("a%1").arg(n)), bytes);
        // XOR with a value other than zero is sure to change the byte, whatever the random data
        // holds there.
        if (c.differAt >= 0)
            bytes[c.differAt] = char(bytes[c.differAt] ^ 0x5a);
        const QString b = put(dir.file(QString("b%1").arg(n)), bytes);
        const QList<DupGroup> sets = find({candidate(a), candidate(b)});
        EXPECT_EQ(sets.size(), c.same ? 1 : 0);
    }
}

TEST(DuplicateFinder, OrdersByAgeThenPathAndSetsByReclaimable) {
    TempDir dir;
    const QByteArray small = randomBytes(200000, 7);
    const QByteArray big = randomBytes(400000, 8);
    const QString s1 = put(dir.file("long/name/s"), small);
    const QString s2 = put(dir.file("s"), small);
    const QString b1 = put(dir.file("b-new"), big);
    const QString b2 = put(dir.file("b-old"), big);
    const QList<DupGroup> sets =
        find({candidate(s1, 5), candidate(s2, 5), candidate(b1, 9), candidate(b2, 3)});
    // The large set comes first because it frees 400000 bytes against 200000. In it the older
    // file, born at 3, leads the one born at 9. The small files are equally old, so the shorter
    // path wins, although "long/name/s" comes before "s" in the alphabet.
    EXPECT_EQ(pathsOf(sets), (QList<QStringList>{{b2, b1}, {s2, s1}}));
}

TEST(DuplicateFinder, HardLinksAndVanishedFilesAreNoCopies) {
    TempDir dir;
    const QByteArray bytes = randomBytes(150000, 3);
    const QString a = put(dir.file("a"), bytes);
    ::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.file("a-link")).constData());
    const QString gone = put(dir.file("gone"), bytes);
    const QList<DupCandidate> candidates{candidate(a), candidate(dir.file("a-link")), candidate(gone)};
    // The file goes after its candidate was made, as when something is deleted between the scan
    // and the search. What is left is one file under two names, which is no set.
    QFile::remove(gone);
    EXPECT_TRUE(find(candidates).isEmpty());
}

// A disk image and its sparse copy: the same 4 MiB of content, the copy's
// zero middle a hole that takes no blocks.
TEST(DuplicateFinder, ASparseCopyMeetsItsOriginalAndFreesWhatItTakes) {
    TempDir home;
    const QByteArray head = randomBytes(mib(1), 21);
    const QByteArray tail = randomBytes(mib(1), 22);
    const QString image = put(home.file("vm/disk.img"), head + QByteArray(mib(2), '\0') + tail);
    const QString sparse = home.file("backup/disk-copy.img");
    {
        QDir().mkpath(home.file("backup"));
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(head);
        // Seeking past the end leaves bytes 1 MiB to 3 MiB unwritten. They read as zeros, like the
        // middle of the image, so both files have the same length and content.
        ASSERT_TRUE(f.seek(mib(3)));
        f.write(tail);
    }
    // f was closed at the end of the block above, so the block counts are final. Without a hole
    // the two sizes would be equal and the test would show nothing.
    if (allocated(sparse) >= allocated(image))
        GTEST_SKIP() << "this file system leaves no holes";

    const DiskEngine::Rules rules(DiskEngine::Places::forHome(home.path(), {}), true, 1'800'000'000);
    const DiskReport report = DiskEngine::runScan(rules, {home.path()}, CancelFlag(), {}, 2);
    const QList<DupGroup> sets = find(report.candidates);
    ASSERT_EQ(sets.size(), 1);
    QHash<QString, qint64> sizes;
    for (const DupFile& f : sets[0].files)
        sizes.insert(f.path, f.size);
    EXPECT_EQ(sizes.keys().size(), 2);
    EXPECT_EQ(sizes.value(image), allocated(image));
    EXPECT_EQ(sizes.value(sparse), allocated(sparse));
    // What moving the later copy frees is what that copy takes on disk.
    EXPECT_EQ(sets[0].reclaimable(), sets[0].files.last().size);
}

// Equal block counts say nothing of the content: only files of one length
// are read at all.
TEST(DuplicateFinder, OnlyFilesOfOneLengthAreCompared) {
    TempDir dir;
    const QByteArray bytes = randomBytes(200000, 31);
    const QString a = put(dir.file("a"), bytes);
    const QString shorter = put(dir.file("shorter"), bytes.left(199999));
    const QString same = put(dir.file("same"), bytes);
    // With blocks of 4096 bytes, both 200000 and 199999 need 49 of them.
    ASSERT_EQ(allocated(a), allocated(shorter)) << "the fixture needs equal block counts";
    QList<DupCandidate> candidates;
    for (const QString& path : {a, shorter, same}) {
        DupCandidate c = candidate(path);
        // The size is set to the allocated bytes, as in a scan, so the three candidates agree on
        // it and differ in length alone.
        c.size = allocated(path);
        candidates << c;
    }
    const QList<DuplicateFinder::Group> groups = DuplicateFinder::lengthGroups(candidates);
    ASSERT_EQ(groups.size(), 1);
    QStringList grouped;
    for (const DupCandidate& c : groups[0])
        grouped << c.path;
    EXPECT_EQ(grouped, (QStringList{a, same}));
}

TEST(DuplicateFinder, ClonesAreMarkedOnlyAgainstTheKeptCopy) {
    TempDir dir;
    const QByteArray bytes = randomBytes(150000, 4);
    const QString first = put(dir.file("1"), bytes);
    const QString second = put(dir.file("2"), bytes);
    const QString third = put(dir.file("3"), bytes);
    const QString fourth = put(dir.file("4"), bytes);
    // The second shares blocks with the first; the third and fourth only with each other.
    const auto shared = [&](const QString& original, const QString& copy) -> std::optional<bool> {
        // This answers only when asked about the first file. If the search compared the third with
        // the fourth, it would get nullopt, not a yes.
        if (original == first)
            return copy == second;
        return std::nullopt;
    };
    const QList<DupGroup> sets =
        find({candidate(first, 1), candidate(second, 2), candidate(third, 3), candidate(fourth, 4)}, shared);
    ASSERT_EQ(sets.size(), 1);
    const QList<DupFile>& files = sets[0].files;
    EXPECT_FALSE(files[0].clone);
    EXPECT_TRUE(files[1].clone);
    EXPECT_FALSE(files[2].clone);
    EXPECT_FALSE(files[3].clone);
    // The kept copy and its clone free nothing, which leaves the third and fourth: 2 * 150000
    // bytes.
    EXPECT_EQ(sets[0].reclaimable(), 2 * files[2].size);
}

TEST(DuplicateFinder, ProgressEveryFiftyFilesAndNothingAfterAStop) {
    TempDir dir;
    QList<DupCandidate> candidates;
    const QByteArray bytes = randomBytes(120000, 5);
    for (int i = 0; i < 120; ++i)
        candidates << candidate(put(dir.file(QString("f%1").arg(i)), bytes));
    QList<std::tuple<QString, int, int>> seen;
    const QList<DupGroup> sets = DuplicateFinder::runPipeline(candidates, CancelFlag(),
                                                              [&](const QString& step, int done, int of) {
                                                                  seen.append({step, done, of});
                                                              },
                                                              {});
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].files.size(), 120);
    // Three steps report at 50 and at 100 of 120 files; the last 20 of each step bring no further
    // report. At 120000 bytes the files are large enough to go through the check of the last bytes
    // too.
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0], std::make_tuple(QString("Checking the first bytes"), 50, 120));
    EXPECT_EQ(seen[2], std::make_tuple(QString("Checking the last bytes"), 50, 120));
    EXPECT_EQ(seen[5], std::make_tuple(QString("Confirming with SHA-256"), 100, 120));

    CancelFlag stopped;
    stopped.raise();
    EXPECT_TRUE(DuplicateFinder::runPipeline(candidates, stopped, {}, {}).isEmpty());
}

TEST(DuplicateFinder, PartialHashesReadTheStartAndTheEnd) {
    TempDir dir;
    const QString f = put(dir.file("f"), QByteArray("abc") + QByteArray(20000, 'z') + "xyz");
    const auto head = DuplicateFinder::hashFile(f, 0, 3);
    // A negative offset counts from the end of the file.
    const auto tail = DuplicateFinder::hashFile(f, -3, 3);
    ASSERT_TRUE(head && tail);
    EXPECT_EQ(*head, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"); // "abc"
    EXPECT_NE(*head, *tail);
    // The file has 20006 bytes, so going back 100000 passes its start. The offset is then held at
    // 0, which gives the hash of "abc" again.
    EXPECT_EQ(DuplicateFinder::hashFile(f, -100000, 3), head);
    EXPECT_FALSE(DuplicateFinder::hashFile(dir.file("missing"), 0, 3));
    // An empty file gives no hash, just like a missing one, so two empty files cannot match
    // through equal hashes.
    EXPECT_FALSE(DuplicateFinder::hashFile(put(dir.file("empty"), {}), 0, 3));
}

// A Btrfs image mounted for the test, when the machine allows it.
class BtrfsImage {
public:
    // Each step that fails leaves mounted_ false, and the test then skips. Mounting through a loop
    // device usually needs root.
    BtrfsImage() {
        if (QStandardPaths::findExecutable("mkfs.btrfs").isEmpty())
            return;
        const QString image = dir_.file("fs.img");
        QFile f(image);
        f.open(QIODevice::WriteOnly);
        f.resize(160 * 1048576);
        f.close();
        if (QProcess::execute("mkfs.btrfs", {"-q", image}) != 0)
            return;
        QDir().mkpath(mountPoint());
        mounted_ = QProcess::execute("mount", {"-o", "loop", image, mountPoint()}) == 0;
    }
    // The body of the destructor runs before dir_ is destroyed, so the image is unmounted before
    // its folder is removed.
    ~BtrfsImage() {
        if (mounted_)
            QProcess::execute("umount", {mountPoint()});
    }
    bool mounted() const { return mounted_; }
    QString mountPoint() const { return dir_.file("mnt"); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

TEST(DuplicateFinder, ReflinkClonesOnBtrfsShareTheirExtents) {
    BtrfsImage fs;
    if (!fs.mounted())
        GTEST_SKIP() << "no Btrfs image can be mounted here";
    const QString root = fs.mountPoint();
    const QString original = put(root + "/original", randomBytes(600000, 11));
    ASSERT_EQ(QProcess::execute("cp", {"--reflink=always", original, root + "/clone"}), 0);
    ASSERT_EQ(QProcess::execute("cp", {"--reflink=never", original, root + "/copy"}), 0);
    // Btrfs assigns extents when data is written back, so without the sync there might be no
    // extents to compare yet.
    QProcess::execute("sync", {});
    EXPECT_EQ(sharesExtents(original, root + "/clone"), std::optional<bool>(true));
    EXPECT_EQ(sharesExtents(original, root + "/copy"), std::optional<bool>(false));
    // A missing file gives no answer at all, which is different from "not shared".
    EXPECT_EQ(sharesExtents(original, root + "/missing"), std::nullopt);

    const QList<DupGroup> sets = find(
        {candidate(original, 1), candidate(root + "/clone", 2), candidate(root + "/copy", 3)}, sharesExtents);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_TRUE(sets[0].files[1].clone);
    EXPECT_FALSE(sets[0].files[2].clone);
    // The clone frees nothing, so what remains is the size of the full copy.
    EXPECT_EQ(sets[0].reclaimable(), sets[0].files[2].size);
}

namespace {

// The groups a tool printed (blank-line separated paths), as sets of inodes
// with at least two distinct files.
std::set<std::set<quint64>> inodeGroups(const QString& output) {
    std::set<std::set<quint64>> out;
    for (const QString& block : output.split("\n\n", Qt::SkipEmptyParts)) {
        std::set<quint64> inodes;
        for (const QString& line : block.split('\n', Qt::SkipEmptyParts)) {
            struct stat st;
            if (stat(QFile::encodeName(line.trimmed()).constData(), &st) == 0)
                inodes.insert(st.st_ino);
        }
        if (inodes.size() >= 2)
            out.insert(inodes);
    }
    return out;
}

} // namespace

TEST(DuplicateFinder, FindsTheSameGroupsAsJdupesAndRmlint) {
    const QString jdupes = QStandardPaths::findExecutable("jdupes");
    const QString rmlint = QStandardPaths::findExecutable("rmlint");
    if (jdupes.isEmpty() || rmlint.isEmpty())
        GTEST_SKIP() << "jdupes or rmlint missing";
    TempDir home;
    // Sets of several sizes around the stage limits, near-misses, hard links.
    quint32 seed = 100;
    for (const qint64 size :
         {qint64(102400), qint64(131072), qint64(200001), qint64(1048576), qint64(2500000)}) {
        const QByteArray bytes = randomBytes(size, ++seed);
        for (int copy = 0; copy < 3; ++copy)
            put(home.file(QString("set%1/sub%2/file%3.bin").arg(size).arg(copy).arg(copy)), bytes);
        QByteArray nearMiss = bytes;
        // One flipped bit in the middle keeps the length and both ends equal, so only reading the
        // whole content tells this file from its set.
        nearMiss[size / 2] = char(nearMiss[size / 2] ^ 1);
        put(home.file(QString("miss%1/near.bin").arg(size)), nearMiss);
        put(home.file(QString("uniq%1/one.bin").arg(size)), randomBytes(size, ++seed + 1000));
    }
    // A fourth name for a file in the 131072-byte set. As it has the same inode, it must not
    // change the expected groups.
    const QString linked = home.file("set131072/sub0/file0.bin");
    ::link(QFile::encodeName(linked).constData(), QFile::encodeName(home.file("hardlink.bin")).constData());

    const DiskEngine::Rules rules(DiskEngine::Places::forHome(home.path(), {}), true, 1'800'000'000);
    const DiskReport report = DiskEngine::runScan(rules, {home.path()}, CancelFlag(), {}, 2);
    // Our sets are written in the format the tools print, one path a line with a blank line after
    // each group, so the same parser reads the three outputs.
    QString ours;
    for (const DupGroup& g : find(report.candidates)) {
        for (const DupFile& f : g.files)
            ours += f.path + '\n';
        ours += '\n';
    }
    auto run = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString theirs1 = run(jdupes, {"-r", "-q", home.path()});
    const QString theirs2 = run(rmlint, {"--types=duplicates", "-o", "fdupes:stdout", home.path()});
    // Files of these names in the working directory are removed after the run, so rmlint leaves
    // none behind.
    QFile::remove("rmlint.json");
    QFile::remove("rmlint.sh");
    const auto expected = inodeGroups(ours);
    // One set for each of the five sizes. Without this check, three empty results would agree with
    // each other and pass.
    EXPECT_EQ(expected.size(), 5u);
    EXPECT_EQ(inodeGroups(theirs1), expected);
    EXPECT_EQ(inodeGroups(theirs2), expected);
}
