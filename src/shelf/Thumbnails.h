#pragma once

#include "platform/ImageEngine.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace Thumbnails {

// The picture of a file at most `pixels` large: images decoded at that size,
// other files from the freedesktop thumbnail cache when it holds a fresh one.
// Null when there is none (the card shows the type's icon, FileDrag::typeIcon). Runs on any thread.
QImage make(const QString& path, const QSize& pixels, ImageEngine& engine);

// A cache entry is at most 1024 pixels a side: a file larger than this is none.
constexpr qint64 cacheFileLimit = 16 * 1024 * 1024;

// A tEXt entry of a PNG file, read from its chunks: Qt's reader splits keys
// at their colons, and the cache's keys are "Thumb::URI" and "Thumb::MTime".
std::optional<QByteArray> pngText(const QByteArray& png, const QByteArray& key);

// A fresh cached thumbnail in `cacheRoot` (~/.cache/thumbnails), or null.
QImage cached(const QString& path, const QString& cacheRoot);

} // namespace Thumbnails
