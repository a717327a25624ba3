/*
 * Renders the notch's root view into an image and reads the alpha of its pixels to tell how it
 * looks with and without a compositor. FakeCompositorPresence sets which of the two holds; the
 * view is not handed it. A test shows the view, waits for the body to reach its final rectangle
 * and ends the running transitions before it takes a picture.
 */
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchRootView.h"
#include "app/NotchTools.h"
#include "platform/AccessoryWindow.h"
#include "support/DrawnRegionCheck.h"
#include "support/FakeCompositorPresence.h"
#include "ui/Transition.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "support/WidgetTesting.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using Tab = NotchModel::Tab;

namespace {

class UncompositedNotch : public ::testing::Test {
protected:
    // Pending events run first, so a change made just before is in the picture. The image starts
    // fully transparent and the window background is left out, so alpha above 0 comes from what
    // the view and its children draw.
    QImage rendered(NotchRootView& root) {
        QApplication::processEvents();
        QImage image(root.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        root.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }


    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    // Declared last because it is built from the store, the features and the clock, and so it is
    // also destroyed before them.
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};
};

TEST_F(UncompositedNotch, TheWindowIsCutToTheNotchAndEverythingInsideIsOpaque) {
    struct Case {
        const char* name;
        std::function<void(NotchModel&)> show;
    };
    const Case cases[] = {
        {"collapsed", [](NotchModel&) {}},
        {"a toast", [](NotchModel& m) { m.toast("Nothing to track"); }},
        {"open on glass", [](NotchModel& m) { m.expand(Tab::today); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the view exists, so that the view is built and shown without a compositor
        // from the start.
        FakeCompositorPresence presence(false);
        // Hides the fixture's model: a toast or an open tab of one case must not carry over to the
        // next.
        NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};
        NotchRootView root(*store, model, features, h.clock);
        root.resize(1440, 900);
        c.show(model);
        root.show();
        ASSERT_TRUE(spinUntil([&] { return root.shownBodyRect() == root.bodyRect(); }));
        transitions::finishAll();
        const QImage image = rendered(root);
        const std::optional<QRegion> drawn = drawnRegion(root);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_FALSE(drawn->isEmpty());
        // No halo: nothing beyond the notch's own rectangle.
        EXPECT_TRUE(root.bodyRect().toAlignedRect().contains(drawn->boundingRect()));
        expectDrawnRegionHolds(image, *drawn);
    }
}

TEST_F(UncompositedNotch, TheGlassAndTheShadowComeBackWithACompositor) {
    ASSERT_TRUE(store->settings().liquidGlass);
    FakeCompositorPresence presence(false);
    NotchRootView root(*store, model, features, h.clock);
    root.resize(1440, 900);
    model.expand(Tab::today);
    root.show();
    ASSERT_TRUE(spinUntil([&] { return root.shownBodyRect() == root.bodyRect(); }));
    transitions::finishAll();
    const QRect body = root.bodyRect().toAlignedRect();
    // A spot of bare glass, right of the rail and below the header band,
    // and one under the panel where its shadow falls.
    const QPoint glass(body.left() + 120, body.bottom() - 60);
    // QRect::bottom() is the last row inside the body, so this point lies 12 rows below it.
    const QPoint shadow(body.center().x(), body.bottom() + 12);

    QImage image = rendered(root);
    EXPECT_EQ(qAlpha(image.pixel(glass)), 255);
    EXPECT_EQ(qAlpha(image.pixel(shadow)), 0);

    // The view is neither rebuilt nor shown again: the same widget has to change its look when the
    // presence changes.
    presence.set(true);
    image = rendered(root);
    EXPECT_LT(qAlpha(image.pixel(glass)), 255);
    EXPECT_GT(qAlpha(image.pixel(shadow)), 0);

    presence.set(false);
    image = rendered(root);
    EXPECT_EQ(qAlpha(image.pixel(glass)), 255);
    EXPECT_EQ(qAlpha(image.pixel(shadow)), 0);
}

} // namespace
