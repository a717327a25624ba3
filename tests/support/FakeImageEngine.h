/*
 * Serves image probes, pixels and encoded bytes from tables keyed by path, without opening files.
 * load() paints a plain picture sized from the probe table, while convert(), crop() and
 * removeBackground() hand back stored bytes. The mutex covers the lookups and recording inside
 * these calls, not direct access to the public fields.
 */
#pragma once

#include "platform/ImageEngine.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

// An image engine that answers from tables: a path's probe and the bytes
// each operation gives; anything not in a table fails as unreadable.
class FakeImageEngine final : public ImageEngine {
public:
    QList<ImageFormat> writableFormats{ImageFormat::jpeg, ImageFormat::png, ImageFormat::tiff};
    QHash<QString, ImageInfo> infos;
    QHash<QString, QByteArray> outputs; // by source path (convert)
    QHash<QString, ImageBytes> special; // by source path (crop, removeBackground)

    bool present = true; // false: as without the image tools' package

    QList<ImageFormat> codecWritable() override { return writableFormats; }
    bool installed() override { return present; }
    bool readsExtension(const QString& suffix) override {
        return QStringList{"jpg", "jpeg", "png", "webp", "gif", "tif", "tiff", "heic", "avif"}.contains(
            suffix);
    }
    std::optional<ImageInfo> info(const QString& path) override {
        QMutexLocker lock(&mutex_);
        if (!infos.contains(path))
            return std::nullopt;
        return infos.value(path);
    }
    QImage load(const QString& path, std::optional<int> maxSide) override {
        // info() locks the mutex itself; holding it here too would deadlock, since QMutex is not
        // recursive.
        const std::optional<ImageInfo> i = info(path);
        if (!i)
            return {};
        const int longest = std::max(i->width, i->height);
        // Only ever shrinks: 4000 x 3000 with maxSide 1000 gives 0.25, hence 1000 x 750.
        const double scale = maxSide && *maxSide < longest ? double(*maxSide) / longest : 1.0;
        // At least one pixel per side: 4000 x 2 at 0.25 would otherwise truncate to height 0, a
        // null image.
        QImage image(std::max(1, int(i->width * scale)), std::max(1, int(i->height * scale)),
                     QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        return image;
    }
    ImageBytes convert(const QString& path, const ImageOptions& options) override {
        QMutexLocker lock(&mutex_);
        // Recorded before the lookup, so failed conversions are listed too.
        converted.append(path);
        lastOptions = options;
        if (!outputs.contains(path))
            return {{}, ImageFailure::unreadable, {}};
        return {outputs.value(path), {}, {}};
    }
    ImageBytes crop(const QString& path, const QRectF& rect) override {
        QMutexLocker lock(&mutex_);
        lastRect = rect;
        // Shares its table with removeBackground(), so one path gives the same bytes for both.
        return special.value(path, ImageBytes{{}, ImageFailure::unreadable, {}});
    }
    ImageBytes removeBackground(const QString& path) override {
        QMutexLocker lock(&mutex_);
        return special.value(path, ImageBytes{{}, ImageFailure::unreadable, {}});
    }

    QStringList converted;
    ImageOptions lastOptions;
    QRectF lastRect;

private:
    QMutex mutex_;
};
