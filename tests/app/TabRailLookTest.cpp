#include "app/TabButton.h"
#include "tool/NotchModel.h"
#include "app/TabRail.h"
#include "model/Store.h"

#include "RailSight.h"
#include "StoreHarness.h"
#include "support/ManualAnimationDriver.h"
#include "support/WidgetTesting.h"
#include "ui/Spring.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollArea>
#include <QLayout>
#include <QScrollBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <algorithm>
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

    // Half-way down: tools beyond both edges.
    scrollTo(*rail, rail->findChild<QScrollArea*>()->verticalScrollBar()->maximum() / 2);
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

// A tool under an arrow's pill is cleared, not left half showing beside it,
// and one just above the pill is still fading; the rest of the rail is at
// full strength. Its symbols at rest are brighter than a plain icon button's.
TEST_F(TabRailLook, ToolsBehindAnArrowAreClearAndTheFadeStartsAtThePill) {
    auto rail = makeRail(300);
    settle(*rail);
    ASSERT_TRUE(rail->arrowShown(false));
    auto* effect = rail->findChild<QScrollArea*>()->findChild<QGraphicsOpacityEffect*>();
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->isEnabled());
    const QBrush mask = effect->opacityMask();
    ASSERT_EQ(mask.style(), Qt::LinearGradientPattern);
    const auto* gradient = static_cast<const QLinearGradient*>(mask.gradient());
    const double h = gradient->finalStop().y() - gradient->start().y();
    // The mask's alpha at a distance from the bottom edge, between its stops.
    const auto alphaAt = [&](double fromBottom) -> double {
        const double at = 1 - fromBottom / h;
        const QGradientStops stops = gradient->stops();
        for (qsizetype i = 1; i < stops.size(); ++i)
            if (at <= stops[i].first) {
                const double span = stops[i].first - stops[i - 1].first;
                const double t = span > 0 ? (at - stops[i - 1].first) / span : 1;
                return stops[i - 1].second.alphaF() +
                       t * (stops[i].second.alphaF() - stops[i - 1].second.alphaF());
            }
        return stops.last().second.alphaF();
    };
    const double pillTop = 2 + Theme::rail.arrowHeight;
    const struct {
        double fromBottom;
        double low, high;
    } cases[] = {
        {1, 0, 0.01},                               // at the edge
        {pillTop - 1, 0, 0.01},                     // behind the pill
        {pillTop + Theme::rail.fade / 2, 0.3, 0.7}, // half-way up the fade
        {pillTop + Theme::rail.fade + 1, 0.99, 1},  // past it
        {h / 2, 0.99, 1},                           // the middle
    };
    for (const auto& c : cases) {
        const double alpha = alphaAt(c.fromBottom);
        EXPECT_GE(alpha, c.low) << c.fromBottom;
        EXPECT_LE(alpha, c.high) << c.fromBottom;
    }
    const auto buttons = rail->buttons();
    const auto resting =
        std::find_if(buttons.begin(), buttons.end(), [](TabButton* b) { return !b->active(); });
    ASSERT_NE(resting, buttons.end());
    EXPECT_NEAR((*resting)->symbolColor().alphaF(), Theme::rail.iconOpacity, 0.01);
}

