#pragma once

#include "platform/ImageEngine.h"

#include <mutex>

// Decoding, encoding and cropping through libvips, WebP through libwebp, the
// subject mask through OpenCV's saliency and GrabCut.
class VipsImageEngine final : public ImageEngine {
public:
    VipsImageEngine();
    QList<ImageFormat> codecWritable() override;
    bool readsExtension(const QString& lowerSuffix) override;
    std::optional<ImageInfo> info(const QString& path) override;
    QImage load(const QString& path, std::optional<int> maxSide) override;
    ImageBytes convert(const QString& path, const ImageOptions& options) override;
    ImageBytes crop(const QString& path, const QRectF& rect) override;
    ImageBytes removeBackground(const QString& path) override;

private:
    std::once_flag writableOnce_;
    QList<ImageFormat> writable_;
};
