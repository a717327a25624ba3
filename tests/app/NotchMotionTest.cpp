#include "app/NotchRootView.h"

#include "NotchTesting.h"
#include "app/CollapsedNotchView.h"
#include "support/TestModels.h"
#include "app/NotchTools.h"
#include "tool/NotchModel.h"
#include "model/Store.h"
#include "ui/Spring.h"
#include "ui/Transition.h"

#include "StoreHarness.h"
#include "support/ManualAnimationDriver.h"
#include "support/WidgetTesting.h"

#include <QApplication>

#include <gtest/gtest.h>

using Tab = NotchModel::Tab;

namespace {

class NotchMotionTest : public ::testing::Test {
protected:
    ManualAnimationDriver driver;
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};

    ~NotchMotionTest() override { transitions::finishAll(); }

    // The outline at `ms` of a spring from `from` to `to`.
    static QSizeF sprung(QSizeF from, QSizeF to, int ms) {
        return from + (to - from) * springSnappy().displacement(ms / 1000.0);
    }
    static int settleMs() { return int(springSnappy().settleDuration() * 1000) + 20; }
};

void expectNear(QSizeF a, QSizeF b, double within) {
    EXPECT_NEAR(a.width(), b.width(), within);
    EXPECT_NEAR(a.height(), b.height(), within);
}

} // namespace

TEST_F(NotchMotionTest, ThePanelOpensAndClosesOnTheSnappySpring) {
    NotchRootView root(*store, model, features, h.clock);
    root.resize(1440, 900);
    root.show();
    QApplication::processEvents();
    const QSizeF closed = root.shownBodyRect().size();

    model.expand(Tab::today);
    const QSizeF open = root.bodyRect().size();
    ASSERT_GT(open.width(), closed.width() + 100);
    // The opening's first frame is drawn at once, one frame into the spring,
    // before the page is built; the spring goes on from there.
    const int first = NotchRootView::firstFrameMs;
    expectNear(root.shownBodyRect().size(), sprung(closed, open, first), 1e-6);
    driver.advance(0);
    expectNear(root.shownBodyRect().size(), sprung(closed, open, first), 1e-6);
    // The panel's content joins 0.05 s late; let its delay pass (the
    // outline's clock stands still meanwhile).
    widgettest::spinUntil([] { return false; }, 80);
    motiontest::frame(root, "notch-open-start");
    int at = 0;
    for (int ms : {60, 150, 400}) {
        driver.advance(ms - at);
        at = ms;
        expectNear(root.shownBodyRect().size(), sprung(closed, open, first + ms), 1e-6);
        if (ms == 150)
            motiontest::frame(root, "notch-open-middle");
    }
    // Under-damped: past the open size at the peak, near 0.38 s.
    EXPECT_GT(root.shownBodyRect().width(), open.width());
    driver.advance(settleMs());
    QApplication::processEvents();
    EXPECT_EQ(root.shownBodyRect(), root.bodyRect());
    motiontest::frame(root, "notch-open-end");

    model.collapse();
    driver.advance(0);
    expectNear(root.shownBodyRect().size(), open, 1e-6);
    driver.advance(100);
    expectNear(root.shownBodyRect().size(), sprung(open, closed, 100), 1e-6);
    motiontest::frame(root, "notch-close-middle");
    driver.advance(settleMs());
    QApplication::processEvents();
    EXPECT_EQ(root.shownBodyRect().size(), closed);
    EXPECT_TRUE(root.collapsedView()->isVisible());
}
