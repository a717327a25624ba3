#include "mascot/JorvCharacter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using JorvCharacter::Frame;
using JorvCharacter::MovingParts;
using JorvCharacter::StillParts;

namespace {

// Moving parts are drawn with their values rounded so that no edge lands more
// than 1/32 of a device pixel (or 1/512 of its alpha) off. A channel of a
// composited pixel may differ from the frame drawn whole by `tolerance`; at
// most 1 % of the pixels by more: the rasterizer's own coverage of a thin or
// clipped edge can jump within that 1/32 of a pixel (a tail edge pixel at the
// canvas border goes from alpha 134 to 45 as the sway moves from -0.955 to
// -0.954, drawn whole).
constexpr int tolerance = 12;
constexpr double jumpShare = 0.01;

QImage drawn(const JorvCoat& coat, const Frame& frame, const QSize& size, qreal ratio, StillParts* still,
             MovingParts* moving) {
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    JorvCharacter::drawSprite(painter, QRectF(QPointF(), QSizeF(size)), coat, frame, still, moving);
    return image;
}

// The pixels of `b` whose channels differ from `a`'s by more than `tolerance`.
int pixelsOff(const QImage& a, const QImage& b, int tolerance) {
    int off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int worst =
                std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            off += worst > tolerance ? 1 : 0;
        }
    }
    return off;
}

struct Target {
    QSize size;
    qreal ratio;
};

// The home size beside a 32-point notch, the roaming size, and a 2x screen.
constexpr Target targets[] = {{{41, 31}, 1.0}, {{76, 57}, 1.0}, {{41, 31}, 2.0}};

struct Look {
    const char* coat;
    bool masked;
    BackdropScene prop;
};

constexpr Look looks[] = {
    {"tabby", false, BackdropScene::none},   {"silver", false, BackdropScene::focus},
    {"snow", false, BackdropScene::rain},    {"midnight", true, BackdropScene::night},
    {"siamese", false, BackdropScene::fire}, {"siamese", true, BackdropScene::cafe},
};

// Frames composited from the moving parts look like frames drawn whole, in
// every mood, coat, prop, facing and gaze, on both pixel ratios, over moments
// that catch blinks, ear twitches, the paws' strokes and the Z's' wrap; later
// frames come partly from images kept for earlier ones.
TEST(JorvMovingParts, FramesFromTheCachesMatchFramesDrawnWhole) {
    // 0.02 s apart hits a blink (t mod 4.7 < 0.12) and a twitch (t mod 5.7 < 0.16).
    const double start = 800000000.0;
    std::vector<double> moments;
    for (int i = 0; i < 40; ++i)
        moments.push_back(start + 0.137 * i);
    for (const double t : {800000002.43, 800000002.45, 800000003.30, 800000003.32})
        moments.push_back(t);
    for (const Target& target : targets) {
        for (const Look& look : looks) {
            const JorvCoat coat = JorvCoat::named(QString::fromLatin1(look.coat));
            for (const JorvMood mood : allJorvMoods) {
                for (const bool facingRight : {true, false}) {
                    StillParts still;
                    MovingParts moving;
                    int worst = 0;
                    double worstAt = 0;
                    for (std::size_t i = 0; i < moments.size(); ++i) {
                        Frame frame;
                        frame.mood = mood;
                        frame.facingRight = facingRight;
                        frame.masked = look.masked;
                        frame.prop = look.prop;
                        frame.t = moments[i];
                        frame.look = i % 7 == 3 ? QPointF(-0.8, 0.5) : QPointF(0.6, -0.3);
                        const QImage whole = drawn(coat, frame, target.size, target.ratio, nullptr, nullptr);
                        const QImage cached = drawn(coat, frame, target.size, target.ratio, &still, &moving);
                        ASSERT_EQ(whole.size(), cached.size());
                        const int off = pixelsOff(whole, cached, tolerance);
                        if (off > worst) {
                            worst = off;
                            worstAt = frame.t;
                        }
                    }
                    EXPECT_LE(worst, jumpShare * target.size.width() * target.size.height() * target.ratio *
                                         target.ratio)
                        << look.coat << " mood " << int(mood) << " prop " << int(look.prop)
                        << (facingRight ? " right" : " left") << " t " << worstAt << " " << target.size.width()
                        << "x" << target.size.height() << "@" << target.ratio;
                }
            }
        }
    }
}

// A typing and a sleeping cat soon draw every frame from kept images; a
// change of coat, mood or size starts over; a walking cat keeps none.
TEST(JorvMovingParts, RestingCatsComeBackToTheSameImages) {
    const JorvCoat tabby = JorvCoat::named(QStringLiteral("tabby"));
    for (const JorvMood mood : {JorvMood::typing, JorvMood::sleeping}) {
        SCOPED_TRACE(int(mood));
        StillParts still;
        MovingParts moving;
        Frame frame;
        frame.mood = mood;
        frame.look = QPointF(0.6, -0.3);
        // A minute at ten frames a second.
        for (int i = 0; i < 600; ++i) {
            frame.t = 800000000.0 + 0.1 * i;
            drawn(tabby, frame, QSize(41, 31), 1, &still, &moving);
        }
        const int afterAMinute = moving.renders();
        EXPECT_GT(afterAMinute, 0);
        EXPECT_EQ(afterAMinute, moving.parts());
        EXPECT_LT(afterAMinute, MovingParts::capacity);
        // The next minute renders next to nothing anew.
        for (int i = 600; i < 1200; ++i) {
            frame.t = 800000000.0 + 0.1 * i;
            drawn(tabby, frame, QSize(41, 31), 1, &still, &moving);
        }
        EXPECT_LT(moving.renders() - afterAMinute, afterAMinute / 4) << afterAMinute;

        drawn(JorvCoat::named(QStringLiteral("snow")), frame, QSize(41, 31), 1, &still, &moving);
        EXPECT_LT(moving.parts(), 20);
    }

    StillParts still;
    MovingParts moving;
    Frame frame;
    frame.mood = JorvMood::walking;
    frame.t = 800000000.0;
    drawn(tabby, frame, QSize(76, 57), 1, &still, &moving);
    EXPECT_EQ(moving.renders(), 0);
}

} // namespace
