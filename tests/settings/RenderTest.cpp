// Every settings pane and every onboarding page drawn to test-output/settings.

#include "SettingsTesting.h"
#include "settings/OnboardingView.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsRender, EveryPane) {
    for (const SettingsPane pane : settingsPanes::all()) {
        SettingsHarness h;
        h.readings.claudeInstalled = true;
        h.readings.camera = PermissionProbes::Device::notAllowed;
        // The harness built its permission registry before these readings were changed, so
        // refresh() has to come after them.
        h.permissions->refresh();
        // These lists are filled so that rows which need an entry are drawn too: a locked app
        // brings up the relock menu, a recorded shortcut the reset button.
        h.store->updateSettings([](Preferences& s) {
            s.lockedApps = {"firefox"};
            s.pinnedTools = {"media"};
            s.hiddenTools = {"disk"};
            s.shortcuts.insert("record", HotKeyCombo{15, 6144});
        });
        auto view = h.page(pane);
        view->resize(660, pane == SettingsPane::sidebar ? 620 : 440);
        view->show();
        // The whole column, not only what the scroll area shows.
        QWidget* detail = view->detail();
        // The rail's share is taken off the width, so a view 660 wide gives a column of 482, at
        // the full height its content asks for.
        detail->resize(view->width() - 178, detail->sizeHint().height());
        const QImage page = widgettest::render(*view, "settings", "pane-" + settingsPanes::raw(pane));
        const QImage column =
            widgettest::render(*detail, "settings", "pane-" + settingsPanes::raw(pane) + "-column");
        EXPECT_FALSE(page.isNull());
        EXPECT_GT(column.height(), 0);
    }
}

TEST(SettingsRender, EveryOnboardingPage) {
    SettingsHarness h;
    h.store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    SettingsLinks links = h.links();
    // An empty widget owned by the given parent takes the mascot's place.
    links.mascot = [](const MascotLook&, QWidget* parent) { return new QWidget(parent); };
    OnboardingView view(*h.store, *h.permissions, links, [] {});
    view.show();
    for (int step = 0; step < OnboardingView::steps; ++step) {
        // Stops the test if advance() did not move exactly one page, so the image named
        // onboarding-2 can only show step 2.
        ASSERT_EQ(view.step(), step);
        const QImage image = widgettest::render(view, "settings", QStringLiteral("onboarding-%1").arg(step));
        EXPECT_EQ(image.size(), QSize(1320, 1320));
        if (step + 1 < OnboardingView::steps)
            view.advance();
    }
}

} // namespace
