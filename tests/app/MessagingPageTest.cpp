// The messaging tab as the running program builds it, and the settings pane
// that switches messaging on.

#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "n2n/N2N.h"
#include "n2n/N2NView.h"
#include "platform/PermissionCenter.h"
#include "services/HotKeys.h"
#include "settings/SettingsView.h"
#include "support/FakeCalendars.h"
#include "support/FakeHotKeyCenter.h"
#include "support/FakeKeychain.h"
#include "support/FakePermissionProbes.h"
#include "support/FakeUserDefaults.h"
#include "support/WidgetTesting.h"

#include "StoreHarness.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

using Tab = NotchModel::Tab;

// Members are built top to bottom and destroyed in reverse, so each stands below what it is given:
// readings before permissions, store and features before tools, tools before model. Moving one up
// would hand out a reference to an object that does not exist yet.
struct MessagingPage : ::testing::Test {
    StoreHarness h;
    FakeKeychain keychain;
    ScopedKeychainBackend scoped{keychain};
    std::unique_ptr<Store> store = h.makeStore();
    FakePermissionProbes::Readings readings;
    FakeCalendars calendars;
    FakeUserDefaults defaults;
    PermissionCenter permissions{std::make_unique<FakePermissionProbes>(&readings), calendars, defaults};
    FakeHotKeyCenter center;
    HotKeys hotKeys{center};
    TestModels features;
    NotchToolContext tools{*store, features, h.clock};
    NotchModel model{*store, NotchMetrics{}, h.clock, notchSources(tools)};
    // A relay nobody answers: the page only shows the link's state.
    N2N n2n{N2N::Services{.store = *store, .clock = h.clock, .dialogs = h.dialogs, .folder = h.dir.path(),
                          .relay = QUrl("http://127.0.0.1:9"), .inviteFolder = h.dir.file("invites")},
            N2N::Notch{}};
    QWidget parent;

    void SetUp() override {
        features.lend<PermissionCenter>(&permissions);
        features.lend<HotKeys>(&hotKeys);
        features.lend<N2N>(&n2n);
    }
    // The page gets parent as its Qt parent, yet the tests hold it in a unique_ptr. That works
    // because the local pointer goes first: deleting a child takes it off its parent's list, so
    // the fixture's parent does not delete it again.
    QWidget* page(Tab tab) { return notchPages(tools, model)(tab, &parent); }
};

TEST_F(MessagingPage, TheTabShowsTheMessagingPageAndAWorkroomWidensThePanel) {
    store->updateSettings([](Preferences& p) { p.n2nEnabled = true; });
    n2n.createTopic("Room", true);
    std::unique_ptr<QWidget> built(page(Tab::n2n));
    auto* view = qobject_cast<N2NView*>(built.get());
    ASSERT_TRUE(view);
    view->resize(680, 420);
    // A child widget becomes visible only inside a visible parent, so the parent is shown first;
    // otherwise view->show() would not show the page and the width would not be asked for.
    parent.show();
    view->show();
    EXPECT_TRUE(model.n2nWide());
    view->hide();
    EXPECT_FALSE(model.n2nWide());
}

TEST_F(MessagingPage, TheSettingsSwitchTurnsMessagingOnThroughTheService) {
    model.setSettingsPane(QStringLiteral("general"));
    std::unique_ptr<QWidget> built(page(Tab::settings));
    auto* view = qobject_cast<SettingsView*>(built.get());
    ASSERT_TRUE(view);
    view->resize(720, 520);
    QAbstractButton* toggle = nullptr;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
        // With no match toggle stays null, and the assertion below stops the test before the
        // click.
        if (button->accessibleName() == QStringLiteral("n2n"))
            toggle = button;
    }
    ASSERT_TRUE(toggle);
    n2n.createTopic("Crew", false); // turns messaging on
    store->updateSettings([](Preferences& p) { p.n2nEnabled = false; });
    EXPECT_EQ(n2n.link(), n2n::Link::off);
    toggle->click();
    EXPECT_TRUE(store->settings().n2nEnabled);
    // No relay answers and no event loop runs since the click, so connecting is as far as the link
    // gets.
    EXPECT_EQ(n2n.link(), n2n::Link::connecting);
    widgettest::render(*view, "n2n", "settings-general");
}

} // namespace
