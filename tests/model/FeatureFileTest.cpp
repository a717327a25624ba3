#include "model/FeatureFile.h"
#include "support/FifoWriter.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

// A feature's file in the data folder (usage, activity, scratchpad, pins,
// messaging) is the owner's alone, also one an earlier run left open; a
// damaged one moved aside is closed too.
TEST(FeatureFile, WritesOwnerOnlyFiles) {
    const ScopedUmask umask;
    TempDir dir;
    FeatureFile file(dir.file("usage.json"));
    ASSERT_TRUE(file.write("{}", now).written);
    EXPECT_EQ(fileMode(file.path()), 0600);

    setFileMode(file.path(), 0644);
    ASSERT_TRUE(file.write("{}", now).written);
    EXPECT_EQ(fileMode(file.path()), 0600);

    setFileMode(file.path(), 0644);
    file.setDamaged();
    const FeatureFile::Written written = file.write("{}", now);
    ASSERT_TRUE(written.written);
    ASSERT_TRUE(written.keptAt);
    EXPECT_EQ(fileMode(*written.keptAt), 0600);
    EXPECT_EQ(fileMode(file.path()), 0600);
}

// A FIFO (whose writer hands over a file that reads well) or a file past the
// bound is never waited on nor read: it counts as damaged, and the first
// write moves it aside whole.
TEST(FeatureFile, AFifoOrAHugeFileIsDamagedAndMovedAsideUnread) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a sparse file past the bound");
        TempDir dir;
        FeatureFile file(dir.file("usage.json"));
        const QString aside = dir.file(QStringLiteral("usage-unreadable-%1.json").arg(now.toSecsSinceEpoch()));
        std::optional<FifoWriter> writer;
        if (fifo) {
            writer.emplace(file.path(), "{\"days\": []}");
            ASSERT_TRUE(writer->made());
            writer->movedTo(aside);
        } else {
            QFile f(file.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("{}");
            ASSERT_TRUE(f.resize(FeatureFile::maxBytes + 1));
        }
        EXPECT_EQ(file.read(), std::nullopt);
        EXPECT_TRUE(file.isDamaged());
        const FeatureFile::Written written = file.write("{}", now);
        EXPECT_TRUE(written.written);
        EXPECT_EQ(written.keptAt, aside);
        struct stat kept {};
        ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &kept), 0);
        if (fifo)
            EXPECT_TRUE(S_ISFIFO(kept.st_mode));
        else
            EXPECT_EQ(kept.st_size, FeatureFile::maxBytes + 1);
    }
}

// A file the user asked for elsewhere (an export) keeps the usual mode.
TEST(FeatureFile, AnExportKeepsTheUsualMode) {
    const ScopedUmask umask;
    TempDir dir;
    ASSERT_TRUE(FeatureFile::writeAtomically(dir.file("export.json"), "{}"));
    EXPECT_EQ(fileMode(dir.file("export.json")), 0644);
}

} // namespace
