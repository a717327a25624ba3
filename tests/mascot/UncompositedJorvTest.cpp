#include "mascot/FakeTicker.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvSprite.h"
#include "platform/AccessoryWindow.h"
#include "support/FakeCompositorPresence.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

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

} // namespace
