#include "mascot/FakeTicker.h"
#include "mascot/JorvCharacter.h"
#include "mascot/JorvSprite.h"
#include "support/EventCounter.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

using JorvCharacter::Frame;
using JorvCharacter::MovingParts;
using JorvCharacter::StillParts;

namespace {

QImage drawn(const JorvCoat& coat, const Frame& frame, const QSize& size, qreal ratio, StillParts* still,
             MovingParts* moving = nullptr) {
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    JorvCharacter::drawSprite(painter, QRectF(QPointF(), QSizeF(size)), coat, frame, still, moving);
    return image;
}

int worstChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            worst =
                std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
    return worst;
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

// Moving parts are drawn with their values rounded so that no edge lands more
// than 1/64 of a device pixel (or 1/512 of its alpha) off. A channel of a
// composited pixel may differ from the frame drawn whole by `tolerance`; at
// most 1 % of the pixels by more: the rasterizer's own coverage of a thin or
// clipped edge can jump within that 1/64 of a pixel (a tail edge pixel at the
// canvas border goes from alpha 134 to 45 as the sway moves from -0.955 to
// -0.954, drawn whole).
constexpr int tolerance = 12;
constexpr double jumpShare = 0.01;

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

// One sprite of the table: a target, a look, a mood and a facing.
struct Case {
    Target target;
    Look look;
    JorvCoat coat;
    JorvMood mood;
    bool facingRight;

    Frame frame(double t, QPointF gaze) const {
        Frame frame;
        frame.mood = mood;
        frame.facingRight = facingRight;
        frame.masked = look.masked;
        frame.prop = look.prop;
        frame.t = t;
        frame.look = gaze;
        return frame;
    }
    QImage draw(const Frame& frame, StillParts* still, MovingParts* moving = nullptr) const {
        return drawn(coat, frame, target.size, target.ratio, still, moving);
    }
    std::string name() const {
        return (::testing::Message() << look.coat << " mood " << int(mood) << " prop " << int(look.prop)
                                     << (facingRight ? " right " : " left ") << target.size.width() << "x"
                                     << target.size.height() << "@" << target.ratio)
            .GetString();
    }
};

template <class Check> void forEveryCase(Check check) {
    for (const Target& target : targets) {
        for (const Look& look : looks) {
            const JorvCoat coat = JorvCoat::named(QString::fromLatin1(look.coat));
            for (const JorvMood mood : allJorvMoods) {
                for (const bool facingRight : {true, false})
                    check(Case{target, look, coat, mood, facingRight});
            }
        }
    }
}

// Premultiplied pixels of every kind: clear, opaque, and partly covering
// (channels never above their alpha).
QImage noise(QSize size, qreal ratio, quint32 seed) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    quint32 state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const quint32 kind = next() % 4;
            const int alpha = kind == 0 ? 0 : kind == 1 ? 255 : int(next() % 256);
            const auto channel = [&] { return alpha == 0 ? 0 : int(next() % (alpha + 1)); };
            line[x] = qRgba(channel(), channel(), channel(), alpha);
        }
    }
    return image;
}

// A part blended straight into the frame gives the pixels the painter gives
// it, wherever it lands (inside, over an edge, off the image), at either ratio.
TEST(JorvStillParts, CompositeBlendsAsThePainterDraws) {
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QPoint offset :
             {QPoint(3, 2), QPoint(0, 0), QPoint(-5, 7), QPoint(30, -4), QPoint(60, 60)}) {
            SCOPED_TRACE(::testing::Message()
                         << "ratio " << ratio << " at " << offset.x() << "," << offset.y());
            const QImage frame = noise(QSize(41, 31) * int(ratio), ratio, 7);
            const JorvCharacter::PartImage part{noise(QSize(23, 13), ratio, 11), offset};
            QImage painted = frame.copy();
            {
                QPainter painter(&painted);
                painter.drawImage(QPointF(offset) / ratio, part.image);
            }
            QImage blended = frame.copy();
            JorvCharacter::composite(blended, part);
            EXPECT_EQ(blended, painted);
            EXPECT_EQ(blended != frame, QRect(offset, part.image.size()).intersects(frame.rect()));
        }
    }
}

// Frames drawn from the still parts look like frames drawn whole, in every
// pose, at several moments of the same cache.
TEST(JorvStillParts, FramesFromTheCacheMatchFramesDrawnWhole) {
    forEveryCase([](const Case& c) {
        StillParts still;
        for (const double t : {800000000.55, 800000002.15, 800000004.7}) {
            SCOPED_TRACE(::testing::Message() << c.name() << " t " << t);
            const Frame frame = c.frame(t, QPointF(0.6, -0.3));
            const QImage whole = c.draw(frame, nullptr);
            const QImage cached = c.draw(frame, &still);
            ASSERT_EQ(whole.size(), cached.size());
            EXPECT_LE(worstChannelDifference(whole, cached), 1);
        }
        // The parts were rendered once, for the first frame.
        EXPECT_EQ(still.renders(), still.parts());
    });
}

