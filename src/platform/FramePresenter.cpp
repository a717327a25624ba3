#include "platform/FramePresenter.h"

#include <QImage>

void KeptFrames::setPresenter(FramePresenter& presenter) {
    if (&presenter == presenter_)
        return;
    clear();
    presenter_ = &presenter;
}

FramePresenter::Kept KeptFrames::keep(QWidget& widget, const QImage& image) {
    if (image.isNull())
        return 0;
    const auto bits = [&image](size_t seed) {
        return qHashMulti(qHashBits(image.constBits(), size_t(image.sizeInBytes()), seed), image.width(),
                          image.height(), image.bytesPerLine());
    };
    const std::pair<size_t, size_t> hash{bits(0), bits(0x9e3779b97f4a7c15u)};
    if (const auto found = byPixels_.constFind(hash); found != byPixels_.constEnd())
        return found.value();
    if (kept_.size() >= limit_)
        clear();
    const FramePresenter::Kept frame = presenter_->keep(widget, image);
    if (!frame)
        return 0;
    byPixels_.insert(hash, frame);
    kept_.append(frame);
    return frame;
}

void KeptFrames::clear() {
    for (const FramePresenter::Kept frame : std::as_const(kept_))
        presenter_->release(frame);
    kept_.clear();
    byPixels_.clear();
}
