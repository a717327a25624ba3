/*
 * Drives the usage page through a fake clock and checks when the screen-time legend animates. Use
 * recorded on the shown day changes the figure at once, while selecting another day starts the
 * "legendRoll" animation. The test then steps that animation by hand to capture frames and compare
 * its curve with springSnappy.
 */
#include "UsagePageHarness.h"
#include "services/UsageViewParts.h"
#include "support/MotionFrames.h"

#include <gtest/gtest.h>

namespace {

using motionframes::expectSpring;

struct UsageMotion : ::testing::Test, UsagePageHarness {};

TEST_F(UsageMotion, ChoosingADayRollsTheLegendWhileUseCountsInPlace) {
    jumpTo(at(2026, 3, 1, 9));
    use("firefox", 25 * 60);
    jumpTo(at(2026, 3, 2, 10));
    use("firefox", 5 * 60);
    auto page = makePage();
    LegendItem* screen = page->screenLegend();
    ASSERT_EQ(screen->valueText(), "5m");
    QVariantAnimation* roll = motionframes::named(*screen, "legendRoll");

    // Time adding up on the day shown changes the figure without a roll.
    use("firefox", 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->valueText(), "6m");
    EXPECT_FALSE(screen->rolling());

    // Another day: the changed digits roll up on springSnappy.
    page->select(dayStart(2026, 3, 1));
    // The text is already the final figure while the roll still runs, so valueText can't tell
    // whether the motion has ended.
    EXPECT_EQ(screen->valueText(), "25m");
    ASSERT_TRUE(screen->rolling());
    for (const auto& [ms, name] :
         {std::pair{0, "start"}, {roll->duration() / 8, "early"}, {roll->duration() / 2, "middle"}}) {
        motionframes::at(roll, ms);
        motionframes::frame(*screen, "motion/services",
                            QStringLiteral("usage-legend-roll-%1").arg(QLatin1String(name)));
    }
    expectSpring(roll, springSnappy(), 0, 1);
    EXPECT_FALSE(screen->rolling());
}

} // namespace
