#include "shelf/Thumbnails.h"

#include "shelf/ImageFormats.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

namespace Thumbnails {

QImage cached(const QString& path, const QString& cacheRoot) {
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    const QByteArray uri = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const qint64 mtime = file.lastModified().toSecsSinceEpoch();
    for (const char* size : {"x-large", "large", "normal"}) {
        QImageReader reader(QDir(cacheRoot).filePath(QString::fromLatin1(size) + u'/' + name));
        if (!reader.canRead())
            continue;
        // Stale once the file changed after it was made.
        if (reader.text(QStringLiteral("Thumb::MTime")).toLongLong() != mtime)
            continue;
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage make(const QString& path, const QSize& pixels, ImageEngine& engine) {
    if (ImageFormats::isImage(path, engine)) {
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

QIcon icon(const QString& path) {
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QFileInfo(path).isDir() ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    return icon;
}

} // namespace Thumbnails
