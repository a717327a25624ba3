// The program's icon as the build draws it: the PNGs of the theme sizes and
// the SVG, which must show the same head when a desktop renders it.

#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const QString iconFolder = QStringLiteral(TALLYO_ICON_DIR);

QImage png(int size) {
    return QImage(iconFolder + QStringLiteral("/tallyo-%1.png").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

// The share of pixels whose alpha or colour differ by more than a quarter.
double differingShare(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                    std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            if (d > 64)
                ++differing;
        }
    }
    return double(differing) / (a.width() * a.height());
}

TEST(Icon, EverySizeIsASquareHeadOnATransparentGround) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage image = png(size);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
        for (const QPoint corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1),
                                    QPoint(size - 1, size - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
        // The face fills the middle.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        // It reaches close to the edges: fitted, not lost in a corner.
        int top = size;
        int bottom = -1;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                if (qAlpha(image.pixel(x, y)) > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GE(bottom - top + 1, size * 3 / 4);
    }
}

TEST(Icon, TheSvgShowsTheSameHeadAsThePng) {
    QSvgRenderer svg(iconFolder + QStringLiteral("/tallyo.svg"));
    ASSERT_TRUE(svg.isValid());
    const QImage expected = png(256);
    QImage drawn(256, 256, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        svg.render(&p, QRectF(0, 0, 256, 256));
    }
    widgettest::saved(drawn, QStringLiteral("icon"), QStringLiteral("svg-256"));
    EXPECT_LT(differingShare(drawn, expected), 0.01);
}

} // namespace
