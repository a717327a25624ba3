#include "ui/Shadow.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

TEST(SoftShadow, FallsOffSmoothlyNotInBands) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 200, 100), 30, 30);
    QPointF origin;
    const QImage image = softShadowImage(shape, QColor::fromRgbF(0, 0, 0, 0.45f), 24, 1.0, &origin);
    // Reaches three deviations (of 12) past the shape on every side.
    EXPECT_EQ(origin, QPointF(-36, -36));
    EXPECT_EQ(image.size(), QSize(272, 172));

    // Down from the middle of the shape across its bottom edge.
    const int x = image.width() / 2;
    QList<int> alphas;
    for (int y = image.height() / 2; y < image.height(); ++y)
        alphas << qAlpha(image.pixel(x, y));
    EXPECT_NEAR(alphas.first(), 0.45 * 255, 2);
    EXPECT_LE(alphas.last(), 2);
    QSet<int> levels;
    for (int i = 1; i < alphas.size(); ++i) {
        EXPECT_LE(alphas[i], alphas[i - 1]) << "at " << i;
        levels.insert(alphas[i]);
    }
    // A few stacked outlines would give a handful of steps.
    EXPECT_GT(levels.size(), 30);
}

TEST(SoftShadow, IsPaintedAtItsOffset) {
    QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainterPath shape;
    shape.addRect(QRectF(50, 30, 200, 100));
    {
        QPainter p(&canvas);
        paintSoftShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.45f), 24, QPointF(0, 12));
    }
    // Below the shape it is darker than above it, and far away untouched.
    EXPECT_LT(qRed(canvas.pixel(150, 140)), qRed(canvas.pixel(150, 20)));
    EXPECT_EQ(qRed(canvas.pixel(2, 2)), 255);
}

TEST(Glass, NearlyOpaqueWhereTheDesktopDoesNotBlur) {
    EXPECT_NEAR(Theme::glassFill(true).alphaF(), 0.80, 0.01);
    EXPECT_GT(Theme::glassFill(false).alphaF(), 0.95);
}
