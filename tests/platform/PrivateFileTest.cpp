/*
 * Checks the permission bits that the privateFile functions leave on files and folders inside a
 * temporary directory. The tests set a wide mode such as 0644 or 0755 where it matters, call one
 * function, then read the mode back from disk, so a true return value alone is not enough to pass.
 * Those that check newly created entries hold a ScopedUmask throughout, because the mode of a new
 * file or folder also depends on the process umask.
 */
#include "platform/PrivateFile.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <functional>

namespace {

// Every way of writing a file of ours, on a missing file and on one an
// earlier run left readable by all.
TEST(PrivateFile, WritesAreOwnerOnlyOnNewAndOnWideFiles) {
    const ScopedUmask umask;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> write;
    };
    const Case cases[] = {
        {"atomic write", [](const QString& p) { return privateFile::writeAtomically(p, "new"); }},
        {"plain write",
         [](const QString& p) {
             QFile f(p);
             // The file is closed when f leaves the lambda, so the mode is read after the three
             // bytes have gone out.
             return privateFile::open(f, QIODevice::WriteOnly | QIODevice::Truncate) && f.write("new") == 3;
         }},
        {"prepared for another writer", [](const QString& p) { return privateFile::prepare(p); }},
    };
    for (const Case& c : cases) {
        for (const bool existed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", over a 0644 file" : ", new file"));
            TempDir dir;
            const QString path = dir.file(QStringLiteral("data.conf"));
            if (existed) {
                dir.write(QStringLiteral("data.conf"), "old");
                // Set explicitly, so the starting mode does not hang on the umask.
                setFileMode(path, 0644);
            }
            ASSERT_TRUE(c.write(path));
            EXPECT_EQ(fileMode(path), 0600);
        }
    }
}

TEST(PrivateFile, AnAtomicWriteIsOwnerOnlyBeforeItsFirstByte) {
    const ScopedUmask umask;
    TempDir dir;
    const QString path = dir.write(QStringLiteral("jorv.json"), "old");
    setFileMode(path, 0644);
    QSaveFile file(path);
    ASSERT_TRUE(privateFile::open(file));
    struct stat st {};
    // Asks through the open handle, which is QSaveFile's temporary file. The path itself still
    // names the old 0644 file until commit() renames the new one over it.
    ASSERT_EQ(::fstat(file.handle(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the new file, still empty";
    EXPECT_EQ(file.size(), 0);
    file.write("new");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_EQ(dir.read(QStringLiteral("jorv.json")), "new");
}

TEST(PrivateFile, FoldersItCreatesAreOwnerOnlyAndOthersAreLeft) {
    const ScopedUmask umask;
    TempDir dir;
    setFileMode(dir.path(), 0755);
    const QString outer = dir.file(QStringLiteral("share"));
    const QString inner = outer + QStringLiteral("/Jorv/Meetings");
    ASSERT_TRUE(privateFile::makeFolder(inner));
    EXPECT_EQ(fileMode(inner), 0700);
    EXPECT_EQ(fileMode(outer + QStringLiteral("/Jorv")), 0700);
    // Only the innermost folder was asked for, yet all three missing levels must come out as 0700.
    EXPECT_EQ(fileMode(outer), 0700);
    EXPECT_EQ(fileMode(dir.path()), 0755) << "a folder that was there is not ours to change";

    setFileMode(inner, 0755);
    EXPECT_TRUE(privateFile::makeFolder(inner)) << "already there";
    EXPECT_EQ(fileMode(inner), 0755);

    dir.write(QStringLiteral("plain"), "x");
    EXPECT_FALSE(privateFile::makeFolder(dir.file(QStringLiteral("plain"))));
    // A plain file in the way fails the call, both as the target and as a parent of it.
    EXPECT_FALSE(privateFile::makeFolder(dir.file(QStringLiteral("plain/below"))));
}

TEST(PrivateFile, TighteningKeepsTheOwnersBits) {
    TempDir dir;
    const QString script = dir.write(QStringLiteral("hook.sh"), "#!/bin/sh\n");
    setFileMode(script, 0755);
    EXPECT_TRUE(privateFile::tighten(script));
    // 0755 loses only the bits of group and others and gives 0700. A fixed 0600 would leave the
    // script unable to run and the folder below impossible to enter.
    EXPECT_EQ(fileMode(script), 0700);
    const QString folder = dir.file(QStringLiteral("sub"));
    QDir().mkdir(folder);
    setFileMode(folder, 0755);
    EXPECT_TRUE(privateFile::tighten(folder));
    EXPECT_EQ(fileMode(folder), 0700);
    EXPECT_FALSE(privateFile::tighten(dir.file(QStringLiteral("absent"))));
}

} // namespace
