/*
 * Makes soft shadows by filling a path into an alpha mask, blurring the mask and then colouring
 * it. paintSoftShadow() looks in a small static cache and calls softShadowImage() only on a miss.
 * The cache has no lock, so painting with it must stay on one thread.
 */
#include "ui/Shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One pass of a running-sum box blur of half-width `r` along a line of `n`
// values `stride` apart.
void boxLine(uchar* data, int n, int stride, int r, std::vector<int>& line) {
    // Copied first, because the results overwrite `data` while later sums still need the old
    // values.
    line.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        line[size_t(i)] = data[i * stride];
    const int width = 2 * r + 1;
    // Places outside the line count as 0 but still count in the divisor: with `r` 1, the values 0,
    // 255, 0 become 85, 85, 85.
    int sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += (i >= 0 && i < n) ? line[size_t(i)] : 0;
    for (int i = 0; i < n; ++i) {
        data[i * stride] = uchar((sum + width / 2) / width);
        const int out = i - r;
        const int in = i + r + 1;
        sum += (in < n ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
    }
}

// Three box blurs in each direction: close to a Gaussian of `sigma` pixels.
void gaussianAlpha(QImage& alpha, double sigma) {
    if (sigma < 0.5)
        return;
    // A box of width w has variance (w * w - 1) / 12 and three passes add theirs up, which solved
    // for w gives the root here. For sigma 5, w is about 10.05 and `r` rounds to 5.
    const int r = std::max(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
    std::vector<int> line;
    const int w = alpha.width();
    const int h = alpha.height();
    const int stride = int(alpha.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxLine(alpha.scanLine(y), w, 1, r, line);
        // Columns step by bytesPerLine, which can exceed the width because rows are padded.
        for (int x = 0; x < w; ++x)
            boxLine(alpha.bits() + x, h, stride, r, line);
    }
}

struct CachedShadow {
    QPainterPath shape; // moved to its bounds' origin
    QColor color;
    double radius = 0;
    double scale = 0;
    QImage image;
    QPointF origin;
};

} // namespace

QImage softShadowImage(const QPainterPath& shape, const QColor& color, double radius, double scale,
                       QPointF* origin) {
    const double sigma = radius / 2;
    // Three deviations hold nearly all of the blur: radius 10 gives sigma 5 and 15 points of room
    // on each side.
    const double margin = std::ceil(3 * sigma);
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    *origin = bounds.topLeft();
    const QSize size(std::max(1, int(std::ceil(bounds.width() * scale))),
                     std::max(1, int(std::ceil(bounds.height() * scale))));
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }
    // The mask is in pixels, so the deviation is scaled too.
    gaussianAlpha(alpha, sigma * scale);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    const int r = color.red();
    const int g = color.green();
    const int b = color.blue();
    const double a = color.alphaF();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* in = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            out[x] = qPremultiply(qRgba(r, g, b, int(std::lround(in[x] * a))));
    }
    return result;
}

void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                     QPointF offset) {
    if (shape.isEmpty() || color.alpha() == 0)
        return;
    // Blurred at half the resolution: a shadow has no detail to lose.
    const double scale = 0.5;
    const QPointF at = shape.boundingRect().topLeft();
    // Place and offset stay out of the key, so a shape that only moves is not blurred again.
    const QPainterPath key = shape.translated(-at);
    static std::vector<CachedShadow> cache;
    auto it = std::find_if(cache.begin(), cache.end(), [&](const CachedShadow& c) {
        return c.color == color && c.radius == radius && c.scale == scale && c.shape == key;
    });
    if (it == cache.end()) {
        CachedShadow made{key, color, radius, scale, {}, {}};
        made.image = softShadowImage(key, color, radius, scale, &made.origin);
        // A few shapes are shadowed at once (the panel, a toast, a prompt).
        if (cache.size() >= 4)
            cache.erase(cache.begin());
        cache.push_back(std::move(made));
        it = cache.end() - 1;
    }
    // Dividing by the scale turns pixels back into points: an image 40 wide covers 80.
    const QRectF target(at + it->origin + offset, QSizeF(it->image.size()) / scale);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, it->image);
    painter.restore();
}
