#include "shelf/Thumbnails.h"

#include "support/FakeImageEngine.h"
#include "support/FifoWriter.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG tEXt chunk as libpng writes it (Qt's own writer would split the key
// at its colons).
QByteArray textChunk(const QByteArray& key, const QByteArray& value) {
    const QByteArray body = "tEXt" + key + '\0' + value;
    QByteArray chunk;
    const quint32 length = quint32(body.size() - 4);
    for (int shift : {24, 16, 8, 0})
        chunk.append(char((length >> shift) & 0xFF));
    chunk += body;
    const quint32 crc = crc32(body);
    for (int shift : {24, 16, 8, 0})
        chunk.append(char((crc >> shift) & 0xFF));
    return chunk;
}

// A thumbnail as the freedesktop cache stores it: named by the MD5 of the
// file's URI, stamped with the file's modification time.
void cache(const QString& root, const QString& size, const QString& path, qint64 mtime, const QColor& color) {
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    QDir().mkpath(root + "/" + size);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // Before the pixels, where thumbnailers put them.
    png.insert(png.indexOf("IDAT") - 4,
               textChunk("Thumb::URI", uri) + textChunk("Thumb::MTime", QByteArray::number(mtime)));
    QFile file(root + "/" + size + "/" + QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() +
               ".png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
}

} // namespace

TEST(Thumbnails, TheCacheIsReadOnlyWhenFresh) {
    TempDir dir;
    const QString root = dir.file("thumbnails");
    const QString doc = dir.write("report.pdf", "%PDF");
    const qint64 mtime = QFileInfo(doc).lastModified().toSecsSinceEpoch();
    EXPECT_TRUE(Thumbnails::cached(doc, root).isNull());
    cache(root, "normal", doc, mtime - 60, Qt::red); // made before the file last changed
    EXPECT_TRUE(Thumbnails::cached(doc, root).isNull());
    cache(root, "large", doc, mtime, Qt::green);
    const QImage fresh = Thumbnails::cached(doc, root);
    ASSERT_FALSE(fresh.isNull());
    EXPECT_EQ(fresh.pixelColor(0, 0), QColor(Qt::green));
}

TEST(Thumbnails, ImagesAreDecodedAtTheCardsSize) {
    TempDir dir;
    FakeImageEngine engine;
    const QString photo = dir.write("photo.jpg", "jpeg");
    engine.infos.insert(photo, {4000, 3000, false, ImageFormat::jpeg, 4});
    const QImage thumb = Thumbnails::make(photo, QSize(480, 352), engine);
    EXPECT_EQ(thumb.size(), QSize(469, 352));
    // Not an image and nothing cached: the card shows the type's icon.
    EXPECT_TRUE(Thumbnails::make(dir.write("notes.txt", "x"), QSize(480, 352), engine).isNull());
}

TEST(Thumbnails, AFifoNamedLikeAnImageIsNotDecoded) {
    TempDir dir;
    FakeImageEngine engine;
    const QString pipe = dir.file("pipe.jpg");
    FifoWriter fifo(pipe, "jpeg");
    ASSERT_TRUE(fifo.made());
    engine.infos.insert(pipe, {400, 300, false, ImageFormat::jpeg, 4});
    EXPECT_TRUE(Thumbnails::make(pipe, QSize(480, 352), engine).isNull());
}

// Another program writes the cache: a FIFO named like an entry is passed over
// (a read of it would wait for a writer, and the quit with it), and the next
// size is used.
TEST(Thumbnails, AFifoInTheCacheIsPassedOver) {
    TempDir dir;
    const QString root = dir.file("thumbnails");
    const QString doc = dir.write("report.pdf", "%PDF");
    const qint64 mtime = QFileInfo(doc).lastModified().toSecsSinceEpoch();
    cache(root, "x-large", doc, mtime, Qt::red);
    cache(root, "normal", doc, mtime, Qt::green);
    const QDir xlarge(root + "/x-large");
    const QString entry = xlarge.filePath(xlarge.entryList(QDir::Files).value(0));
    QFile red(entry);
    ASSERT_TRUE(red.open(QIODevice::ReadOnly));
    const QByteArray redPng = red.readAll();
    red.close();
    ASSERT_TRUE(QFile::remove(entry));
    FifoWriter fifo(entry, redPng);
    ASSERT_TRUE(fifo.made());
    const QImage found = Thumbnails::cached(doc, root);
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found.pixelColor(0, 0), QColor(Qt::green));
}
