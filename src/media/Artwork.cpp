#include "media/Artwork.h"

#include "ui/Symbols.h"
#include "ui/Paint.h"

#include <QPainter>
#include <QPainterPath>

Artwork::Artwork(const QImage& image, double size, double radius, QWidget* parent)
    : QWidget(parent), image_(image), size_(size), radius_(radius) {
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void Artwork::setImage(const QImage& image) {
    image_ = image;
    update();
}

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
    paint(p, QRectF(0, 0, size_, size_), image_, radius_);
}
