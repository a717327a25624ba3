// The settings page as the Settings tab shows it, with the notch model, the
// tab rail and the hot-key recorder of the running program.

#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "app/ShortcutRecorder.h"
#include "app/TabButton.h"
#include "app/TabRail.h"
#include "platform/PermissionCenter.h"
#include "services/HotKeys.h"
#include "services/UsageTracker.h"
#include "settings/SettingsRows.h"
#include "settings/SettingsView.h"
#include "settings/SidebarSettings.h"
#include "support/FakeCalendars.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeHotKeyCenter.h"
#include "support/FakePermissionProbes.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWorkspace.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include "StoreHarness.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>

namespace {

using Tab = NotchModel::Tab;

// Members are built in this order and destroyed in reverse: the store, `features` and `tools` must
// stand above `model`, whose initialiser uses them, and the readings, calendars and defaults above
// `permissions`. `parent` comes last, so it goes before the model that its pages use.
struct SettingsPage : ::testing::Test {
    StoreHarness h;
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
    QWidget parent;

    // The fixture keeps ownership of what it lends. The model is already built when this runs, but
    // the pages are not, so they find both services when page() makes them.
    void SetUp() override {
        features.lend<PermissionCenter>(&permissions);
        features.lend<HotKeys>(&hotKeys);
    }
    // Builds the page through the same list of pages the notch uses, not by constructing a
    // SettingsView directly. The caller owns the result and drops it before the fixture's `parent`
    // goes; a QObject deleted first leaves its parent's child list, so it is not deleted twice.
    std::unique_ptr<SettingsView> page() {
        std::unique_ptr<QWidget> page(notchPages(tools, model)(Tab::settings, &parent));
        auto* view = qobject_cast<SettingsView*>(page.get());
        EXPECT_TRUE(view);
        // Ownership moves from the QWidget pointer to the typed one; without the release both
        // would delete the page. If the cast fails, the failure is recorded and the caller gets
        // null.
        page.release();
        return std::unique_ptr<SettingsView>(view);
    }
};

// Flattens the groups into one list, for checks that ask whether a tool shows and not where.
QStringList railTools(const TabRail& rail) {
    QStringList tools;
    for (const QStringList& group : rail.shownGroups())
        tools += group;
    return tools;
}

TEST_F(SettingsPage, TheSettingsTabShowsTheNotchsPane) {
    // The pane is chosen before the page exists, so this checks the starting pane; the later call
    // checks that an open page follows the model.
    model.setSettingsPane(QStringLiteral("sidebar"));
    auto view = page();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->pane(), SettingsPane::sidebar);
    EXPECT_TRUE(view->detail()->findChild<SidebarSettings*>());
    // The link works both ways: clicking button 4 writes "shortcuts" to the model, and setting
    // "privacy" on the model selects button 5.
    widgettest::click(*view->paneButtons()[4]);
    EXPECT_EQ(model.settingsPane(), "shortcuts");
    // Another feature opens the settings on a pane.
    model.setSettingsPane(QStringLiteral("privacy"));
    EXPECT_EQ(view->pane(), SettingsPane::privacy);
    EXPECT_TRUE(view->paneButtons()[5]->selected());
}

TEST_F(SettingsPage, PinsAndHidingReachTheTabRail) {
    TabRail rail(
        *store, model, [] { return false; }, nullptr, &parent);
    // The rail and this pane are given the same store and no reference to each other, so a click
    // here can reach the rail through the store alone.
    SidebarSettings sidebar(*store);
    ASSERT_TRUE(railTools(rail).contains("stats"));

    widgettest::click(*sidebar.row("stats")->pinButton());
    widgettest::click(*sidebar.row("clipboard")->pinButton());
    // first() on an empty list is not allowed, so the test stops here if no group shows.
    ASSERT_FALSE(rail.shownGroups().isEmpty());
    EXPECT_EQ(rail.shownGroups().first(), QStringList({"stats", "clipboard"}))
        << "pinned tools come first, in order";

    // "disk" is an unpinned tool and "clipboard" a pinned one: hiding the second must also take it
    // out of the pinned group, which shrinks from stats, clipboard to stats.
    sidebar.row("disk")->visibility()->click();
    sidebar.row("clipboard")->visibility()->click();
    EXPECT_FALSE(railTools(rail).contains("disk"));
    EXPECT_FALSE(railTools(rail).contains("clipboard"));
    EXPECT_EQ(rail.shownGroups().first(), QStringList({"stats"}));

    // One reset undoes both kinds of change: "disk" shows again, and the first group starts with
    // "today" instead of the pinned "stats".
    widgettest::click(*sidebar.resetButton());
    EXPECT_EQ(rail.shownGroups(), rail.visibleGroups());
    EXPECT_TRUE(railTools(rail).contains("disk"));
    EXPECT_EQ(rail.shownGroups().first().first(), "today");
}