// Pinning, hiding or unhiding a tool carries the buttons that stay from
// their old places to their new ones with a spring that stops at its end;
// the buttons are the same widgets throughout.
TEST_F(TabRailLook, PinningAndHidingSlideTheButtonsToTheirNewPlaces) {
    auto rail = makeRail(1400);
    const auto buttonFor = [&](const QString& raw) -> TabButton* {
        for (TabButton* b : rail->buttons())
            if (NotchModel::tabRaw(b->tab()) == raw)
                return b;
        return nullptr;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* watched;
    } cases[] = {
        {"pin", [&] { store->togglePin(QStringLiteral("stats")); }, "stats"},
        {"hide", [&] { store->setHidden(QStringLiteral("today"), true); }, "reminders"},
        {"unhide", [&] { store->setHidden(QStringLiteral("today"), false); }, "reminders"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TabButton* watched = buttonFor(QString::fromLatin1(c.watched));
        ASSERT_TRUE(watched);
        const QPoint before = watched->pos();
        c.change();
        QApplication::processEvents();
        ASSERT_EQ(buttonFor(QString::fromLatin1(c.watched)), watched) << "the same button moves";
        QVariantAnimation* motion = rail->reorderMotion();
        ASSERT_EQ(motion->state(), QAbstractAnimation::Running);
        motion->pause();
        motion->setCurrentTime(0);
        EXPECT_EQ(watched->pos(), before);
        const QImage start = widgettest::render(*rail, "rail", QStringLiteral("reorder-%1-start").arg(c.what));
        motion->setCurrentTime(motion->duration() / 4);
        const int middle = watched->y();
        const QImage mid = widgettest::render(*rail, "rail", QStringLiteral("reorder-%1-middle").arg(c.what));
        motion->setCurrentTime(motion->duration());
        ASSERT_TRUE(spinUntil([&] { return motion->state() == QAbstractAnimation::Stopped; }, 2000));
        const QImage end = widgettest::render(*rail, "rail", QStringLiteral("reorder-%1-end").arg(c.what));
        const int after = watched->y();
        EXPECT_NE(after, before.y());
        EXPECT_TRUE(std::min(before.y(), after) < middle && middle < std::max(before.y(), after))
            << before.y() << " .. " << middle << " .. " << after;
        EXPECT_NE(start, mid);
        EXPECT_NE(mid, end);
        // At rest the layout's own place: another layout pass moves nothing.
        rail->findChild<QScrollArea*>()->widget()->layout()->invalidate();
        rail->findChild<QScrollArea*>()->widget()->layout()->activate();
        EXPECT_EQ(watched->y(), after);
    }
}

// A tab chosen from elsewhere (a hot key, a banner, an invite) brings its
// button into sight on the snappy spring, by the least move, and rests
// there; choosing settings, whose button never scrolls, moves nothing.
TEST_F(TabRailLook, ATabSelectedElsewhereScrollsItsButtonIntoSightOnTheSnappySpring) {
    auto rail = makeRail(300);
    settle(*rail);
    QVariantAnimation* motion = rail->scrollMotion();
    ASSERT_EQ(rail->scrollOffset(), 0);
    TabButton* displays = railButtonFor(*rail, NotchModel::Tab::displays);
    ASSERT_TRUE(displays);
    ASSERT_FALSE(railButtonInSight(*rail, displays)) << "the fixture's tool must start out of sight";

    model.expand(NotchModel::Tab::displays);
    ASSERT_TRUE(motionframes::running(motion)) << "the rail jumped, or did not move";
    const double target = motion->endValue().toDouble();
    EXPECT_GT(target, 0);
    motiontest::frames(*rail, {motion}, QStringLiteral("rail-to-selection"));
    motionframes::expectSpring(motion, springSnappy(), 0, target);
    motion->setCurrentTime(motion->duration());
    EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped) << "it stops at its end";
    EXPECT_EQ(rail->scrollOffset(), qRound(target));
    EXPECT_TRUE(railButtonInSight(*rail, displays));
    // By the least move: it comes in at the bottom, not to the middle.
    EXPECT_GT(displays->mapTo(rail.get(), QPoint(0, 0)).y(), rail->height() / 2);

    // A tool already in sight moves nothing; settings neither.
    model.expand(NotchModel::Tab::displays);
    model.setTab(NotchModel::Tab::settings);
    EXPECT_FALSE(motionframes::running(motion));
    EXPECT_EQ(rail->scrollOffset(), qRound(target));

    // Hidden half-way, the motion ends where it was going.
    model.setTab(NotchModel::Tab::today);
    ASSERT_TRUE(motionframes::running(motion));
    motionframes::at(motion, motion->duration() / 3);
    rail->hide();
    EXPECT_FALSE(motionframes::running(motion));
    EXPECT_EQ(rail->scrollOffset(), 0);
}

// The open panel is built anew each time it opens: a rail made while a tool
// far down is selected shows that tool's button at once.
TEST_F(TabRailLook, ARailBuiltOnAToolFarDownShowsItsButtonAtOnce) {
    for (const NotchModel::Tab tab : {NotchModel::Tab::displays, NotchModel::Tab::stats, NotchModel::Tab::today}) {
        SCOPED_TRACE(NotchModel::tabRaw(tab).toStdString());
        model.setTab(tab);
        auto rail = makeRail(300);
        TabButton* selected = railButtonFor(*rail, tab);
        ASSERT_TRUE(selected);
        EXPECT_TRUE(railButtonInSight(*rail, selected)) << "scrolled to " << rail->scrollOffset();
        EXPECT_FALSE(motionframes::running(rail->scrollMotion())) << "it arrives in place, without a scroll";
    }
}
