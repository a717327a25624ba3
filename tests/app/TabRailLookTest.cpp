#include "tool/NotchModel.h"
#include "app/TabRail.h"
#include "model/Store.h"

#include "StoreHarness.h"
#include "support/WidgetTesting.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TabRailLook : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    NotchModel model{*store, NotchMetrics{}, h.clock};

    std::unique_ptr<TabRail> makeRail(int height) {
        auto rail = std::make_unique<TabRail>(*store, model, [] { return false; });
        rail->resize(TabRail::width, height);
        rail->show();
        QApplication::processEvents();
        return rail;
    }

    // The fades and arrows come and go with a spring; wait for it to rest.
    static void settle(TabRail& rail) {
        ASSERT_TRUE(spinUntil(
            [&] {
                return !rail.arrow(true)->nudging() && !rail.arrow(false)->nudging() &&
                       (rail.fadeAbove() == 0 || rail.fadeAbove() == 22) &&
                       (rail.fadeBelow() == 0 || rail.fadeBelow() == 22) &&
                       (rail.arrow(true)->present() ? rail.arrow(true)->appearance() == 1.0
                                                    : rail.arrow(true)->isHidden()) &&
                       (rail.arrow(false)->present() ? rail.arrow(false)->appearance() == 1.0
                                                     : rail.arrow(false)->isHidden());
            },
            5000));
    }

    static void scrollTo(TabRail& rail, int offset) {
        rail.findChild<QScrollArea*>()->verticalScrollBar()->setValue(offset);
        QApplication::processEvents();
    }
};

} // namespace

TEST(RailArrow, NudgesTwiceTowardsTheHiddenToolsThenRests) {
    const struct {
        double seconds;
        double share;
    } cases[] = {{0, 0},      {0.14, 0.5}, {0.28, 1}, {0.42, 0.5}, {0.56, 0},
                 {0.70, 0.5}, {0.84, 1},   {1.12, 0}, {3, 0},      {-1, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(RailArrow::nudgeAt(c.seconds), c.share, 1e-6) << c.seconds;
}

TEST_F(TabRailLook, WhenAllToolsFitNeitherArrowNorFadeShows) {
    auto rail = makeRail(1400);
    settle(*rail);
    EXPECT_FALSE(rail->arrowShown(true));
    EXPECT_FALSE(rail->arrowShown(false));
    EXPECT_TRUE(rail->arrow(true)->isHidden());
    EXPECT_EQ(rail->fadeAbove(), 0);
    EXPECT_EQ(rail->fadeBelow(), 0);
    // The rail's ground shows between its tools (the scroll area draws none
    // of its own).
    const QImage image = widgettest::render(*rail, "rail", "all-fit");
    const QColor between = image.pixelColor(2 * 3, 2 * 200);
    const QColor ground = image.pixelColor(2 * 16, 2 * 200);
    EXPECT_EQ(between, ground) << between.name().toStdString() << " " << ground.name().toStdString();
}

TEST_F(TabRailLook, AnEdgeWithMoreToolsFadesAndItsArrowScalesInAndNudges) {
    auto rail = makeRail(300);
    ASSERT_TRUE(rail->arrowShown(false));
    RailArrow* down = rail->arrow(false);
    // Arriving: still growing, bouncing downwards.
    EXPECT_LT(down->appearance(), 1.0);
    EXPECT_TRUE(down->nudging());
    EXPECT_TRUE(spinUntil([&] { return down->nudgeOffset() > 1; }));
    settle(*rail);
    EXPECT_EQ(down->nudgeOffset(), 0);
    EXPECT_FALSE(rail->arrowShown(true));
    EXPECT_EQ(rail->fadeAbove(), 0);
    EXPECT_EQ(rail->fadeBelow(), 22);
    const QImage faded = widgettest::render(*rail, "rail", "fade-below");
    // Under the fade, too, the rail's own ground shows between the tools.
    EXPECT_EQ(faded.pixelColor(2 * 3, 2 * 100), faded.pixelColor(2 * 3, 2 * (rail->height() - 24)));

    scrollTo(*rail, 100);
    RailArrow* up = rail->arrow(true);
    EXPECT_TRUE(rail->arrowShown(true));
    EXPECT_TRUE(spinUntil([&] { return up->nudgeOffset() < -1; }));
    settle(*rail);
    EXPECT_EQ(rail->fadeAbove(), 22);
    EXPECT_EQ(rail->fadeBelow(), 22);
    widgettest::render(*rail, "rail", "fade-both");

    // Back at the top the up arrow shrinks away and then hides.
    scrollTo(*rail, 0);
    EXPECT_FALSE(rail->arrowShown(true));
    EXPECT_FALSE(up->isHidden());
    settle(*rail);
    EXPECT_TRUE(up->isHidden());
    EXPECT_EQ(rail->fadeAbove(), 0);
}
