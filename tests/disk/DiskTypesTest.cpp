/*
 * Checks the plain helpers behind the disk report, with no files involved: path and size texts,
 * kinds by extension, group totals and what a duplicate set can free. The reports and sets are
 * built by hand, so each expected sum can be worked out from the numbers beside it.
 */
#include "disk/DiskTypes.h"

#include <gtest/gtest.h>

TEST(DiskTypes, AbbreviatesOnlyTheHomeFolderAndBelow) {
    EXPECT_EQ(DiskText::abbreviatePath("/home/ann", "/home/ann"), "~");
    EXPECT_EQ(DiskText::abbreviatePath("/home/ann/Documents/a", "/home/ann"), "~/Documents/a");
    // /home/anna begins with the same letters as /home/ann, so a match must end at a slash or at
    // the end of the path.
    EXPECT_EQ(DiskText::abbreviatePath("/home/anna/x", "/home/ann"), "/home/anna/x");
    EXPECT_EQ(DiskText::abbreviatePath("/opt/x", "/home/ann"), "/opt/x");
}

TEST(DiskTypes, KindsByLowerCaseExtension) {
    EXPECT_EQ(DiskKinds::byExtension("jpg"), DiskKind::images);
    EXPECT_EQ(DiskKinds::byExtension(QString("JPG").toLower()), DiskKind::images);
    // The lookup does not fold case; callers must lower the extension first.
    EXPECT_EQ(DiskKinds::byExtension("JPG"), std::nullopt);
    EXPECT_EQ(DiskKinds::byExtension("sparseimage"), DiskKind::archives);
    EXPECT_EQ(DiskKinds::byExtension("exe"), std::nullopt);
}

TEST(DiskTypes, SafeGroupsAndTotalsCountEachPathOnce) {
    DiskReport r;
    for (const CleanGroupID id : CleanGroups::all())
        r.groups.append({id, {}});
    r.groups[int(CleanGroupID::caches)].items = {{"/h/.cache/a", 10, 1}};
    EXPECT_EQ(r.groupsSafe(true).size(), 1);
    EXPECT_EQ(r.groupsSafe(true).first().id, CleanGroupID::caches);
    EXPECT_TRUE(r.groupsSafe(false).isEmpty());

    r.groups[int(CleanGroupID::nodeModules)].items = {{"/h/.cache/a", 10, 1}, {"/h/w/node_modules", 30, 9}};
    r.groups[int(CleanGroupID::untouched)].items = {{"/h/old.iso", 5, 1}};
    r.groups[int(CleanGroupID::diskImages)].items = {{"/h/old.iso", 5, 1}, {"/h/new.iso", 7, 1}};
    // /h/.cache/a is in two groups but counts once: 10 + 30 = 40, not 50. Likewise 5 + 7 = 12
    // below.
    EXPECT_EQ(r.totalSafe(true), 40);
    EXPECT_EQ(r.totalSafe(false), 12);
    const QList<CleanGroup> review = r.groupsSafe(false);
    ASSERT_EQ(review.size(), 2);
    EXPECT_EQ(review[0].id, CleanGroupID::diskImages);
}

TEST(DiskTypes, ReclaimableLeavesOutTheKeptCopyAndClones) {
    DupGroup g{{{"/a", 100, false}, {"/b", 100, true}, {"/c", 100, true}}};
    // The first file is kept and the other two are clones, so removing them frees nothing until
    // the independent /d joins.
    EXPECT_EQ(g.reclaimable(), 0);
    g.files.append({"/d", 100, false});
    EXPECT_EQ(g.reclaimable(), 100);
    EXPECT_EQ(g.id(), "/a");
}

TEST(DiskTypes, ByteTextsAndDigestHex) {
    EXPECT_EQ(DiskText::formatBytes(1), "1 byte");
    EXPECT_EQ(DiskText::formatBytes(999), "999 bytes");
    EXPECT_EQ(DiskText::formatBytes(1'100'000'000), "1.1 GB");
    EXPECT_EQ(DiskText::formatBytes(300'000'000), "300 MB");
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string.
    EXPECT_EQ(DiskText::hexString(QByteArray("\x00\xab\x0f", 3)), (QStringList{"00", "ab", "0f"}));
}
