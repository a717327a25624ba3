/*
 * Checks the arithmetic behind the crop tool without any widget. A geometry is loaded with an
 * image size, then presets, moves and corner drags change its crop rectangle, which is kept in
 * image pixels and inside the image. Drags arrive in view points together with a scale, and stay
 * relative to the drag's start until endDrag. Most cases are tables of input and expected
 * rectangle.
 */
#include "shelf/CropGeometry.h"

#include <gtest/gtest.h>

namespace {

using Aspect = CropGeometry::Aspect;
using Corner = CropGeometry::Corner;

// The starting point for the tests: after loading, the crop covers the whole image and the aspect
// is free.
CropGeometry loaded(double w, double h) {
    CropGeometry g;
    g.loaded(QSizeF(w, h));
    return g;
}

// Compares with a tolerance because the ratios and centring are done in floating point; the label
// tells which table row failed.
void expectRect(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

} // namespace

TEST(CropGeometry, AspectsInChipOrderWithTheirRatios) {
    const QSizeF image(3000, 2000);
    const struct {
        Aspect aspect;
        const char* label;
        std::optional<double> ratio;
    } cases[] = {
        {Aspect::free, "Free", std::nullopt}, {Aspect::original, "Original", 1.5},
        {Aspect::square, "1:1", 1.0},         {Aspect::fourThree, "4:3", 4.0 / 3.0},
        {Aspect::threeTwo, "3:2", 1.5},       {Aspect::wide, "16:9", 16.0 / 9.0},
        {Aspect::tall, "9:16", 0.5625},
    };
    // This must stop the test on a mismatch, since the loop below indexes both lists up to 7.
    ASSERT_EQ(CropGeometry::aspects().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(CropGeometry::aspects()[i], cases[i].aspect);
        EXPECT_EQ(CropGeometry::label(cases[i].aspect), cases[i].label);
        EXPECT_EQ(CropGeometry::aspectFromLabel(cases[i].label), cases[i].aspect);
        EXPECT_EQ(CropGeometry::ratio(cases[i].aspect, image), cases[i].ratio);
    }
    // An image without height has no ratio to offer, so the result is empty instead of a division
    // by zero.
    EXPECT_FALSE(CropGeometry::ratio(Aspect::original, QSizeF(10, 0)));
    EXPECT_FALSE(CropGeometry::aspectFromLabel("2:1"));
}

TEST(CropGeometry, Presets) {
    // A preset takes the largest rectangle of its ratio that fits, centred. For 9:16 on 1920×1080
    // the full height gives a width of 1080 × 0.5625 = 607.5, and the rest is split evenly: (1920
    // − 607.5) / 2 = 656.25.
    const struct {
        const char* what;
        QSizeF image;
        Aspect preset;
        QRectF crop;
    } cases[] = {
        {"1:1 on 4000×3000", {4000, 3000}, Aspect::square, {500, 0, 3000, 3000}},
        {"9:16 on 1920×1080", {1920, 1080}, Aspect::tall, {656.25, 0, 607.5, 1080}},
        {"Original on 3000×2000", {3000, 2000}, Aspect::original, {0, 0, 3000, 2000}},
        {"16:9 on a portrait", {1080, 1920}, Aspect::wide, {0, 656.25, 1080, 607.5}},
    };
    for (const auto& c : cases) {
        CropGeometry g = loaded(c.image.width(), c.image.height());
        g.apply(c.preset);
        expectRect(g.crop, c.crop, c.what);
        EXPECT_EQ(g.aspect, c.preset);
    }
    // Free only changes the selection; Reset brings back the whole image.
    CropGeometry g = loaded(1000, 800);
    g.crop = QRectF(10, 20, 300, 200);
    g.apply(Aspect::free);
    expectRect(g.crop, {10, 20, 300, 200}, "free");
    g.apply(Aspect::square);
    g.reset();
    EXPECT_EQ(g.aspect, Aspect::free);
    expectRect(g.crop, {0, 0, 1000, 800}, "reset");
    // A preset re-centres on the crop and stays inside the image.
    g.crop = QRectF(900, 700, 100, 100);
    g.apply(Aspect::square);
    // The old crop's centre is (950, 750). A square of side 800 centred there would start at (550,
    // 350), so it is pushed back to (200, 0), the furthest start that still fits in 1000 × 800.
    expectRect(g.crop, {200, 0, 800, 800}, "clamped");
}

TEST(CropGeometry, MovingClampsAndKeepsTheSize) {
    CropGeometry whole = loaded(400, 300);
    whole.move(QPointF(50, 50), 1);
    expectRect(whole.crop, {0, 0, 400, 300}, "whole image");

    CropGeometry g = loaded(400, 300);
    g.crop = QRectF(100, 100, 100, 100);
    g.move(QPointF(10, 0), 2); // 10 view points at scale 2: 5 pixels
    expectRect(g.crop, {105, 100, 100, 100}, "small move");
    // The drag is 500 pixels right and 500 up from (100, 100), which would be (600, -400). The
    // position is limited to 400 − 100 = 300 across and 0 down, and the size is left alone.
    g.move(QPointF(1000, -1000), 2); // measured from the drag's start
    expectRect(g.crop, {300, 0, 100, 100}, "clamped");
    g.endDrag();
    EXPECT_FALSE(g.dragStart);
}

TEST(CropGeometry, ResizingByACorner) {
    // The corner opposite the dragged one is the anchor and stays put. In the bottom-left case the
    // anchor is (200, 100): the drag asks for 400 × 400, but only 200 pixels lie to the left and
    // 200 below, so the result is 200 × 200. The 16 pixel minimum gives way when there is less
    // room than that, and with 16:9 it applies to the longer side, giving 16 × 9.
    const struct {
        const char* what;
        QSizeF image;
        QRectF start;
        Aspect aspect;
        Corner corner;
        QPointF drag;
        QRectF result;
    } cases[] = {
        {"past the anchor: a minimum square at the anchor",
         {400, 300},
         {100, 100, 100, 100},
         Aspect::free,
         Corner::bottomRight,
         {-500, -500},
         {100, 100, 16, 16}},
        {"room smaller than the minimum",
         {400, 300},
         {0, 0, 10, 50},
         Aspect::free,
         Corner::topLeft,
         {5, 0},
         {0, 0, 10, 50}},
        {"16:9 at its smallest",
         {1920, 1080},
         {0, 0, 1920, 1080},
         Aspect::wide,
         Corner::bottomRight,
         {-5000, -5000},
         {0, 0, 16, 9}},
        {"1:1 limited by the room on the right",
         {1000, 1000},
         {900, 700, 50, 50},
         Aspect::square,
         Corner::bottomRight,
         {200, 200},
         {900, 700, 100, 100}},
        {"top-left grows up and left",
         {400, 300},
         {100, 100, 100, 100},
         Aspect::free,
         Corner::topLeft,
         {-20, -30},
         {80, 70, 120, 130}},
        {"top-right",
         {400, 300},
         {100, 100, 100, 100},
         Aspect::free,
         Corner::topRight,
         {20, 10},
         {100, 110, 120, 90}},
        {"bottom-left",
         {400, 300},
         {100, 100, 100, 100},
         Aspect::free,
         Corner::bottomLeft,
         {-300, 300},
         {0, 100, 200, 200}},
    };
    for (const auto& c : cases) {
        CropGeometry g = loaded(c.image.width(), c.image.height());
        g.aspect = c.aspect;
        g.crop = c.start;
        g.resize(c.corner, c.drag, 1);
        expectRect(g.crop, c.result, c.what);
    }
}

TEST(CropGeometry, FitUnchangedAndReadout) {
    // The tighter side decides: 400 / 100 is 4 but 300 / 100 is 3, so 3 is the scale at which both
    // fit.
    EXPECT_DOUBLE_EQ(CropGeometry::fitScale(QSizeF(400, 300), QSizeF(100, 100)), 3.0);
    EXPECT_DOUBLE_EQ(CropGeometry::fitScale(QSizeF(400, 300), QSizeF(4000, 1000)), 0.1);
    CropGeometry g = loaded(4032, 3024);
    EXPECT_TRUE(g.isUnchanged());
    EXPECT_EQ(g.readout(), "4032 × 3024 px");
    g.crop = QRectF(10, 10, 4032, 3024); // any origin
    EXPECT_TRUE(g.isUnchanged());
    g.crop = QRectF(0, 0, 1234.9, 567.2);
    EXPECT_FALSE(g.isUnchanged());
    // Fractions are cut off, not rounded: 1234.9 reads as 1234.
    EXPECT_EQ(g.readout(), "1234 × 567 px");
    // A crop with no width counts as no change, so an empty rectangle is not taken for a real
    // crop.
    g.crop = QRectF(0, 0, 0, 567);
    EXPECT_TRUE(g.isUnchanged());
    EXPECT_EQ(CropGeometry().readout(), "");
}
