/*
 * Checks the small hop of a symbol: first its curve as a plain function of time, then the Bounce
 * object that plays it for a widget. A hop runs only while the widget is visible, and a repeating
 * one alternates with a pause. The tests set animation times directly.
 */
#include "support/ManualAnimationDriver.h"
#include "support/MotionFrames.h"
#include "ui/SymbolMotion.h"

#include <QApplication>
#include <QPauseAnimation>

#include <gtest/gtest.h>

namespace {

TEST(SymbolBounce, TheHopRisesToItsHeightAndDiesAway) {
    EXPECT_EQ(Bounce::hop(0), 0.0);
    EXPECT_EQ(Bounce::hop(Bounce::hopSeconds()), 0.0);
    // Its highest point is 1, reached early; it rebounds below 0 only a little.
    double peak = 0;
    double low = 0;
    // Steps of 2 ms rarely hit the exact top, hence the tolerance of 1e-3 on the peak below.
    for (int ms = 0; ms <= int(Bounce::hopSeconds() * 1000); ms += 2) {
        peak = std::max(peak, Bounce::hop(ms / 1000.0));
        low = std::min(low, Bounce::hop(ms / 1000.0));
    }
    EXPECT_NEAR(peak, 1.0, 1e-3);
    EXPECT_LT(low, 0.0);
    EXPECT_GT(low, -0.1);
    EXPECT_NEAR(Bounce::hopSeconds(), springQuick().settleDuration(), 1e-12);
}

TEST(SymbolBounce, HopsOnlyOnScreenOnceOrOverAndOver) {
    QWidget owner;
    Bounce bounce(&owner, 4);
    bounce.play();
    EXPECT_FALSE(bounce.running()) << "hidden: no hop";
    // The request is remembered while hidden, so showing the widget is enough to start hopping.
    bounce.setRepeating(1500);
    EXPECT_FALSE(bounce.running());
    owner.show();
    ASSERT_TRUE(bounce.running());
    QVariantAnimation* hop = bounce.animation();
    motionframes::at(hop, hop->duration() / 8);
    // The lift is the curve times the height of 4. The integer division matches the time set
    // above, so both sides use the same millisecond.
    EXPECT_NEAR(bounce.lift(), 4 * Bounce::hop(hop->duration() / 8 / 1000.0), 1e-9);
    motionframes::at(hop, hop->duration());
    EXPECT_EQ(bounce.lift(), 0.0);
    EXPECT_EQ(bounce.pause()->state(), QAbstractAnimation::Running) << "rests before the next";
    owner.hide();
    EXPECT_FALSE(bounce.running());
    owner.show();
    EXPECT_TRUE(bounce.running()) << "shown again, it hops again";
    // A negative value ends repeating, so the hop now running is the last and no pause follows it.
    bounce.setRepeating(-1);
    motionframes::at(hop, hop->duration());
    EXPECT_FALSE(bounce.running()) << "a single hop ends";
}

} // namespace
