/*
 * Checks the writing tools against the notch: the sign under the closed notch, the pages of three
 * tabs, and the pin that holds the notch open. The tests share one fixture, whose store, lent
 * services and notch model feed the views and pages they build. Settings are changed through the
 * store, and the closed view is refreshed before its banners are read.
 */
#include "StoreHarness.h"

#include "NotchTesting.h"
#include "app/CollapsedNotchView.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "services/CalendarModel.h"
#include "support/FakeCalendars.h"
#include "support/FakePasteboard.h"
#include "support/WidgetTesting.h"
#include "ui/Controls.h"
#include "ui/DotMatrix.h"
#include "writing/Scratchpad.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

struct WritingToolsFixture : ::testing::Test {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    FakeCalendars calendars;
    CalendarModel calendar{calendars, h.clock};
    FakePasteboard pasteboard;
    Scratchpad pad{store->dataFolder(), h.clock};
    TestModels features;
    // A pointer, because the model can be built only in the constructor's body, after the services
    // are lent. Declared last, it is destroyed first, before the store, clock and features it was
    // given.
    std::unique_ptr<NotchModel> model;

    WritingToolsFixture() {
        // The features get plain addresses of the fixture's own members, which are declared
        // earlier and so outlive them.
        features.lend<CalendarModel>(&calendar);
        features.lend<Scratchpad>(&pad);
        features.lend<Pasteboard>(&pasteboard);
        model = std::make_unique<NotchModel>(*store, testNotch(), h.clock, notchSources(context()));
    }
    NotchToolContext context() { return NotchToolContext{*store, features, h.clock}; }
};

// The sign shows under the closed notch, drawn by the message tool's banner.
TEST_F(WritingToolsFixture, TheSignShowsUnderTheClosedNotch) {
    CollapsedNotchView view(*model, *store, features, h.clock, notchBannerViews(context()));
    store->updateSettings([](Preferences& p) {
        p.messageText = QStringLiteral("ON AIR");
        p.messageOn = true;
        p.messageColor = QStringLiteral("red");
    });
    view.refresh();
    ASSERT_EQ(view.banners().size(), 1);
    auto* sign = view.findChild<DotMatrixView*>();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->text(), QStringLiteral("ON AIR"));
    EXPECT_EQ(sign->ledColor(), DotMatrix::ledColor(QStringLiteral("red")));
    // The size is asked for after the sign is switched on, and the view is shown before the sign's
    // geometry and running state are checked.
    view.resize(model->collapsedSize().toSize());
    view.show();
    EXPECT_EQ(sign->height(), 22);
    // 460 less a margin of 18 on each side leaves 424.
    EXPECT_EQ(sign->width(), 460 - 2 * 18);
    EXPECT_TRUE(sign->running());
    // Half way through its cycle the text is inside the sign.
    for (int i = 0; i < sign->columns() / 2; ++i)
        sign->advance();
    const QImage image =
        widgettest::render(view, QStringLiteral("writing"), QStringLiteral("sign-under-the-notch"));
    // Leaves out the top 64 pixel rows and keeps the next 60, so red elsewhere in the image is not
    // counted.
    const QImage strip = image.copy(0, 32 * 2, image.width(), 30 * 2);
    int red = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            const QColor c = strip.pixelColor(x, y);
            // White (255, 255, 255) passes the red bound but fails the green one, so only clearly
            // red pixels count.
            if (c.red() > 200 && c.green() < 120)
                ++red;
        }
    EXPECT_GT(red, 100) << "lit red dots";

    store->updateSettings([](Preferences& p) { p.messageText = QStringLiteral(" \t"); });
    view.refresh();
    EXPECT_TRUE(view.banners().isEmpty()) << "a blank text shows no sign";
}

TEST_F(WritingToolsFixture, TheThreeToolsHaveTheirPages) {
    auto pages = notchPages(context(), *model);
    for (const NotchModel::Tab tab :
         {NotchModel::Tab::notes, NotchModel::Tab::message, NotchModel::Tab::prompter}) {
        // A new parent each round, so one tab's page is gone before the next is made.
        QWidget parent;
        QWidget* page = pages(tab, &parent);
        EXPECT_NE(page, nullptr) << NotchModel::tabRaw(tab).toStdString();
    }
}

// The pin on the page is the notch model's, so the panel stays open.
TEST_F(WritingToolsFixture, ThePromptersPinAndPlayingHoldTheNotchOpen) {
    store->updateSettings([](Preferences& p) { p.prompterText = QStringLiteral("Hello there"); });
    QWidget parent;
    QWidget* page = notchPages(context(), *model)(NotchModel::Tab::prompter, &parent);
    ASSERT_NE(page, nullptr);
    const auto holds = notchTool(NotchModel::Tab::prompter).holdsOpen;
    // Checked before the click, so that the later true can only come from the pin.
    EXPECT_FALSE(holds(*model));
    // The first button is only a starting value; the loop replaces it with the last one whose
    // symbol starts with "pin".
    auto* pin = page->findChildren<IconButton*>().first();
    for (IconButton* b : page->findChildren<IconButton*>())
        if (b->symbol().startsWith(QStringLiteral("pin")))
            pin = b;
    pin->click();
    EXPECT_TRUE(model->prompterPinned());
    EXPECT_TRUE(holds(*model));
    EXPECT_EQ(pin->symbol(), QStringLiteral("pin.fill"));
}

} // namespace
