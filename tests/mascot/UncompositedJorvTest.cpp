#include "mascot/FakeTicker.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvCharacter.h"
#include "mascot/JorvSprite.h"
#include "platform/AccessoryWindow.h"
#include "ui/DrawnShape.h"
#include "support/FakeCompositorPresence.h"
#include "support/FakeFramePresenter.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace {

// Where the cut and the cat disagree: a clear pixel inside the cut (it
// would show black) or an opaque one outside it (the cat would lose it).
int mismatches(const QImage& frame, const QRegion& cut) {
    QImage image = frame;
    image.setDevicePixelRatio(1);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            const bool inside = cut.contains(QPoint(x, y));
            if ((alpha == 0 && inside) || (alpha == 255 && !inside))
                ++wrong;
        }
    }
    return wrong;
}

// Uncomposited, the mascot's window is cut to the cat of the frame shown,
// frame after frame, and from the moment a compositor goes.
TEST(UncompositedJorv, TheWindowIsCutToTheCatOfEachFrame) {
    FakeCompositorPresence presence(true);
    ManualClock clock;
    auto ticker = std::make_shared<FakeTicker::State>();
    JorvWindow window;
    auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
    window.setSprite(sprite);
    sprite->setMood(JorvMood::typing);
    window.resize(82, 62);
    window.show();
    QApplication::processEvents();
    // Composited, nothing is cut away.
    EXPECT_EQ(drawnRegion(window), QRegion());

    presence.set(false);
    QApplication::processEvents();
    ASSERT_TRUE(drawnRegion(window).has_value());
    const QRegion first = *drawnRegion(window);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(first.contains(QPoint(0, 0)));
    EXPECT_EQ(mismatches(sprite->frameImage(), first), 0);

    for (int i = 0; i < 4; ++i) {
        clock.advance(0.25);
        ticker->fire();
        QApplication::processEvents();
    }
    EXPECT_EQ(mismatches(sprite->frameImage(), *drawnRegion(window)), 0);
}

// The frame the painter draws for `t`, from part caches of its own.
QImage drawnFor(const JorvSprite& sprite, double t) {
    QImage image(sprite.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    JorvCharacter::Frame frame;
    frame.t = t;
    frame.mood = sprite.mood();
    JorvCharacter::StillParts still;
    JorvCharacter::MovingParts moving;
    QPainter painter(&image);
    JorvCharacter::drawSprite(painter, QRectF(sprite.rect()), sprite.coat(), frame, &still, &moving);
    return image;
}

// Frames the display composes from their parts are not blended here, but
// for the cut: each frame's cut is the outline of the pixels the painter
// draws for its moment, whether read from them anew or kept from the last
// time the same parts were shown.
TEST(UncompositedJorv, AComposedFrameIsCutToThePixelsItsPartsMake) {
    FakeCompositorPresence presence(false);
    FakeFramePresenter presenter;
    ManualClock clock;
    auto ticker = std::make_shared<FakeTicker::State>();
    JorvWindow window;
    auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
    sprite->setFramePresenter(presenter);
    window.setSprite(sprite);
    window.resize(41, 31);
    window.show();
    QApplication::processEvents();
    for (const JorvMood mood : {JorvMood::sleeping, JorvMood::typing, JorvMood::peeking}) {
        SCOPED_TRACE(int(mood));
        sprite->setMood(mood);
        const int rate = sprite->frameRate();
        const int composedBefore = presenter.composed;
        for (int i = 0; i < 40 * rate; ++i) {
            clock.advance(1.0 / rate);
            ticker->fire();
            const QImage expected = drawnFor(*sprite, JorvCharacter::animationTime(clock.now()));
            ASSERT_EQ(drawnRegion(window).value_or(QRegion()).xored(DrawnShape::outlineOf(expected)), QRegion())
                << "frame " << i;
        }
        EXPECT_GT(presenter.composed - composedBefore, 20 * rate);
    }
}

// Whether `outline` covers exactly the pixels of the image's alpha mask as the
// toolkit makes it, the way the cut was computed before it was read straight
// from the pixels (the rectangles may be banded differently).
::testing::AssertionResult coversTheAlphaMask(const QRegion& outline, const QImage& image) {
    const QRegion mask(QBitmap::fromImage(image.createAlphaMask()));
    const QRegion differs = outline.xored(mask);
    if (differs.isEmpty() && outline.boundingRect() == mask.boundingRect())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs in " << differs.rectCount() << " rectangles, first at "
                                         << differs.boundingRect().x() << "," << differs.boundingRect().y();
}

// The cut read from a frame's pixels is exactly the region of its alpha mask,
// for every mood's frames at one and two device pixels a point, so the window
// shows the same pixels as before; and for images made to find the edges:
// every alpha value, holes, rows that repeat or end at the border.
TEST(UncompositedJorv, TheCutReadFromThePixelsIsTheAlphaMasksRegion) {
    const JorvCoat coat = JorvCoat::named(QStringLiteral("tabby"));
    for (const qreal ratio : {1.0, 2.0}) {
        for (const JorvMood mood : allJorvMoods) {
            for (const bool right : {true, false}) {
                JorvCharacter::StillParts still;
                JorvCharacter::MovingParts moving;
                QImage image(QSize(int(std::ceil(41 * ratio)), int(std::ceil(31 * ratio))),
                             QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                QPainter painter(&image);
                for (int i = 0; i < 40; ++i) {
                    image.fill(Qt::transparent);
                    JorvCharacter::Frame frame;
                    frame.mood = mood;
                    frame.facingRight = right;
                    frame.masked = i % 3 == 0;
                    frame.t = 800000000.0 + i * 0.137;
                    frame.look = QPointF(std::sin(i), std::cos(i * 0.5));
                    JorvCharacter::drawSprite(painter, QRectF(0, 0, 41, 31), coat, frame, &still, &moving);
                    ASSERT_TRUE(coversTheAlphaMask(DrawnShape::outlineOf(image), image))
                        << "mood " << int(mood) << " ratio " << ratio << " frame " << i;
                }
            }
        }
    }

    QImage ramp(256, 3, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 3; ++y)
            ramp.setPixel(x, y, qRgba(0, 0, 0, y == 1 ? 255 - x : x));
    EXPECT_TRUE(coversTheAlphaMask(DrawnShape::outlineOf(ramp), ramp));

    QRandomGenerator random(42);
    for (int n = 0; n < 50; ++n) {
        QImage noise(1 + n % 13, 1 + n % 7, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                // Rows alike now and then, so that bands of several rows form.
                noise.setPixel(x, y, qRgba(0, 0, 0, random.bounded(4) == 0 && y > 0 ? qAlpha(noise.pixel(x, y - 1))
                                                                                    : random.bounded(256)));
        EXPECT_TRUE(coversTheAlphaMask(DrawnShape::outlineOf(noise), noise)) << n;
    }
    QImage clear(5, 4, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(DrawnShape::outlineOf(clear).isEmpty());
    EXPECT_TRUE(DrawnShape::outlineOf(QImage()).isEmpty());
}

} // namespace
