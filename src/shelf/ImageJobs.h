#pragma once

#include "platform/ImageEngine.h"
#include "shelf/ShelfStore.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

// The image jobs started from the shelf: each runs the engine off the main
// thread, one image at a time, files every output on the shelf and tells the
// outcome in exactly one toast.
namespace ImageJobs {

using Toast = std::function<void(const QString&)>;

// The source's file name without its extension.
QString baseName(const QString& path);
// The name a conversion files under: " (compressed)" when the extension stays.
QString convertedName(const QString& sourcePath, ImageFormat target);
// The convert toast.
QString summary(int saved, int failed, qint64 bytesBefore, qint64 bytesAfter, ImageFormat format);
// "Cropped to W × H", the requested size with its fractions dropped.
QString croppedText(const QRectF& rect);

void convertAll(const QList<ShelfItem>& items, const ImageOptions& options, bool replace, ShelfStore& shelf,
                ImageEngine& engine, Toast toast, std::function<void(int saved)> progress = {},
                std::function<void()> done = {});
void removeBackground(const ShelfItem& item, ShelfStore& shelf, ImageEngine& engine, Toast toast,
                      std::function<void()> done = {});
void crop(const ShelfItem& item, const QRectF& rect, bool replace, ShelfStore& shelf, ImageEngine& engine,
          Toast toast, std::function<void(bool filed)> done = {});

// Runs `work` on a worker and hands its result to `then` on the main thread,
// unless `context` is gone by then.
void offMainThread(QObject* context, std::function<ImageBytes()> work, std::function<void(ImageBytes)> then);

} // namespace ImageJobs
