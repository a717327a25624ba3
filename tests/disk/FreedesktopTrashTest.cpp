/*
 * Moves real files into a freedesktop.org-style trash inside a temporary home, then checks the
 * resulting folders and the byte counts reported. A move leaves the item under files and a
 * matching .trashinfo under info; emptying must clear both and report what it freed and what it
 * could not. The first three tests drive the trash directly, the fourth goes through DiskScanner,
 * whose work finishes asynchronously and has to be waited for, and the last checks only which
 * trash folders are found from a mount table. Sizes of trashed files are taken before emptying,
 * since afterwards there is nothing left to measure.
 */
#include "disk/Cleared.h"
#include "disk/DiskScanner.h"
#include "platform/Trash.h"
#include "support/ListNotices.h"

#include "DiskTesting.h"
#include "support/FakeSounds.h"
#include "support/FakeUserDefaults.h"
#include "support/ManualClock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace diskTesting;

namespace {

// A home of its own, so nothing of the machine's goes near a Trash.
struct TrashHome {
    // Must stay the first member: members are initialised in declaration order, and both variables
    // and the trash take their paths from it.
    TempDir dir;
    ScopedEnv home{"HOME", QFile::encodeName(dir.path())};
    ScopedEnv data{"XDG_DATA_HOME", QFile::encodeName(dir.file(".local/share"))};
    FreedesktopTrash trash{dir.file(".local/share"), unsigned(getuid()), false};
    QString path(const QString& relative) const { return dir.file(relative); }
};

} // namespace

TEST(FreedesktopTrash, MovedItemsHaveValidInfoFilesAndEmptyingRemovesBoth) {
    // A home whose data folder does not exist yet: the trash is made there,
    // never beside the working directory.
    TrashHome h;
    const QString file = writeFile(h.path("Documents/report 1.pdf"), 300000);
    writeFile(h.path("Projects/old/a.txt"), 5000);
    // Two seconds of slack, because a deletion date in whole seconds can lie before the move. A
    // move at 12:00:00.700 may be recorded as 12:00:00, which is still later than 11:59:58.700.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    ASSERT_TRUE(h.trash.moveToTrash(file));
    ASSERT_TRUE(h.trash.moveToTrash(h.path("Projects/old")));
    EXPECT_FALSE(QFile::exists(file));

    const QString trash = h.path(".local/share/Trash");
    const QStringList infos = QDir(trash + "/info").entryList({"*.trashinfo"}, QDir::Files);
    // The folder counts as one entry whatever it holds, so two moves give two info files. Stopping
    // here also keeps the loop below from passing on an empty list.
    ASSERT_EQ(infos.size(), 2);
    for (const QString& name : infos) {
        SCOPED_TRACE(name.toStdString());
        // What a file manager's trash view reads: the group, the escaped
        // original path and the local deletion time.
        QFile info(trash + "/info/" + name);
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(info.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], "[Trash Info]");
        ASSERT_TRUE(lines[1].startsWith("Path="));
        // The first 5 characters are "Path="; decoding the rest turns report%201.pdf back into
        // "report 1.pdf". Either original is accepted, as the loop does not rely on the order of
        // the listing.
        const QString original = QUrl::fromPercentEncoding(lines[1].mid(5).toUtf8());
        EXPECT_TRUE(original == file || original == h.path("Projects/old")) << original.toStdString();
        ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
        const QDateTime when = QDateTime::fromString(lines[2].mid(13), Qt::ISODate);
        EXPECT_TRUE(when.isValid());
        EXPECT_GE(when, before);
        // ".trashinfo" is 10 characters, so "report 1.pdf.trashinfo" must have a partner "report
        // 1.pdf" under files.
        EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + name.chopped(10)));
    }
    const auto size = h.trash.size();
    ASSERT_TRUE(size);
    // A lower bound: the report alone reaches 300000, and the folder with its file can only add to
    // it.
    EXPECT_GE(*size, 300000);

    const Trash::Emptied emptied = h.trash.empty();
    EXPECT_TRUE(emptied.ok());
    EXPECT_GE(emptied.removed, 300000);
    // Hidden makes a leftover dot file count as well, while NoDotAndDotDot keeps "." and ".." from
    // making every folder look occupied.
    EXPECT_TRUE(QDir(trash + "/files").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(trash + "/info").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(h.trash.size(), std::optional<qint64>(0));
}