TEST(JorvStillParts, AreRenderedAnewWhenTheirKeyChanges) {
    const JorvCoat tabby = JorvCoat::named(QStringLiteral("tabby"));
    StillParts still;
    Frame frame;
    frame.mood = JorvMood::typing;
    frame.t = 800000000.55;
    drawn(tabby, frame, QSize(41, 31), 1, &still);
    const int typingParts = still.parts();
    // Shadow, thigh highlight, the laptop's lid and deck, and the screen glow.
    EXPECT_EQ(typingParts, 5);
    frame.t += 1.3;
    drawn(tabby, frame, QSize(41, 31), 1, &still);
    EXPECT_EQ(still.renders(), typingParts);

    // Another size, coat or mood each starts over.
    drawn(tabby, frame, QSize(76, 57), 1, &still);
    EXPECT_EQ(still.renders(), 2 * typingParts);
    drawn(JorvCoat::named(QStringLiteral("snow")), frame, QSize(76, 57), 1, &still);
    EXPECT_EQ(still.renders(), 3 * typingParts);
    // A held cat swings as a whole and draws without them.
    frame.mood = JorvMood::held;
    drawn(tabby, frame, QSize(76, 57), 1, &still);
    EXPECT_EQ(still.renders(), 3 * typingParts);
}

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
    forEveryCase([&moments](const Case& c) {
        StillParts still;
        MovingParts moving;
        int worst = 0;
        double worstAt = 0;
        for (std::size_t i = 0; i < moments.size(); ++i) {
            const Frame frame = c.frame(moments[i], i % 7 == 3 ? QPointF(-0.8, 0.5) : QPointF(0.6, -0.3));
            const QImage whole = c.draw(frame, nullptr);
            const QImage cached = c.draw(frame, &still, &moving);
            ASSERT_EQ(whole.size(), cached.size());
            const int off = pixelsOff(whole, cached, tolerance);
            if (off > worst) {
                worst = off;
                worstAt = frame.t;
            }
        }
        const QSize device = c.draw(c.frame(0, QPointF()), nullptr).size();
        EXPECT_LE(worst, jumpShare * device.width() * device.height()) << c.name() << " t " << worstAt;
    });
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

