#include "app/NotchWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Probe {
    QPointF point;
    bool inside;
};

void expectFill(const QPainterPath& path, const std::vector<Probe>& probes) {
    for (const Probe& probe : probes)
        EXPECT_EQ(path.contains(probe.point), probe.inside) << probe.point.x() << ", " << probe.point.y();
}

TEST(NotchShape, FlaresAtTheTopAndRoundsTheBottom) {
    const QPainterPath path = NotchShape{6, 14}.path(QRectF(0, 0, 200, 40));
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 200, 40));
    expectFill(path, {
                         {{3, 20}, false},  // left of the body, which starts at x = 6
                         {{6.5, 20}, true}, // just inside the body
                         {{193.5, 20}, true},
                         {{197, 20}, false}, // right of the body, which ends at x = 194
                         {{1, 0.5}, false},  // beyond the flare's curve
                         {{4, 0.5}, true},   // inside the flare along the top edge
                         {{196, 0.5}, true}, // the right flare mirrors the left one
                         {{199, 0.5}, false},
                         {{7, 39}, false}, // cut off by the bottom corner (r = 14)
                         {{20, 39}, true}, // the straight bottom edge starts at x = 20
                         {{180, 39}, true},
                         {{193, 39}, false},
                     });
}

TEST(NotchShape, BottomCornersShrinkWithTheHeight) {
    // r = min((20 - 6) / 1.2, 14) = 11.67: the corner ends at x = 17.67, not 20.
    const QPainterPath path = NotchShape{6, 14}.path(QRectF(0, 0, 200, 20));
    expectFill(path, {
                         {{15, 19.9}, false},
                         {{16.5, 19.9}, true},
                         {{183.5, 19.9}, true},
                         {{185, 19.9}, false},
                     });
}

TEST(NotchShape, NoTopRadiusIsARectangleWithRoundedBottom) {
    const QPainterPath path = NotchShape{0, 10}.path(QRectF(10, 5, 100, 30));
    expectFill(path, {
                         {{10.5, 5.5}, true},
                         {{109.5, 5.5}, true},
                         {{10.5, 34.5}, false},
                         {{109.5, 34.5}, false},
                         {{60, 34.5}, true},
                     });
}

TEST(NotchShape, ARectangleLowerThanTheFlareStaysFinite) {
    const QPainterPath path = NotchShape{12, 14}.path(QRectF(0, 0, 100, 8));
    const QRectF bounds = path.boundingRect();
    EXPECT_TRUE(std::isfinite(bounds.width()) && std::isfinite(bounds.height()));
    EXPECT_GE(bounds.left(), 0);
    EXPECT_LE(bounds.right(), 100);
}

TEST(NotchShape, InterpolatesBothRadiiInStep) {
    const NotchShape from{6, 14};
    const NotchShape to{10, 24};
    EXPECT_EQ(NotchShape::interpolated(from, to, 0), from);
    EXPECT_EQ(NotchShape::interpolated(from, to, 1), to);
    EXPECT_EQ(NotchShape::interpolated(from, to, 0.5), (NotchShape{8, 19}));
}

} // namespace
