/*
 * Keeps a crop rectangle inside an image while it is dragged, resized or set to an aspect ratio,
 * in image pixels throughout. loaded() sets the image size that the other changes work within.
 * move() and resize() take the whole drag so far in view points plus the view scale, and both work
 * from the rectangle latched by start(), so endDrag() has to follow each gesture before the next
 * one begins.
 */
#include "shelf/CropGeometry.h"

#include <algorithm>

const QList<CropGeometry::Aspect>& CropGeometry::aspects() {
    static const QList<Aspect> list{Aspect::free,     Aspect::original, Aspect::square, Aspect::fourThree,
                                    Aspect::threeTwo, Aspect::wide,     Aspect::tall};
    return list;
}

QString CropGeometry::label(Aspect aspect) {
    switch (aspect) {
    case Aspect::free:
        return QStringLiteral("Free");
    case Aspect::original:
        return QStringLiteral("Original");
    case Aspect::square:
        return QStringLiteral("1:1");
    case Aspect::fourThree:
        return QStringLiteral("4:3");
    case Aspect::threeTwo:
        return QStringLiteral("3:2");
    case Aspect::wide:
        return QStringLiteral("16:9");
    case Aspect::tall:
        return QStringLiteral("9:16");
    }
    return {};
}

std::optional<CropGeometry::Aspect> CropGeometry::aspectFromLabel(const QString& text) {
    for (Aspect a : aspects())
        if (label(a) == text)
            return a;
    return std::nullopt;
}

std::optional<double> CropGeometry::ratio(Aspect aspect, const QSizeF& pixels) {
    switch (aspect) {
    case Aspect::free:
        return std::nullopt;
    case Aspect::original:
        if (pixels.height() <= 0)
            return std::nullopt;
        return pixels.width() / pixels.height();
    case Aspect::square:
        return 1.0;
    case Aspect::fourThree:
        return 4.0 / 3.0;
    case Aspect::threeTwo:
        return 1.5;
    case Aspect::wide:
        return 16.0 / 9.0;
    case Aspect::tall:
        return 0.5625;
    }
    return std::nullopt;
}

// The smaller of the two ratios lets both sides fit: 4000 × 2000 in 800 × 600 gives min(0.2, 0.3)
// = 0.2.
double CropGeometry::fitScale(const QSizeF& available, const QSizeF& pixels) {
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return 1;
    return std::min(available.width() / pixels.width(), available.height() / pixels.height());
}

void CropGeometry::loaded(const QSizeF& size) {
    pixels = size;
    crop = QRectF(QPointF(0, 0), size);
    aspect = Aspect::free;
}

// Latches the crop on the first call of a drag. The translation is measured from the press, so
// adding it to the live crop would count earlier movement again.
QRectF CropGeometry::start() {
    if (!dragStart)
        dragStart = crop;
    return *dragStart;
}

void CropGeometry::move(const QPointF& translation, double scale) {
    const QRectF s = start();
    double x = s.left() + translation.x() / scale;
    double y = s.top() + translation.y() / scale;
    x = std::min(std::max(x, 0.0), pixels.width() - s.width());
    y = std::min(std::max(y, 0.0), pixels.height() - s.height());
    crop = QRectF(x, y, s.width(), s.height());
}

void CropGeometry::resize(Corner corner, const QPointF& translation, double scale) {
    const QRectF s = start();
    const double dx = translation.x() / scale, dy = translation.y() / scale;
    const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    const bool top = corner == Corner::topLeft || corner == Corner::topRight;
    // The corner opposite the dragged one stays fixed, and the size is measured from it towards
    // the pointer.
    const double anchorX = left ? s.right() : s.left();
    const double anchorY = top ? s.bottom() : s.top();
    const double draggedX = left ? s.left() + dx : s.right() + dx;
    const double draggedY = top ? s.top() + dy : s.bottom() + dy;
    double width = left ? anchorX - draggedX : draggedX - anchorX;
    double height = top ? anchorY - draggedY : draggedY - anchorY;
    const double roomX = left ? anchorX : pixels.width() - anchorX;
    const double roomY = top ? anchorY : pixels.height() - anchorY;
    // The room is applied last, so with under 16 pixels left the image edge wins over minSide.
    width = std::min(std::max(width, minSide), roomX);
    height = std::min(std::max(height, minSide), roomY);
    if (const std::optional<double> r = ratio(aspect, pixels)) {
        // The side that is too long for the ratio gives way: 350 × 250 with the square preset
        // becomes 250 × 250.
        if (width / height > *r)
            width = height * *r;
        else
            height = width / *r;
        if (width > roomX) {
            width = roomX;
            height = width / *r;
        }
        if (height > roomY) {
            height = roomY;
            width = height * *r;
        }
    }
    crop = QRectF(left ? anchorX - width : anchorX, top ? anchorY - height : anchorY, width, height);
}

void CropGeometry::apply(Aspect preset) {
    aspect = preset;
    const std::optional<double> r = ratio(preset, pixels);
    // Free has no ratio, so it is recorded and the crop stays as it is.
    if (!r)
        return;
    // The largest rectangle of this ratio that fits the image, whatever size the crop had: for a
    // 1200 × 800 image, square starts as 1200 × 1200 and ends as 800 × 800.
    double width = pixels.width();
    double height = width / *r;
    if (pixels.height() < height) {
        height = pixels.height();
        width = height * *r;
    }
    const QPointF centre = crop.center();
    // Centred on the old crop, then pushed back inside: with a centre at x 1100 in that image, 700
    // becomes 400.
    double x = std::min(std::max(centre.x() - width / 2, 0.0), pixels.width() - width);
    double y = std::min(std::max(centre.y() - height / 2, 0.0), pixels.height() - height);
    crop = QRectF(x, y, width, height);
}

void CropGeometry::reset() {
    aspect = Aspect::free;
    crop = QRectF(QPointF(0, 0), pixels);
}

// Comparing sizes is enough, since a crop as large as the image has only one place inside it. An
// empty crop counts as unchanged too, as it leaves nothing to save.
bool CropGeometry::isUnchanged() const {
    return (crop.width() == pixels.width() && crop.height() == pixels.height()) || crop.width() <= 0 ||
           crop.height() <= 0;
}

QString CropGeometry::readout() const {
    if (pixels.isEmpty())
        return {};
    return QString::number(qint64(crop.width())) + QStringLiteral(" × ") +
           QString::number(qint64(crop.height())) + QStringLiteral(" px");
}
