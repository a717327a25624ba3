#pragma once

#include "platform/ImageEngine.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace Thumbnails {

// The picture of a file at most `pixels` large: images decoded at that size,
// other files from the freedesktop thumbnail cache when it holds a fresh one.
// Null when there is none (the card shows the type's icon, FileDrag::typeIcon). Runs on any thread.
QImage make(const QString& path, const QSize& pixels, ImageEngine& engine);

// A fresh cached thumbnail in `cacheRoot` (~/.cache/thumbnails), or null.
QImage cached(const QString& path, const QString& cacheRoot);

} // namespace Thumbnails