TEST(FreedesktopTrash, AnEntryThatCannotGoIsCountedAndTheRestGoes) {
    TrashHome h;
    ASSERT_TRUE(h.trash.moveToTrash(writeFile(h.path("stuck.txt"), 5000)));
    ASSERT_TRUE(h.trash.moveToTrash(writeFile(h.path("free.txt"), 5000)));
    const QString stuck = h.path(".local/share/Trash/files/stuck.txt");
    // The immutable flag stops even the owner from deleting the file. Setting it needs privileges
    // and a file system that supports it; execute also returns non-zero when chattr cannot be
    // started, so each of these cases skips the test.
    if (QProcess::execute("chattr", {"+i", stuck}) != 0)
        GTEST_SKIP() << "cannot make a file undeletable here";
    const qint64 freeBytes = allocated(h.path(".local/share/Trash/files/free.txt"));
    const Trash::Emptied emptied = h.trash.empty();
    // Lifted at once, since the flag would also block removal of the temporary folder.
    QProcess::execute("chattr", {"-i", stuck});
    EXPECT_FALSE(emptied.ok());
    EXPECT_EQ(emptied.failed, 1);
    // Only the bytes of free.txt count as removed. The stuck entry keeps its info file too, so its
    // original path is not lost.
    EXPECT_EQ(emptied.removed, freeBytes);
    EXPECT_TRUE(QFile::exists(stuck));
    EXPECT_TRUE(QFile::exists(h.path(".local/share/Trash/info/stuck.txt.trashinfo")));
    EXPECT_FALSE(QFile::exists(h.path(".local/share/Trash/files/free.txt")));
}

TEST(FreedesktopTrash, AMissingTrashIsEmptyAndLinksInsideAreRemovedNotFollowed) {
    TrashHome h;
    // Nothing has been trashed in this home yet. The size must be a known zero, not an empty
    // optional, and emptying must succeed with nothing to do.
    EXPECT_EQ(h.trash.size(), std::optional<qint64>(0));
    EXPECT_TRUE(h.trash.empty().ok());
    // The link points at a folder outside the home, so emptying that descended through it would
    // delete me.txt.
    TempDir outside;
    const QString keep = writeFile(outside.file("keep/me.txt"), 10);
    QFile::link(outside.file("keep"), h.path("link"));
    ASSERT_TRUE(h.trash.moveToTrash(h.path("link")));
    EXPECT_TRUE(h.trash.empty().ok());
    EXPECT_TRUE(QFile::exists(keep));
}

