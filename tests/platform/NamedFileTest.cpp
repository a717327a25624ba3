#include "platform/NamedFile.h"
#include "support/FifoWriter.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A file of `size` bytes that holds no blocks but its first few.
QString sparse(const TempDir& dir, const QString& name, qint64 size) {
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"head\": 1}");
    EXPECT_TRUE(f.resize(size));
    return f.fileName();
}

TEST(NamedFile, TakesOnlyARegularFileWithinItsBound) {
    TempDir dir;
    const QByteArray text = "[Desktop Entry]\nName=Notes\n";
    dir.write("entry.desktop", text);
    dir.write("empty.json", {});
    // Whoever opens the FIFO to read gets its bytes: a reader that should
    // have refused it is caught by what it returns, not by hanging.
    FifoWriter fifo(dir.file("fifo.json"), text);
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(dir.file("fifo.json"), dir.file("link.desktop")));
    QDir(dir.path()).mkdir("folder");

    struct Case {
        const char* name;
        QString path;
        qint64 bound;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"a regular file", dir.file("entry.desktop"), 1024, text},
        {"one exactly at its bound", dir.file("entry.desktop"), text.size(), text},
        {"one a byte past it", dir.file("entry.desktop"), text.size() - 1, std::nullopt},
        {"an empty one", dir.file("empty.json"), 1024, QByteArray()},
        {"a sparse one past its bound", sparse(dir, "huge.json", (qint64(64) << 20) + 1), qint64(64) << 20,
         std::nullopt},
        {"a FIFO", dir.file("fifo.json"), 1024, std::nullopt},
        {"a link to a FIFO", dir.file("link.desktop"), 1024, std::nullopt},
        {"a device", QStringLiteral("/dev/zero"), 1024, std::nullopt},
        {"a folder", dir.file("folder"), 1024, std::nullopt},
        {"nothing", dir.file("missing.json"), 1024, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namedFile::read(c.path, c.bound), c.expected) << c.name;

    QFile file;
    EXPECT_FALSE(namedFile::open(file, dir.file("fifo.json"), 1024));
    EXPECT_FALSE(file.isOpen());
    ASSERT_TRUE(namedFile::open(file, dir.file("entry.desktop"), 1024));
    EXPECT_EQ(file.readAll(), text) << "what open() gives reads blocking, as any file";
}

// The kernel's pseudo-files report a size of 0 (/proc) or a page (/sys)
// whatever they hold: they are read to their end, within the bound.
TEST(NamedFile, ReadsPseudoFilesToTheirEnd) {
    const std::optional<QByteArray> status = namedFile::read(QStringLiteral("/proc/self/status"), 64 * 1024);
    ASSERT_TRUE(status);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/self/status")).size(), 0);
    EXPECT_TRUE(status->startsWith("Name:")) << status->left(80).constData();
    EXPECT_TRUE(status->contains("\nPid:"));
    EXPECT_FALSE(namedFile::read(QStringLiteral("/proc/self/status"), 16)) << "past the bound, still refused";

    const QString online = QStringLiteral("/sys/devices/system/cpu/online");
    if (!QFileInfo(online).isFile())
        GTEST_SKIP() << "no sysfs here";
    const std::optional<QByteArray> cpus = namedFile::read(online, 4096);
    ASSERT_TRUE(cpus);
    EXPECT_FALSE(cpus->isEmpty());
    EXPECT_TRUE(cpus->endsWith('\n'));
    EXPECT_LT(cpus->size(), 4096);
}

} // namespace
