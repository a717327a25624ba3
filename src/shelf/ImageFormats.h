#pragma once

#include "platform/ImageEngine.h"

#include <QList>
#include <QString>

#include <optional>

// The words and choices every image tool shares.
namespace ImageFormats {

// Every format, in case order.
const QList<ImageFormat>& all();
QString rawValue(ImageFormat format); // "jpeg", "png", ...
QString label(ImageFormat format);    // "JPEG", "PNG", ...
QString blurb(ImageFormat format);
std::optional<ImageFormat> fromRawValue(const QString& raw);

// WebP (always: libwebp writes it) and whatever the codecs write, in case order.
QList<ImageFormat> writable(const QList<ImageFormat>& codecWritable);
QList<ImageFormat> writable(ImageEngine& engine);

// The format a conversion proposes for an image.
ImageFormat suggested(const std::optional<ImageInfo>& info, const QList<ImageFormat>& writable);

// A file the image tools can work on: an image type by its extension that
// the engine reads; never a PDF.
bool isImage(const QString& path, ImageEngine& engine);
// An image type by its extension, whatever reads it; never a PDF.
bool looksLikeImage(const QString& path);

} // namespace ImageFormats
