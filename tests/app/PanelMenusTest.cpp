#include "app/FocusControl.h"
#include "tool/NotchModel.h"
#include "app/TabButton.h"
#include "app/TabRail.h"
#include "model/Store.h"
#include "services/KeepAwake.h"
#include "services/KeepAwakeControl.h"
#include "ui/Theme.h"

#include "StoreHarness.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/WidgetTesting.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace widgettest;

namespace {

// Every menu and tool tip the panel opens, rendered on the application's dark
// style: a dark ground, light text, no item cut short.
class PanelMenus : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    NotchModel model{*store, NotchMetrics{}, h.clock};

    // The ground inside the border at the top: the style's menu ground, not
    // a ground some container's style sheet handed down.
    static void expectStyleGround(const QImage& image, const QString& name) {
        const QColor ground = image.pixelColor(image.width() / 2, 2);
        EXPECT_LT(std::abs(ground.red() - Theme::menuGround.red()) +
                      std::abs(ground.green() - Theme::menuGround.green()) +
                      std::abs(ground.blue() - Theme::menuGround.blue()) + (255 - ground.alpha()),
                  12)
            << name.toStdString() << " " << ground.name(QColor::HexArgb).toStdString();
    }

    static void expectReadable(QMenu& menu, const QString& name) {
        EXPECT_EQ(clippedMenuItem(menu), QString()) << name.toStdString();
        const QImage image = renderMenu(menu, "menus", name);
        expectStyleGround(image, name);
        EXPECT_LT(meanBrightness(image), 0.35) << name.toStdString();
        EXPECT_GT(pixelsBrighterThan(image, 0.7), 40) << name.toStdString();
    }

    static void expectReadableTip(QWidget& owner, const QString& text, const QString& name) {
        const QImage image = renderToolTip(owner, text, "menus", name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        expectStyleGround(image, name);
        EXPECT_LT(meanBrightness(image), 0.35) << name.toStdString();
        EXPECT_GT(pixelsBrighterThan(image, 0.7), 20) << name.toStdString();
    }
};

} // namespace

TEST_F(PanelMenus, TheRailButtonsMenuAndTheRailsToolTipsInsideTheRail) {
    // The rail once carried a style sheet that turned the menus and tool
    // tips of its buttons into black boxes with black text.
    TabRail rail(*store, model, [] { return false; });
    rail.resize(32, 400);
    rail.show();
    ASSERT_FALSE(rail.buttons().isEmpty());
    TabButton* button = rail.buttons().first();
    std::unique_ptr<QMenu> menu(button->buildMenu(button));
    ASSERT_TRUE(menu);
    expectReadable(*menu, "rail-button-menu");
    // Its own buttons show their name beside them, no tip; a tip inside the
    // rail (over an arrow) still takes its look.
    EXPECT_EQ(button->toolTip(), QString());
    expectReadableTip(*button, button->helpText(), "rail-button-tooltip");
    expectReadableTip(*rail.arrow(false), rail.arrow(false)->toolTip(), "rail-arrow-tooltip");
}

TEST_F(PanelMenus, TheFocusMenuAndToolTip) {
    StoreHarness::addTask(*store, QStringLiteral("Write report"));
    StoreHarness::addTask(*store, QStringLiteral("Plan the week 🗓️"));
    FakeSounds sounds;
    FocusControl control(*store, sounds);
    control.show();
    std::unique_ptr<QMenu> menu(control.buildMenu(&control));
    expectReadable(*menu, "focus-menu");
    expectReadableTip(control, control.mainToolTip(), "focus-tooltip");
}

TEST_F(PanelMenus, TheKeepAwakeMenuKeepsItsHeadingWhole) {
    FakeDisplayInhibitor inhibitor;
    KeepAwake keepAwake(inhibitor, h.clock);
    KeepAwakeControl control(keepAwake, *store, h.clock);
    control.show();
    std::unique_ptr<QMenu> menu(control.buildMenu(&control));
    expectReadable(*menu, "keep-awake-menu");
    expectReadableTip(control, control.toolTip(), "keep-awake-tooltip");
}
