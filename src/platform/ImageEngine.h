#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The six output formats, in the order every list of them uses.
enum class ImageFormat { jpeg, png, webp, heic, avif, tiff };

// The name of output files: the format's name, "jpg" for JPEG.
inline QString imageFileExtension(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::png:
        return QStringLiteral("png");
    case ImageFormat::webp:
        return QStringLiteral("webp");
    case ImageFormat::heic:
        return QStringLiteral("heic");
    case ImageFormat::avif:
        return QStringLiteral("avif");
    case ImageFormat::tiff:
        return QStringLiteral("tiff");
    }
    return {};
}

// The options of one conversion.
struct ImageOptions {
    ImageFormat format = ImageFormat::jpeg;
    double quality = 0.72;      // 0 ... 1; ignored for png and tiff
    std::optional<int> maxSide; // longest side in pixels; never enlarges
    bool stripMetadata = true;
    bool operator==(const ImageOptions&) const = default;
};

// What a probe of one file finds, as the image is displayed (a quarter turn
// in the orientation swaps width and height).
struct ImageInfo {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::optional<ImageFormat> format; // none for any other type (GIF, BMP, ...)
    qint64 bytes = 0;
    bool operator==(const ImageInfo&) const = default;
};

enum class ImageFailure { unreadable, encode, noSubject };

// Encoded bytes, or why there are none.
struct ImageBytes {
    QByteArray bytes;
    std::optional<ImageFailure> failure;
    QString fileExtension; // the crop's output extension
    bool ok() const { return !failure.has_value(); }
};

// The pixel work of the shelf's image tools. Stateless apart from the list of
// formats this machine writes, found once; every call may run on any thread.
class ImageEngine {
public:
    virtual ~ImageEngine() = default;

    // Output formats besides WebP that the codecs really write, in case order.
    virtual QList<ImageFormat> codecWritable() = 0;
    // Whether a file of this extension is an image the decoder reads.
    virtual bool readsExtension(const QString& lowerSuffix) = 0;
    // Reads the header only.
    virtual std::optional<ImageInfo> info(const QString& path) = 0;
    // Upright, longest side at most maxSide and never larger than the image.
    // Null on failure.
    virtual QImage load(const QString& path, std::optional<int> maxSide) = 0;
    virtual ImageBytes convert(const QString& path, const ImageOptions& options) = 0;
    // `rect` in pixels of the upright full-size image.
    virtual ImageBytes crop(const QString& path, const QRectF& rect) = 0;
    // PNG bytes of the image with everything but its subject transparent.
    virtual ImageBytes removeBackground(const QString& path) = 0;
    // Whether the engine is there at all: it comes in a package of its own
    // (tallyo-image-tools), which may not be installed.
    virtual bool installed() { return true; }

    // The machine's engine, loaded on first use.
    static ImageEngine& system();
};