// A frame's parts found from the poses' values alone are those the walk
// through the pose on the painter lists for the same moment from the same
// caches, and blend to the same pixels. A frame with a part the caches do
// not hold yet, or with something drawn in place (the "?", the rain's
// drops), is refused and left to the walk, as is every cat that does not
// rest; once a run of moments has been walked, those moments are all listed.
TEST(JorvPartLists, ListedFromTheCachesAsThePainterWalkListsThem) {
    forEveryCase([](const Case& c) {
        StillParts still;
        MovingParts moving;
        const int rate = std::max(frameRate(c.mood, false), 1);
        const QRectF bounds(QPointF(), QSizeF(c.target.size));
        const QImage blank = c.draw(c.frame(0, QPointF()), nullptr);
        const auto fresh = [&blank] {
            QImage image(blank.size(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(blank.devicePixelRatio());
            image.fill(Qt::transparent);
            return image;
        };
        constexpr int moments = 24;
        int listed = 0;
        // The same moments twice: the second time every part is in the caches.
        for (int i = 0; i < 2 * moments; ++i) {
            const int k = i % moments;
            const bool again = i >= moments;
            const Frame frame = c.frame(800000000.0 + double(k) / rate,
                                        QPointF(0.7 * std::sin(0.9 * k), -0.4 * std::cos(0.6 * k)));
            SCOPED_TRACE(::testing::Message() << c.name() << " moment " << k << (again ? " again" : ""));

            QImage listedImage = fresh();
            JorvCharacter::Composition fromValues;
            bool ok = false;
            {
                QPainter painter(&listedImage);
                ok = JorvCharacter::listParts(painter, bounds, c.coat, frame, still, moving, fromValues);
            }
            const int rendersBefore = still.renders() + moving.renders();
            QImage walkedImage = fresh();
            JorvCharacter::Composition walked;
            {
                QPainter painter(&walkedImage);
                JorvCharacter::drawSprite(painter, bounds, c.coat, frame, &still, &moving, &walked);
            }
            const bool rendered = still.renders() + moving.renders() != rendersBefore;
            if (ok) {
                ++listed;
                EXPECT_TRUE(walked.complete);
                EXPECT_FALSE(rendered) << "listed a part the walk had to render";
                EXPECT_TRUE(fromValues.sameParts(walked));
                EXPECT_EQ(fromValues.parts.size(), walked.parts.size());
                EXPECT_EQ(listedImage, walkedImage);
            } else {
                EXPECT_FALSE(fromValues.complete);
                EXPECT_TRUE(fromValues.parts.empty());
                EXPECT_TRUE(rendered || !walked.complete) << "refused a frame of parts in the caches";
                EXPECT_FALSE(again && walked.complete) << "a moment walked before";
            }
        }
        const bool drawsInPlace = c.mood == JorvMood::confused || c.look.prop == BackdropScene::rain;
        const bool rests = c.mood == JorvMood::sleeping || c.mood == JorvMood::typing ||
                           c.mood == JorvMood::peeking || c.mood == JorvMood::confused;
        if (c.mood == JorvMood::hidden)
            EXPECT_EQ(listed, 2 * moments) << "nothing to draw is a list of no parts";
        else if (!rests || drawsInPlace)
            EXPECT_EQ(listed, 0) << c.name();
        else
            EXPECT_GE(listed, moments) << c.name();
    });
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A redraw whose pixels equal the frame on screen is not painted; one that
// changes them is.
TEST(JorvSpriteFrames, RepaintOnlyWhenThePixelsChange) {
    ManualClock clock;
    auto ticker = std::make_shared<FakeTicker::State>();
    JorvSprite sprite(clock, std::make_unique<FakeTicker>(ticker));
    sprite.resize(41, 31);
    EventCounter counter{QEvent::Paint};
    sprite.installEventFilter(&counter);
    sprite.setMood(JorvMood::typing);
    sprite.show();
    settle();
    ASSERT_TRUE(ticker->active);
    const QImage first = sprite.frameImage();
    ASSERT_FALSE(first.isNull());
    counter.seen = 0;

    // The clock stands still: the same pixels, no paint.
    ticker->fire();
    settle();
    EXPECT_EQ(counter.seen, 0);
    EXPECT_EQ(sprite.frameImage(), first);

    clock.advance(0.1);
    ticker->fire();
    settle();
    EXPECT_EQ(counter.seen, 1);
    EXPECT_NE(sprite.frameImage(), first);

    // What the sprite shows is the frame of that moment from the part caches
    // (which match frames drawn whole: see JorvMovingParts).
    Frame frame;
    frame.mood = JorvMood::typing;
    frame.t = JorvCharacter::animationTime(clock.now());
    StillParts still;
    MovingParts moving;
    const QImage expected =
        drawn(sprite.coat(), frame, sprite.size(), sprite.frameImage().devicePixelRatio(), &still, &moving);
    EXPECT_LE(worstChannelDifference(expected, sprite.frameImage()), 1);
}

// The sprite paints its frames with painters kept between frames: a frame
// someone holds a copy of stays as it was while the cat goes on drawing, and
// what is drawn on the painter itself (outside the parts) lands in the frame.
TEST(JorvSpriteFrames, AHeldFrameIsNotPaintedOver) {
    ManualClock clock;
    auto ticker = std::make_shared<FakeTicker::State>();
    JorvSprite sprite(clock, std::make_unique<FakeTicker>(ticker));
    sprite.resize(41, 31);
    // The "?" and the rain are drawn on the painter, the rest blended in.
    sprite.setMood(JorvMood::confused);
    sprite.setProp(BackdropScene::rain);
    sprite.show();
    settle();
    ASSERT_TRUE(ticker->active);
    std::vector<QImage> held;
    std::vector<QImage> pristine;
    for (int i = 0; i < 6; ++i) {
        clock.advance(0.1);
        ticker->fire();
        settle();
        held.push_back(sprite.frameImage());
        pristine.push_back(sprite.frameImage().copy());
    }
    for (int i = 0; i < 6; ++i) {
        clock.advance(0.1);
        ticker->fire();
        settle();
    }
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(held[i], pristine[i]) << i;
    // And the frame on screen is still the one of this moment.
    Frame frame;
    frame.mood = JorvMood::confused;
    frame.prop = BackdropScene::rain;
    frame.t = JorvCharacter::animationTime(clock.now());
    StillParts still;
    MovingParts moving;
    EXPECT_LE(worstChannelDifference(drawn(sprite.coat(), frame, sprite.size(), 1, &still, &moving),
                                     sprite.frameImage()),
              1);
}

} // namespace
