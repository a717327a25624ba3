/*
 * Supplies the names, texts and order of the image formats and decides which format to propose and
 * which files count as images. all() fixes the order, and writable() walks it, so its result comes
 * out the same way whatever order the codecs report. The file tests go by the name's extension and
 * don't look at the content.
 */
#include "shelf/ImageFormats.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace ImageFormats {

const QList<ImageFormat>& all() {
    static const QList<ImageFormat> formats{ImageFormat::jpeg, ImageFormat::png,  ImageFormat::webp,
                                            ImageFormat::heic, ImageFormat::avif, ImageFormat::tiff};
    return formats;
}

QString rawValue(ImageFormat format) {
    return format == ImageFormat::jpeg ? QStringLiteral("jpeg") : imageFileExtension(format);
}

QString label(ImageFormat format) {
    return rawValue(format).toUpper();
}

QString blurb(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return QStringLiteral("Works everywhere");
    case ImageFormat::png:
        return QStringLiteral("Lossless, keeps transparency");
    case ImageFormat::webp:
        return QStringLiteral("Small, works in every browser");
    case ImageFormat::heic:
        return QStringLiteral("Half the size of JPEG, Apple devices");
    case ImageFormat::avif:
        return QStringLiteral("Smallest files, modern browsers");
    case ImageFormat::tiff:
        return QStringLiteral("Lossless, for print and editing");
    }
    return {};
}

// Matches exactly, so "jpeg" is found and "JPEG" is not.
std::optional<ImageFormat> fromRawValue(const QString& raw) {
    for (ImageFormat format : all())
        if (rawValue(format) == raw)
            return format;
    return std::nullopt;
}

QList<ImageFormat> writable(const QList<ImageFormat>& codecWritable) {
    QList<ImageFormat> list;
    for (ImageFormat format : all())
        if (format == ImageFormat::webp || codecWritable.contains(format))
            list.append(format);
    return list;
}

QList<ImageFormat> writable(ImageEngine& engine) {
    return writable(engine.codecWritable());
}

ImageFormat suggested(const std::optional<ImageInfo>& info, const QList<ImageFormat>& writable) {
    if (!info)
        return ImageFormat::jpeg;
    // PNG and TIFF are left out here so that lossless sources fall through to the alpha test: an
    // opaque TIFF becomes JPEG, while a PNG with alpha becomes HEIC, or stays PNG if HEIC can't be
    // written.
    if (info->format && *info->format != ImageFormat::png && *info->format != ImageFormat::tiff &&
        writable.contains(*info->format))
        return *info->format; // stays in its own lossy format
    if (!info->hasAlpha)
        return ImageFormat::jpeg;
    return writable.contains(ImageFormat::heic) ? ImageFormat::heic : ImageFormat::png;
}

bool looksLikeImage(const QString& path) {
    if (QFileInfo(path).suffix().isEmpty())
        return false;
    static const QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The prefix alone already rejects application/pdf; the second test catches image types that
    // the MIME database derives from PDF.
    return type.name().startsWith(u"image/") && !type.inherits(QStringLiteral("application/pdf"));
}

bool isImage(const QString& path, ImageEngine& engine) {
    // The suffix is lowered for the engine, so "PHOTO.JPG" asks about "jpg".
    return looksLikeImage(path) && engine.readsExtension(QFileInfo(path).suffix().toLower());
}

} // namespace ImageFormats