TEST(FreedesktopTrash, ThePageModelMovesAndEmptiesARealTrash) {
    TrashHome h;
    FakeSounds sounds;
    ManualClock clock;
    FakeUserDefaults defaults;
    Cleared cleared(defaults, clock);
    QStringList messages;
    ListNotices notices{messages};
    {
        // The objects passed in are declared outside this block, so they outlive the scanner.
        DiskScanner disk(DiskServices{h.trash,
                                      sounds,
                                      clock,
                                      DiskEngine::Places::forHome(h.dir.path(), {}),
                                      {h.dir.path()},
                                      {},
                                      {},
                                      {},
                                      2},
                         cleared);
        disk.setNotices(notices);
        const QString file = writeFile(h.path("Downloads/old.iso"), 400000);
        DiskReport r;
        for (const CleanGroupID id : CleanGroups::all())
            r.groups.append({id, {}});
        // Indexing by the enum value works only because a group was appended for each id, in the
        // order of CleanGroups::all(); the others stay empty.
        r.groups[int(CleanGroupID::diskImages)].items = {{file, allocated(file), 1}};
        disk.setReportForTest(r);
        disk.confirmTrash(r.groups[int(CleanGroupID::diskImages)].items[0]);
        // Asking to trash only sets up a confirmation. Its action is copied out first, because
        // clearing the confirmation destroys the original.
        const auto action = disk.confirm()->action;
        disk.setConfirm(std::nullopt);
        action();
        // An unknown size reads as 0 here, so the wait goes on until the move is over and a size
        // above zero has been reported.
        ASSERT_TRUE(waitFor([&] { return !disk.trashing() && disk.trashSize().value_or(0) > 0; }));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(QFile::exists(h.path(".local/share/Trash/info/old.iso.trashinfo")));
        EXPECT_TRUE(disk.report()->group(CleanGroupID::diskImages)->items.isEmpty());
        // Moving to the trash already counts as cleared. The file is measured at its new place, as
        // the old path is gone.
        EXPECT_EQ(cleared.bytes(), allocated(h.path(".local/share/Trash/files/old.iso")));

        const qint64 item = allocated(h.path(".local/share/Trash/files/old.iso"));
        disk.emptyTrash();
        ASSERT_TRUE(
            waitFor([&] { return !disk.emptying() && disk.trashSize() == std::optional<qint64>(0); }));
        // One notice for the move and one for the emptying; the count is asserted because both are
        // indexed next.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[0].startsWith("Moved "));
        // What was deleted, measured as it went.
        EXPECT_EQ(messages[1], QString("Trash emptied \u00b7 ") + DiskText::formatBytes(item) + " freed");
        // Lets pool work finish before the scanner and the temporary home are destroyed.
        QThreadPool::globalInstance()->waitForDone();
    }
}

// Each volume's trash is found from the mount table, whose mount points write
// a space, a tab, a newline and a backslash as octal escapes.
TEST(FreedesktopTrash, VolumesTrashesAreFoundUnderEscapedMountPoints) {
    TempDir dir;
    const QString id = QString::number(getuid());
    // The doubled backslash puts the escape itself into the table: the text reads My\040Disk, and
    // octal 040 is 32, a space.
    struct Volume {
        const char* folder;  // the mount point's name
        const char* written; // as the table writes it
    } volumes[] = {{"My Disk", "My\\040Disk"},
                   {"tab\tbed", "tab\\011bed"},
                   {"two\nlines", "two\\012lines"},
                   {"back\\slash", "back\\134slash"},
                   {"plain", "plain"}};
    QByteArray table = "proc /proc proc rw,nosuid 0 0\n";
    // The home trash comes first and the volumes follow in table order. It is expected although
    // the test never creates its folder.
    QStringList expected{dir.file(QStringLiteral("home/Trash"))};
    for (const Volume& v : volumes) {
        const QString trash = dir.file(QString::fromUtf8(v.folder) + QStringLiteral("/.Trash-") + id);
        ASSERT_TRUE(QDir().mkpath(trash)) << v.folder;
        expected << trash;
        // All five rows name the same device, so volumes have to be told apart by mount point.
        table += "/dev/sdb1 " + QFile::encodeName(dir.path()) + '/' + v.written + " ext4 rw,relatime 0 0\n";
    }
    // A volume without a trash of this user adds nothing.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("empty"))));
    table += "/dev/sdc1 " + QFile::encodeName(dir.path()) + "/empty vfat rw 0 0\n";
    const QString mounts = dir.file(QStringLiteral("mounts"));
    QFile file(mounts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(table);
    // Closing flushes the buffered rows, so the table is complete on disk before it is read.
    file.close();

    const FreedesktopTrash trash{dir.file(QStringLiteral("home")), unsigned(getuid()), true, mounts};
    // Joined into one string, the lists are compared in order as well as in content.
    EXPECT_EQ(trash.trashFolders().join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_EQ(FreedesktopTrash(dir.file(QStringLiteral("home")), unsigned(getuid()), true,
                               dir.file(QStringLiteral("no-such-table")))
                  .trashFolders(),
              QStringList{dir.file(QStringLiteral("home/Trash"))})
        << "without a table, the home trash alone";
}
