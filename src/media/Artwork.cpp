/*
 * Draws a cover image centre-cropped into a rounded square, or a note on a faint ground when the
 * image is null. The static paint draws one image; Fade calls it once at rest and twice during a
 * cross-fade, and the widget's own painting goes through Fade.
 */
#include "media/Artwork.h"

#include "ui/Motion.h"
#include "ui/Paint.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

Artwork::Artwork(const QImage& image, double size, double radius, QWidget* parent)
    : QWidget(parent), image_(image), size_(size), radius_(radius) {
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void Artwork::setImage(const QImage& image) {
    image_ = image;
    update();
}

// A 640x480 image gives the square (80, 0, 480, 480).
QRectF Artwork::cropOf(const QSize& image) {
    const double w = image.width(), h = image.height();
    const double side = std::min(w, h);
    return QRectF((w - side) / 2, (h - side) / 2, side, side);
}

void Artwork::paint(QPainter& p, const QRectF& rect, const QImage& image, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    p.setClipPath(clip);
    if (!image.isNull()) {
        p.drawImage(rect, image, cropOf(image.size()));
    } else {
        p.fillPath(clip, whiteAt(int(255 * 0.1) / 255.0));
        Symbols::draw(p, rect, QStringLiteral("music.note"), 0.4 * rect.width(), QFont::Normal,
                      whiteAt(int(255 * 0.5) / 255.0));
    }
    p.restore();
}

void Artwork::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fade_.paint(p, QRectF(0, 0, size_, size_), image_, radius_);
}

Artwork::Fade::Fade(QWidget* owner) : value_(new SpringValue(owner, springSnappy(), 1)) {
    value_->animation()->setObjectName(QStringLiteral("artworkFade"));
}

void Artwork::Fade::paint(QPainter& p, const QRectF& rect, const QImage& image, double radius) {
    // Cache keys are compared, not pixels, so an equal picture held in a separately made image
    // still fades.
    const bool changed = image.cacheKey() != shown_.cacheKey() && !(image.isNull() && shown_.isNull());
    if (changed && !painted_) {
        // What the view finds when it first comes on screen just shows.
        shown_ = image;
    } else if (changed) {
        // A change in mid-fade fades from the last cover set. Finishing at 0 before aiming at 1
        // starts the fade from its beginning.
        previous_ = shown_;
        shown_ = image;
        value_->setTarget(0);
        value_->finish();
        value_->setTarget(1);
    }
    painted_ = true;
    const double t = std::clamp(value_->value(), 0.0, 1.0);
    if (t >= 1.0 || !value_->moving()) {
        Artwork::paint(p, rect, shown_, radius);
        return;
    }
    // The static paint sets no opacity, so these carry into it: at t = 0.25 the old cover is drawn
    // at 0.75, then the new one over it at 0.25.
    p.save();
    p.setOpacity(1.0 - t);
    Artwork::paint(p, rect, previous_, radius);
    p.setOpacity(t);
    Artwork::paint(p, rect, shown_, radius);
    p.restore();
}
