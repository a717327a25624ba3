#include "mascot/FakeTicker.h"
#include "mascot/JorvCharacter.h"
#include "mascot/JorvSprite.h"
#include "mascot/PaintCounter.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

using JorvCharacter::Frame;
using JorvCharacter::StillParts;

namespace {

QImage drawn(const JorvCoat& coat, const Frame& frame, const QSize& size, qreal ratio, StillParts* still,
             JorvCharacter::MovingParts* moving = nullptr) {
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

// Frames drawn from the still parts look like frames drawn whole, in every
// pose, at several moments of the same cache.
TEST(JorvStillParts, FramesFromTheCacheMatchFramesDrawnWhole) {
    for (const Target& target : targets) {
        for (const Look& look : looks) {
            const JorvCoat coat = JorvCoat::named(QString::fromLatin1(look.coat));
            for (const JorvMood mood : allJorvMoods) {
                for (const bool facingRight : {true, false}) {
                    StillParts still;
                    for (const double t : {800000000.55, 800000002.15, 800000004.7}) {
                        SCOPED_TRACE(::testing::Message()
                                     << look.coat << " mood " << int(mood) << " prop " << int(look.prop)
                                     << (facingRight ? " right" : " left") << " t " << t << " "
                                     << target.size.width() << "x" << target.size.height() << "@"
                                     << target.ratio);
                        Frame frame;
                        frame.mood = mood;
                        frame.facingRight = facingRight;
                        frame.masked = look.masked;
                        frame.prop = look.prop;
                        frame.t = t;
                        frame.look = QPointF(0.6, -0.3);
                        const QImage whole = drawn(coat, frame, target.size, target.ratio, nullptr);
                        const QImage cached = drawn(coat, frame, target.size, target.ratio, &still);
                        ASSERT_EQ(whole.size(), cached.size());
                        EXPECT_LE(worstChannelDifference(whole, cached), 1);
                    }
                    // The parts were rendered once, for the first frame.
                    EXPECT_EQ(still.renders(), still.parts());
                }
            }
        }
    }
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
    PaintCounter counter;
    sprite.installEventFilter(&counter);
    sprite.setMood(JorvMood::typing);
    sprite.show();
    settle();
    ASSERT_TRUE(ticker->active);
    const QImage first = sprite.frameImage();
    ASSERT_FALSE(first.isNull());
    counter.paints = 0;

    // The clock stands still: the same pixels, no paint.
    ticker->fire();
    settle();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(sprite.frameImage(), first);

    clock.advance(0.1);
    ticker->fire();
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_NE(sprite.frameImage(), first);

    // What the sprite shows is the frame of that moment from the part caches
    // (which match frames drawn whole: see JorvMovingParts).
    Frame frame;
    frame.mood = JorvMood::typing;
    frame.t = JorvCharacter::animationTime(clock.now());
    StillParts still;
    JorvCharacter::MovingParts moving;
    const QImage expected =
        drawn(sprite.coat(), frame, sprite.size(), sprite.frameImage().devicePixelRatio(), &still, &moving);
    EXPECT_LE(worstChannelDifference(expected, sprite.frameImage()), 1);
}

} // namespace
