/*
 * Feeds dpkg status text, held in memory, to the parser and compares the packages it returns,
 * keyed by name. The later test hands such a table to the update parser, which looks up the
 * installed version there. Sizes are given in KiB and come out in bytes, with 0 standing for
 * unknown.
 */
#include "platform/linux/DpkgStatus.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Takes its own copy because QBuffer reads through a pointer to a non-const array, which has to
// live until parsing ends.
QHash<QString, DistributionPackage> read(QByteArray text) {
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return readDpkgStatus(buffer);
}

// A description's line that reads like a field (" Installed-Size: 1") was
// taken for one.
TEST(DpkgStatus, InstalledPackagesWithTheirVersionsSizesAndWhetherTheSystemNeedsThem) {
    const QHash<QString, DistributionPackage> packages = read("Package: bash\n"
                                                              "Essential: yes\n"
                                                              "Status: install ok installed\n"
                                                              "Installed-Size: 7164\n"
                                                              "Version: 5.2.15-2+b2\n"
                                                              "Description: GNU Bourne Again SHell\n"
                                                              " Installed-Size: 1\n"
                                                              "\tVersion: 0.1\n"
                                                              "\n"
                                                              "Package: gone\n"
                                                              "Status: deinstall ok config-files\n"
                                                              "Version: 1.0\n"
                                                              "\n"
                                                              "Package: libc6\n"
                                                              "Priority: required\n"
                                                              "Status: install ok installed\n"
                                                              "Version: 2.36-9\n");
    // Two of three paragraphs count: "gone" has only its configuration files left, so its status
    // keeps it out.
    EXPECT_EQ(packages.size(), 2);
    // 7164 KiB become 7335936 bytes. The indented lines, one led by a space and one by a tab,
    // continue the description and must not overwrite size or version.
    EXPECT_EQ(packages.value("bash"), (DistributionPackage{"bash", "5.2.15-2+b2", 7164 * 1024, true}));
    // Without an Installed-Size the size is 0, and "Priority: required" marks a package as needed
    // just as "Essential: yes" does. This paragraph also ends with the text, with no blank line to
    // close it.
    EXPECT_EQ(packages.value("libc6"), (DistributionPackage{"libc6", "2.36-9", 0, true}));
}

// A size past what a byte count holds overflowed into any number.
TEST(DpkgStatus, ASizeNoDiskHoldsCountsAsUnknown) {
    // The second value is 2^53 + 1: it fits 64 bits as KiB, but times 1024 it is 2^63 + 1024, past
    // the largest signed value.
    for (const char* size : {"9223372036854775807", "9007199254740993", "-4", "lots"}) {
        SCOPED_TRACE(size);
        const QHash<QString, DistributionPackage> packages =
            read(QByteArray("Package: big\nStatus: install ok installed\nInstalled-Size: ") + size + "\n");
        EXPECT_EQ(packages.value("big").installedSize, 0);
    }
}

TEST(DpkgStatus, AnUpdateNamesThePackageItsVersionAndWhatIsInstalled) {
    const QHash<QString, DistributionPackage> installed{{"bash", {"bash", "5.2.15-2", 0, true}}};
    EXPECT_EQ(packageUpdate("bash;5.2.21-1;amd64;debian-security", installed),
              (PackageUpdate{"bash", "5.2.15-2", "5.2.21-1", "bash;5.2.21-1;amd64;debian-security"}));
    // Two fields are enough, and a package that is not installed gets an empty installed version.
    EXPECT_EQ(packageUpdate("new;1", installed), (PackageUpdate{"new", "", "1", "new;1"}));
}

} // namespace
