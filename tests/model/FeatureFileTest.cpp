#include "model/FeatureFile.h"
#include "support/FileMode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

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

// A file the user asked for elsewhere (an export) keeps the usual mode.
TEST(FeatureFile, AnExportKeepsTheUsualMode) {
    const ScopedUmask umask;
    TempDir dir;
    ASSERT_TRUE(FeatureFile::writeAtomically(dir.file("export.json"), "{}"));
    EXPECT_EQ(fileMode(dir.file("export.json")), 0644);
}

} // namespace