TEST_F(SettingsPage, TheShortcutCardRecordsWithTheHotKeyRecorderAndItsRefusals) {
    model.setSettingsPane(QStringLiteral("shortcuts"));
    auto view = page();
    QList<ShortcutRecorder*> recorders = view->detail()->findChildren<ShortcutRecorder*>();
    ASSERT_EQ(recorders.size(), 8);
    ShortcutRecorder* clipboard = nullptr;
    for (ShortcutRecorder* r : recorders)
        if (r->action() == ShortcutAction::clipboard)
            clipboard = r;
    ASSERT_TRUE(clipboard);
    widgettest::click(*clipboard);
    ASSERT_TRUE(clipboard->recording());

    // Hands the key straight to the recorder, so no window needs the focus. The result says
    // whether the press was taken, which holds for refused combinations too.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        return clipboard->accept(e);
    };
    EXPECT_TRUE(press(Qt::Key_V, Qt::NoModifier));
    EXPECT_EQ(model.toast(), std::optional<QString>("Include Super, Alt or Ctrl"));
    // Shift+Super+Space is a default of another action. Nothing is stored for that action, so
    // defaults must count as used.
    EXPECT_TRUE(press(Qt::Key_Space, Qt::ShiftModifier | Qt::MetaModifier));
    EXPECT_EQ(model.toast(), std::optional<QString>("Already used for Power tool"));
    EXPECT_TRUE(store->settings().shortcuts.isEmpty()) << "a refused combination is not stored";

    TextButton* reset = view->detail()->findChild<TextButton*>();
    ASSERT_TRUE(reset);
    // isHidden() reads the button's own flag. isVisible() would be false in any case here, as the
    // parent window is never shown.
    EXPECT_TRUE(reset->isHidden());
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(clipboard->recording());
    EXPECT_EQ(store->settings().shortcuts.size(), 1);
    EXPECT_FALSE(reset->isHidden());
    // Reset empties the stored map instead of writing the defaults into it; the key cap then falls
    // back to the default combination.
    widgettest::click(*reset);
    EXPECT_TRUE(store->settings().shortcuts.isEmpty());
    EXPECT_EQ(clipboard->text(), HotKeys::label(HotKeys::defaultCombo(ShortcutAction::clipboard)));
}

// The tools' own cards come from the list: the vault's and the app lock's
// after the permissions, messaging's after the notch, the remote's pane
// saying it is missing without the bot; the locked apps go by the names the
// usage page knows them by.
TEST_F(SettingsPage, TheToolsCardsComeFromTheirEntries) {
    FakeWorkspace workspace;
    FakeDesktopEntries entries;
    // The id and the name differ in their first letter's case only, and contains() is
    // case-sensitive, so the checks below can tell which of the two is shown.
    entries.entries = {DesktopEntry{.id = "editor", .name = "Editor", .icon = {}, .startupWMClass = {}, .path = {}}};
    TempDir folder;
    UsageTracker usage(folder.path(), h.clock, workspace, entries);
    // Lent before page() runs, so that the app lock's card can look up names while it is built.
    // `usage` is also declared before `view` and so outlives it.
    features.lend<UsageTracker>(&usage);
    store->updateSettings([](Preferences& s) { s.lockedApps = {"editor"}; });

    // Takes direct children only, so a card nested inside another would not be listed. The
    // comparisons check the order as well as the names.
    const auto titles = [](QWidget& detail) {
        QStringList list;
        for (Card* card : detail.findChildren<Card*>(Qt::FindDirectChildrenOnly))
            list << card->accessibleName();
        return list;
    };
    model.setSettingsPane(QStringLiteral("privacy"));
    auto view = page();
    EXPECT_EQ(titles(*view->detail()), QStringList({"Permissions", "Passwords", "App Lock"}));
    QStringList names;
    for (QLabel* label : view->detail()->findChildren<QLabel*>())
        names << label->text();
    EXPECT_TRUE(names.contains("Editor"));
    EXPECT_FALSE(names.contains("editor"));

    // The same view moves through three panes, so detail() is asked for again after each change
    // instead of being kept.
    model.setSettingsPane(QStringLiteral("general"));
    EXPECT_EQ(titles(*view->detail()), QStringList({"General", "Notch", "Experimental"}));
    model.setSettingsPane(QStringLiteral("telegram"));
    EXPECT_EQ(titles(*view->detail()), QStringList({"Telegram"}));
    // text() returns a copy, so replacing characters in it leaves the label as it is.
    QStringList texts;
    // As they read: a note's last two words are joined by a no-break space.
    for (QLabel* label : view->detail()->findChildren<QLabel*>())
        texts << label->text().replace(QChar(0x00A0), u' ');
    EXPECT_TRUE(texts.contains("The Telegram link is not available yet."));
}

} // namespace
