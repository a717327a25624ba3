#pragma once

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

// Nothing plainly drawn outside `drawn` (it would be cut off; a soft edge
// pixel may go), and inside it, away from its soft edge, nothing translucent
// (a display without a compositor would show it darker than drawn).
inline void expectDrawnRegionHolds(const QImage& image, const QRegion& drawn) {
    QRegion inner = drawn;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy)
            inner &= drawn.translated(dx, dy);
    }
    int cutOff = 0;
    int seeThrough = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            if (alpha >= 224 && !drawn.contains(QPoint(x, y)))
                ++cutOff;
            if (alpha < 255 && inner.contains(QPoint(x, y)))
                ++seeThrough;
        }
    }
    EXPECT_EQ(cutOff, 0) << "pixels drawn outside the window's cut";
    EXPECT_EQ(seeThrough, 0) << "translucent pixels inside it";
}
