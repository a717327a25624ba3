#include "shelf/Thumbnails.h"

#include "shelf/ImageFormats.h"
#include "platform/NamedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace Thumbnails {

std::optional<QByteArray> pngText(const QByteArray& png, const QByteArray& key) {
    qsizetype at = 8; // the signature
    while (at + 8 <= png.size()) {
        const quint32 length = (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
                               (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
        const QByteArray type = png.mid(at + 4, 4);
        if (length > quint32(png.size()) || at + 12 + qsizetype(length) > png.size())
            return std::nullopt;
        if (type == "tEXt") {
            const QByteArray body = png.mid(at + 8, length);
            const qsizetype zero = body.indexOf('\0');
            if (zero >= 0 && body.left(zero) == key)
                return body.mid(zero + 1);
        }
        if (type == "IEND")
            break;
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

QImage cached(const QString& path, const QString& cacheRoot) {
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const qint64 mtime = file.lastModified().toSecsSinceEpoch();
    for (const char* size : {"x-large", "large", "normal"}) {
        // Another program writes the cache: a FIFO there would hold the
        // worker, and the quit waiting for it, in open().
        const std::optional<QByteArray> read =
            namedFile::read(QDir(cacheRoot).filePath(QString::fromLatin1(size) + u'/' + name), cacheFileLimit);
        if (!read)
            continue;
        const QByteArray& png = *read;
        // Stale once the file changed after it was made.
        const std::optional<QByteArray> stamp = pngText(png, "Thumb::MTime");
        if (!stamp || stamp->toLongLong() != mtime)
            continue;
        const QImage image = QImage::fromData(png, "PNG");
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage make(const QString& path, const QSize& pixels, ImageEngine& engine) {
    // Only a regular file is decoded: a FIFO dropped on the shelf would hold
    // the worker (and the quit, which waits for it) in open().
    if (QFileInfo(path).isFile() && ImageFormats::isImage(path, engine)) {
        const QImage image = engine.load(path, std::max(pixels.width(), pixels.height()));
        if (!image.isNull())
            return image.width() > pixels.width() || image.height() > pixels.height()
                       ? image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : image;
    }
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/thumbnails");
    return cached(path, root);
}

} // namespace Thumbnails
