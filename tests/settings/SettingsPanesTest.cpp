/*
 * Drives the settings panes through their widgets and checks both directions: a click, a keystroke
 * or a menu choice has to reach the stored Preferences, and a change in the store has to show in
 * the rows. Apart from the version line's, each test works on a SettingsHarness of its own: it
 * prepares settings and links, builds the view over them, finds a row by its label or accessible
 * name and then acts on it. The visible texts therefore serve as lookup keys, and rewording one in
 * a pane stops the lookup here before any behaviour is tested.
 */
#include "settings/SettingsPanes.h"

#include "apps/AppLockSettings.h"

#include "SettingsTesting.h"
#include "support/ManualAnimationDriver.h"
#include "platform/Bundle.h"
#include "settings/CategoryEditor.h"
#include "settings/PermissionViews.h"
#include "settings/SidebarSettings.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>

namespace {

using widgettest::click;

// Takes the direct children only, so a card nested inside another widget is not listed. The order
// is that of the detail's child list, and the callers compare the whole list, so a card in the
// wrong place fails as surely as a missing one.
QStringList cardTitles(QWidget& detail) {
    QStringList titles;
    for (Card* card : detail.findChildren<Card*>(Qt::FindDirectChildrenOnly))
        titles << card->accessibleName();
    return titles;
}

// The texts of the pane's labels, in order, as they read (a note's last
// words are joined by a no-break space).
QString readText(const QLabel* label) {
    // U+00A0 and an ordinary space are different characters, so an expected text typed with plain
    // spaces would not match without this.
    return label->text().replace(QChar(0x00A0), u' ');
}

// Searches the whole tree, unlike cardTitles, and takes hidden labels as well: a text found here
// exists in the pane but need not be visible.
QStringList labelTexts(QWidget& detail) {
    QStringList texts;
    for (QLabel* label : detail.findChildren<QLabel*>())
        texts << readText(label);
    return texts;
}

TEST(SettingsFrame, TheRailListsThePanesAndTheDetailShowsTheNotchsPane) {
    SettingsHarness h;
    // The lambdas below capture this and paneChanged by reference, so both are declared before the
    // view and outlive it.
    QString notchPane = QStringLiteral("tracking");
    SettingsLinks links = h.links();
    // Plays the notch's change notice: watchPane stores the view's callback here and setPane calls
    // it after the new value is written, so the view reads the new pane.
    std::function<void()> paneChanged;
    links.pane = [&] { return notchPane; };
    links.setPane = [&](const QString& p) {
        notchPane = p;
        // Nothing is stored until the view has called watchPane, and calling an empty
        // std::function throws.
        if (paneChanged)
            paneChanged();
    };
    links.watchPane = [&](QObject*, std::function<void()> changed) { paneChanged = std::move(changed); };
    SettingsView view(*h.store, *h.permissions, links);

    QStringList titles;
    for (PaneButton* b : view.paneButtons())
        titles << settingsPanes::title(b->pane());
    EXPECT_EQ(titles, QStringList({"General", "Sidebar", "Tracking", "Appearance", "Shortcuts",
                                   "Privacy & Security", "Telegram", "Data & Updates"}));
    EXPECT_EQ(view.pane(), SettingsPane::tracking);
    EXPECT_EQ(cardTitles(*view.detail()), QStringList({"Timer", "Focus", "Categories"}));
    // Index 2 is Tracking in the rail's order checked above; further down, 5 is Privacy &
    // Security.
    EXPECT_TRUE(view.paneButtons()[2]->selected());

    // A tap writes the notch's pane; setting it from elsewhere replaces the detail.
    click(*view.paneButtons()[0]);
    EXPECT_EQ(notchPane, "general");
    EXPECT_EQ(cardTitles(*view.detail()), QStringList({"General", "Notch", "Experimental"}));
    QWidget* shown = view.detail();
    click(*view.paneButtons()[0]);
    EXPECT_EQ(view.detail(), shown) << "the pane already shown is not built again";
    // No button is pressed this time. The call changes notchPane and runs the stored callback, and
    // both the detail and the rail's selection have to follow from that alone.
    links.setPane(QStringLiteral("privacy"));
    EXPECT_EQ(cardTitles(*view.detail()), QStringList({"Permissions", "Passwords", "App Lock"}));
    EXPECT_TRUE(view.paneButtons()[5]->selected());
    EXPECT_FALSE(view.paneButtons()[0]->selected());
}

// The tools' cards take their places among a pane's own: after that many of
// them (past the end: at the end), in the tools' order at one place; a card
// that leaves itself out leaves no gap, and the Telegram pane without the
// remote's card says so.
TEST(SettingsFrame, TheToolsCardsTakeTheirPlacesAmongThePanesOwn) {
    SettingsHarness h;
    SettingsLinks links = h.links();
    const auto titled = [](const char* title) {
        // Only the pointer to the title is captured, which works because the callers pass string
        // literals. The card is made when the function is called, not when the list is written.
        return [title]() -> QWidget* { return settingsLook::card(QString::fromUtf8(title), {}); };
    };
    // Replaces the sections that links() made from the tools, which leaves General and Notch as
    // the pane's own cards. Places count only those two: 0 is before General, 1 is after it for A
    // and B alike, and 9 is past the end, so Last closes the column although it is listed first.
    links.sections = {
        {SettingsPane::general, 9, titled("Last")},
        {SettingsPane::general, 0, titled("First")},
        {SettingsPane::general, 1, titled("A")},
        {SettingsPane::general, 1, []() -> QWidget* { return nullptr; }},
        {SettingsPane::general, 1, titled("B")},
        {SettingsPane::tracking, 0, titled("Elsewhere")},
    };
    auto view = h.page(SettingsPane::general, links);
    EXPECT_EQ(cardTitles(*view->detail()), QStringList({"First", "General", "A", "B", "Notch", "Last"}));

    // The Telegram pane is the remote's card alone.
    auto telegram = h.page(SettingsPane::telegram);
    // This page gets new links from the harness, so the sections replaced above play no part in
    // it. With nothing set in the harness's models no card appears.
    EXPECT_TRUE(cardTitles(*telegram->detail()).isEmpty());
}

TEST(SettingsFrame, TheVersionLineReadsTheInformationFile) {
    // Without the file (run from the build folder) the build's version, never "dev".
    EXPECT_EQ(SettingsView::versionText(std::nullopt), "tallyo " + Bundle::buildVersion());
    EXPECT_EQ(SettingsView::versionText(QJsonObject{{"CFBundleShortVersionString", "1.4.2"}}),
              "tallyo 1.4.2");
    // A version that is a number instead of a text counts as absent and falls back to the build's
    // version.
    EXPECT_EQ(SettingsView::versionText(QJsonObject{{"CFBundleShortVersionString", 3}}),
              "tallyo " + Bundle::buildVersion());
    // The fallback cases above compare against buildVersion() itself and would also pass if it
    // were empty, so its content is checked separately.
    EXPECT_FALSE(Bundle::buildVersion().isEmpty());
    EXPECT_NE(Bundle::buildVersion(), "dev");
}

// Every switch of the panes against its field: one click writes the field
// once, and the switch shows what is stored.
TEST(SettingsPanes, EachSwitchWritesItsFieldOnce) {
    struct Case {
        SettingsPane pane;
        const char* label;
        // A pointer to member lets one loop read and write whichever switch is under test, as
        // settings().*c.field.
        bool Preferences::*field;
    };
    const QList<Case> cases{
        {SettingsPane::general, "Start last task automatically", &Preferences::resumeLastTask},
        {SettingsPane::general, "Hide tallyo from screen sharing", &Preferences::hideFromCapture},
        {SettingsPane::general, "Open notch on hover", &Preferences::hoverToExpand},
        {SettingsPane::general, "Hide tallyo while an app is fullscreen", &Preferences::hideInFullscreen},
        {SettingsPane::appearance, "Liquid Glass", &Preferences::liquidGlass},
        {SettingsPane::appearance, "Show Jorv", &Preferences::showJorv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SettingsHarness h;
        auto view = h.page(c.pane);
        auto* row = SettingsHarness::find<ToggleRow>(*view->detail(), QString::fromUtf8(c.label));
        ASSERT_TRUE(row);
        // The expectations are relative to the default found here, so they hold for switches that
        // start on as well as for those that start off.
        const bool before = h.store->settings().*c.field;
        EXPECT_EQ(row->isOn(), before);
        // Made after the page is built, so that only what the click writes is counted.
        SignalCount writes(h.store.get(), &Store::settingsChanged);
        row->click();
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(h.store->settings().*c.field, !before);
        EXPECT_EQ(row->isOn(), !before);
        // A change from elsewhere shows at once.
        h.store->updateSettings([&](Preferences& s) { s.*c.field = before; });
        EXPECT_EQ(row->isOn(), before);
    }
}

TEST(SettingsPanes, LaunchAtLoginGoesThroughTheLoginItemAndShowsWhatItReports) {
    SettingsHarness h;
    auto view = h.page(SettingsPane::general);
    auto* row = SettingsHarness::find<ToggleRow>(*view->detail(), QStringLiteral("Launch at login"));
    ASSERT_TRUE(row);
    row->click();
    EXPECT_EQ(h.env.loginItem.registerCalls, 1);
    // The setting is stored as on only once the login item has taken the registration; the refusal
    // below shows the other outcome.
    EXPECT_TRUE(h.store->settings().launchAtLogin);
    EXPECT_TRUE(row->isOn());

    // A refusal springs the switch back.
    h.env.loginItem.behaviour = FakeLoginItem::Behaviour::refuse;
    // The fake counts the attempt and refuses it, so the unregister call is seen while the stored
    // value and the switch both stay on.
    row->click();
    EXPECT_EQ(h.env.loginItem.unregisterCalls, 1);
    EXPECT_TRUE(h.store->settings().launchAtLogin);
    EXPECT_TRUE(row->isOn());
    EXPECT_TRUE(h.toasts.contains("Couldn't update login item"));
}

// Every menu against its field: it shows the stored value, also one it does
// not offer, and choosing writes the option.
TEST(SettingsPanes, EachMenuShowsTheStoredValueAndWritesTheChoice) {
    struct Case {
        SettingsPane pane;
        const char* label;
        qint64 Preferences::*field;
        qint64 stored;
        const char* shown;
        qint64 chosen;
        const char* shownAfter;
        QStringList items;
    };
    // Idle 7 and focus 0 are not on offer: the row has to show them as text without adding them to
    // its items. Zero reads differently by field, as Never for the idle question and the auto-stop
    // but as 0 min for the focus length.
    const QList<Case> cases{
        {SettingsPane::tracking,
         "Ask when idle for",
         &Preferences::idleMinutes,
         7,
         "7 min",
         0,
         "Never",
         {"Never", "2 min", "5 min", "10 min", "15 min", "30 min"}},
        {SettingsPane::tracking,
         "Auto-stop after",
         &Preferences::autoStopMinutes,
         0,
         "Never",
         60,
         "60 min idle",
         {"Never", "5 min idle", "10 min idle", "15 min idle", "30 min idle", "60 min idle"}},
        {SettingsPane::tracking,
         "Focus length",
         &Preferences::focusMinutes,
         0,
         "0 min",
         90,
         "90 min",
         {"15 min", "20 min", "25 min", "30 min", "45 min", "50 min", "60 min", "90 min"}},
        {SettingsPane::tracking,
         "Break length",
         &Preferences::breakMinutes,
         5,
         "5 min",
         3,
         "3 min",
         {"3 min", "5 min", "10 min", "15 min", "20 min"}},
        {SettingsPane::privacy,
         "Lock after",
         &Preferences::vaultLockMinutes,
         5,
         "5 min unused",
         60,
         "60 min unused",
         {"1 min unused", "5 min unused", "15 min unused", "30 min unused", "60 min unused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SettingsHarness h;
        // Stored before the page exists, so the first text of the row comes from the store and not
        // from a later change.
        h.store->updateSettings([&](Preferences& s) { s.*c.field = c.stored; });
        auto view = h.page(c.pane);
        auto* row = SettingsHarness::find<MenuRow>(*view->detail(), QString::fromUtf8(c.label));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->valueText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(row->itemTitles(), c.items);
        // Through the menu as the user opens it.
        row->menu()->showMenu();
        QMenu* menu = row->menu()->openMenu();
        ASSERT_TRUE(menu);
        // The menu that opens has to hold the same texts in the same order as itemTitles(), since
        // the next step picks an action by its position in c.items.
        EXPECT_EQ(widgettest::menuTexts(menu), c.items);
        SignalCount writes(h.store.get(), &Store::settingsChanged);
        // The action is found through the text expected after the choice. For the break length, 3
        // min is at index 0, so the first action is triggered and 3 has to be stored.
        menu->actions()[c.items.indexOf(QString::fromUtf8(c.shownAfter))]->trigger();
        menu->close();
        EXPECT_EQ(writes.count(), 1);
        EXPECT_EQ(h.store->settings().*c.field, c.chosen);
        EXPECT_EQ(row->valueText(), QString::fromUtf8(c.shownAfter));
    }
}

TEST(SettingsPanes, RelockLabelsAndTheRowOnlyWithLockedApps) {
    // Every negative value tried reads as the app quitting, not just the -1 that the test stores
    // below, while 0 is an ordinary count of minutes.
    EXPECT_EQ(relockLabel(-1), "App quits");
    EXPECT_EQ(relockLabel(-7), "App quits");
    EXPECT_EQ(relockLabel(0), "0 min away");
    EXPECT_EQ(relockLabel(15), "15 min away");

    SettingsHarness h;
    auto view = h.page(SettingsPane::privacy);
    // isVisible() is false for any widget whose window is not shown, so without this the row would
    // look hidden whatever the settings say.
    view->show();
    auto* relock = SettingsHarness::find<MenuRow>(*view->detail(), QStringLiteral("Relock after"));
    ASSERT_TRUE(relock);
    EXPECT_FALSE(relock->isVisible());
    // Both fields change in one update while the page is open. The same row, not a rebuilt one,
    // has to appear and show the new value.
    h.store->updateSettings([](Preferences& s) {
        s.lockedApps = {"firefox"};
        s.relockMinutes = -1;
    });
    EXPECT_TRUE(relock->isVisible());
    EXPECT_EQ(relock->valueText(), "App quits");
    // The locked app's row removes its lock.
    RemoveButton* remove = view->detail()->findChild<RemoveButton*>();
    ASSERT_TRUE(remove);
    click(*remove);
    EXPECT_TRUE(h.store->settings().lockedApps.isEmpty());
    // Removing the last locked app has to hide the row again, which shows that it follows the list
    // in both directions.
    EXPECT_FALSE(relock->isVisible());
}

TEST(SettingsPanes, TheNameFieldWritesEveryKeystrokeAndTheDisplayMenuItsChoice) {
    SettingsHarness h;
    // A value that neither menu item stands for, to see what the button shows for it.
    h.store->updateSettings([](Preferences& s) { s.displayChoice = QStringLiteral("elsewhere"); });
    auto view = h.page(SettingsPane::general);
    auto* name = view->detail()->findChild<TextFieldRow*>();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->field()->placeholderText(), "Name");
    EXPECT_TRUE(name->field()->alignment() & Qt::AlignRight);
    SignalCount writes(h.store.get(), &Store::settingsChanged);
    widgettest::type(name->field(), QStringLiteral("Ada"));
    // Three letters make three writes: nothing waits for the editing to finish, so the stored name
    // is never behind the field.
    EXPECT_EQ(writes.count(), 3);
    EXPECT_EQ(h.store->settings().userName, "Ada");
    name->field()->selectAll();
    widgettest::key(name->field(), Qt::Key_Backspace);
    EXPECT_EQ(h.store->settings().userName, "") << "clearing the name stores the empty text";

    // Found by its accessible name, because SettingsHarness::find compares label().
    ValueMenu* display = nullptr;
    for (ValueMenu* m : view->detail()->findChildren<ValueMenu*>())
        if (m->accessibleName() == "Show on")
            display = m;
    ASSERT_TRUE(display);
    EXPECT_EQ(display->valueText(), "Built-in") << "any value but main is the built-in display";
    display->showMenu();
    ASSERT_TRUE(display->openMenu());
    EXPECT_EQ(widgettest::menuTexts(display->openMenu()),
              QStringList({"Built-in display (notch)", "Main display (menu bar)"}));
    display->openMenu()->actions()[1]->trigger();
    display->openMenu()->close();
    EXPECT_EQ(h.store->settings().displayChoice, "main");
    // The button shows a shorter text than the menu's item, which reads "Main display (menu bar)",
    // so the two are checked separately.
    EXPECT_EQ(display->valueText(), "Main display");
}

TEST(SettingsPanes, TheCoatPickerFollowsTheStoredCoat) {
    EXPECT_EQ(settingsLabels::coatCaption(QStringLiteral("midnight")), "Coat · Midnight");
    // With no coat stored there is no first letter to raise, and the caption simply ends after the
    // separator.
    EXPECT_EQ(settingsLabels::coatCaption(QString()), "Coat · ");
    SettingsHarness h;
    QStringList previews;
    SettingsLinks links = h.links();
    // Records the coat each time a preview is built, so the list shows how often that happened as
    // well as with which coat.
    links.mascot = [&](const MascotLook& look, QWidget* parent) {
        previews << look.coat;
        return new QWidget(parent);
    };
    h.store->updateSettings([](Preferences& s) { s.jorvCoat = QStringLiteral("calico"); });
    auto view = h.page(SettingsPane::appearance, links);
    QLabel* caption = nullptr;
    for (QLabel* l : view->detail()->findChildren<QLabel*>())
        if (l->accessibleName() == "coat caption")
            caption = l;
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Coat · Calico") << "an unknown coat is shown as stored";
    QList<PressButton*> swatches;
    // Swatches are told from other press buttons by having an accessible name; giving a name to
    // another button in this pane would change the count below.
    for (PressButton* b : view->detail()->findChildren<PressButton*>())
        if (!b->accessibleName().isEmpty())
            swatches << b;
    ASSERT_EQ(swatches.size(), 5);
    click(*swatches[1]);
    EXPECT_EQ(h.store->settings().jorvCoat, "silver");
    EXPECT_EQ(caption->text(), "Coat · Silver");
    // Exactly two previews: one for the stored coat as the page opens and one for the click. A
    // needless rebuild would add a third entry.
    EXPECT_EQ(previews, QStringList({"calico", "silver"}));
}

// Picking a coat moves the ring and the 1.15 scale from the old swatch to
// the new one on springQuick.
TEST(SettingsPanes, TheCoatSwatchesSpringToTheirSelection) {
    // Declared first, so that it is in place before the view starts an animation and outlives the
    // view. From here animation time moves by advance() and not by the real clock.
    ManualAnimationDriver driver;
    SettingsHarness h;
    h.store->updateSettings([](Preferences& s) { s.jorvCoat = QStringLiteral("tabby"); });
    auto view = h.page(SettingsPane::appearance);
    view->show();
    driver.advance(0);
    QList<PressButton*> swatches;
    for (PressButton* b : view->detail()->findChildren<PressButton*>())
        if (!b->accessibleName().isEmpty())
            swatches << b;
    ASSERT_EQ(swatches.size(), 5);
    // Swatch 0 is the stored tabby and swatch 1 is silver. One click has to run both animations,
    // the first from 1 to 0 and the second from 0 to 1, and leave the other swatches at rest.
    QVariantAnimation* leaving = motionframes::named(*swatches[0], "swatchSelection");
    QVariantAnimation* taking = motionframes::named(*swatches[1], "swatchSelection");
    EXPECT_FALSE(motionframes::running(taking)) << "the stored coat stands chosen from the start";

    click(*swatches[1]);
    EXPECT_EQ(h.store->settings().jorvCoat, "silver");
    ASSERT_TRUE(motionframes::running(taking));
    ASSERT_TRUE(motionframes::running(leaving));
    EXPECT_FALSE(motionframes::running(motionframes::named(*swatches[2], "swatchSelection")));
    QWidget* row = swatches[0]->parentWidget();
    // Both animations are set to the same moment before each frame is drawn, so a picture shows
    // the ring leaving one swatch just as far as it has reached the other.
    for (const auto& [ms, moment] : {std::pair{0, "start"}, {60, "middle"}, {taking->duration(), "end"}}) {
        motionframes::at(taking, ms);
        motionframes::at(leaving, ms);
        motiontest::frame(*row, QStringLiteral("coat-swatches-") + QLatin1String(moment));
    }
    motionframes::expectSpring(taking, springQuick(), 0, 1);
    motionframes::expectSpring(leaving, springQuick(), 1, 0);
    // The steps above set the animations to chosen moments by hand. They are resumed so that the
    // driver can run them to their end.
    taking->resume();
    leaving->resume();
    // The settle duration is in seconds and int() cuts off the fraction of a millisecond, so 20 ms
    // are added to be past the end: 0.3456 s would give 345 + 20 = 365.
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_FALSE(motionframes::running(taking));
    EXPECT_FALSE(motionframes::running(leaving));
}

TEST(SettingsPanes, ResetToDefaultsShowsOnlyWithRecordedShortcuts) {
    SettingsHarness h;
    auto view = h.page(SettingsPane::shortcuts);
    view->show();
    // Takes the first TextButton in the pane, so another one placed ahead of it would be tested in
    // its stead.
    TextButton* reset = view->detail()->findChild<TextButton*>();
    ASSERT_TRUE(reset);
    EXPECT_FALSE(reset->isVisible());
    QStringList rows;
    // The rows are recognised by an accessible name that converts back to a shortcut action,
    // whatever the widget's class, so the count is one row for each action.
    for (QWidget* w : view->detail()->findChildren<QWidget*>())
        if (shortcutActionFromRaw(w->accessibleName()))
            rows << w->accessibleName();
    EXPECT_EQ(rows.size(), 8);
    h.store->updateSettings([](Preferences& s) { s.shortcuts.insert("record", HotKeyCombo{15, 256}); });
    EXPECT_TRUE(reset->isVisible());
    click(*reset);
    EXPECT_TRUE(h.store->settings().shortcuts.isEmpty());
    EXPECT_FALSE(reset->isVisible());
}

TEST(SettingsPanes, OnWaylandTheShortcutsSayWhichWayTheKeysTakeAndTheCommandsCopy) {
    SettingsHarness h;
    struct Case {
        std::optional<HotKeyWay> way;
        const char* notice; // a word of the notice; none: no notice
        bool commands;
    };
    // Without a way the hotKeyWay link is left as links() made it, and the pane has to stay as
    // quiet as it is when the keys are grabbed.
    for (const Case& c : {Case{std::nullopt, nullptr, false}, Case{HotKeyWay::grabs, nullptr, false},
                          Case{HotKeyWay::portal, "global shortcuts", false},
                          Case{HotKeyWay::commands, "custom shortcuts", true}}) {
        SettingsLinks links = h.links();
        if (c.way)
            links.hotKeyWay = [way = *c.way] { return way; };
        QStringList copied;
        links.copyText = [&](const QString& text) { copied << text; };
        auto view = h.page(SettingsPane::shortcuts, links);
        const QStringList texts = labelTexts(*view->detail());
        // The word Wayland marks the notice: it has to be absent in the two quiet cases and
        // present in the other two.
        const bool noticed = texts.join(u'\n').contains(QStringLiteral("Wayland"));
        EXPECT_EQ(noticed, c.notice != nullptr) << texts.join(u'|').toStdString();
        if (c.notice) {
            EXPECT_TRUE(texts.join(u'\n').contains(QLatin1StringView(c.notice)));
        }

        QList<Chip*> copies;
        // The chips that copy a command carry the whole command line as their accessible name,
        // which tells them from the pane's other chips.
        for (Chip* chip : view->detail()->findChildren<Chip*>())
            if (chip->accessibleName().startsWith(QStringLiteral("tallyo --action ")))
                copies << chip;
        if (!c.commands) {
            EXPECT_TRUE(copies.isEmpty());
            continue;
        }
        // Stops here on a wrong count, because the second chip is used by index below.
        ASSERT_EQ(copies.size(), 8);
        view->resize(700, 900);
        widgettest::render(*view, "settings", "shortcuts-commands");
        for (const ShortcutAction action : allShortcutActions())
            EXPECT_TRUE(texts.contains(QStringLiteral("tallyo --action ") + shortcutActionCommand(action)))
                << shortcutActionCommand(action).toStdString();
        click(*copies[1]);
        // Comparing the whole list proves that one click copies once, and that the chips stand in
        // the order of allShortcutActions().
        EXPECT_EQ(copied, QStringList{QStringLiteral("tallyo --action ") +
                                      shortcutActionCommand(allShortcutActions()[1])});
    }
}

TEST(SettingsPanes, WithoutTheFrontWindowTheFullscreenRuleAndTheAppLockSaySo) {
    SettingsHarness h;
    for (const bool known : {true, false}) {
        SettingsLinks links = h.links();
        // The answer goes in at two places: through the links for the panes' own rows, and through
        // the harness's models for the tools' cards, such as the App Lock's.
        links.frontWindowKnown = known;
        h.models.frontWindowKnown = known;
        // The page is a temporary that lives until the end of this statement; the texts are copied
        // out of its labels before it is destroyed.
        const QString general = labelTexts(*h.page(SettingsPane::general, links)->detail()).join(u'\n');
        const QString privacy = labelTexts(*h.page(SettingsPane::privacy, links)->detail()).join(u'\n');
        EXPECT_EQ(general.contains(QStringLiteral("only fullscreen X11 apps hide tallyo")), !known);
        EXPECT_EQ(privacy.contains(QStringLiteral("only X11 apps can be locked")), !known);
    }
}

TEST(SettingsPanes, TheUpdatesCardOnlyWhileTheUpdaterRuns) {
    SettingsHarness h;
    FakeUpdater updater;
    updater.running = false;
    SettingsLinks links = h.links();
    // The links hold a plain pointer, so the updater is declared before the view that uses it and
    // is destroyed after it.
    links.updater = &updater;
    EXPECT_EQ(cardTitles(*h.page(SettingsPane::account, links)->detail()), QStringList({"Data"}));

    updater.running = true;
    // A second page is built after running is switched on. The card's presence is tested for a
    // newly opened page, not for one that is already open.
    auto view = h.page(SettingsPane::account, links);
    EXPECT_EQ(cardTitles(*view->detail()), QStringList({"Updates", "Data"}));
    auto* checks = SettingsHarness::find<ToggleRow>(*view->detail(), "Check for updates automatically");
    ASSERT_TRUE(checks);
    checks->click();
    EXPECT_TRUE(updater.checks);
    Chip* chip = nullptr;
    for (Chip* c : view->detail()->findChildren<Chip*>())
        if (c->title() == "Check now")
            chip = c;
    ASSERT_TRUE(chip);
    updater.checkable = false;
    // Writing the fake's fields sends nothing, so the signal is sent by hand to make the chip read
    // the new state.
    Q_EMIT updater.changed();
    EXPECT_FALSE(chip->isEnabled());
    updater.version = QStringLiteral("2.0");
    Q_EMIT updater.changed();
    EXPECT_EQ(chip->title(), "Update to 2.0");
    // checkable is still false, yet this click has to reach the updater: a known version makes the
    // chip usable again, and the notch collapses as it starts.
    click(*chip);
    EXPECT_EQ(updater.checksStarted, 1);
    EXPECT_EQ(h.collapses, 1);
}

// Compares the whole title and returns the first match in child order, or null if no chip has it.
Chip* chipTitled(QWidget& root, const QString& title) {
    for (Chip* c : root.findChildren<Chip*>())
        if (c->title() == title)
            return c;
    return nullptr;
}

// The data card's operations collapse the notch first, and a failed export
// says so.
TEST(SettingsPanes, TheDataCardRunsTheStoresOperationsAndReportsAFailedExport) {
    SettingsHarness h;
    auto view = h.page(SettingsPane::account);
    QWidget& detail = *view->detail();

    // The answer is set before the click because the dialog is asked for while the click is being
    // handled.
    h.env.dialogs.answerSave(h.env.dir.file("out.json"));
    click(*chipTitled(detail, "Export"));
    EXPECT_EQ(h.collapses, 1);
    EXPECT_EQ(h.toasts.last(), "Exported");

    // A folder that does not exist cannot take the file.
    h.env.dialogs.answerSave(h.env.dir.file("missing/folder/out.json"));
    click(*chipTitled(detail, "Export"));
    EXPECT_EQ(h.toasts.last(), "Couldn't export");
    h.env.dialogs.answerSave(h.env.dir.file("missing/folder/time.csv"));
    click(*chipTitled(detail, "CSV"));
    EXPECT_EQ(h.toasts.last(), "Couldn't export CSV");

    // Cancelling the import and the clearing changes nothing and says nothing.
    const qsizetype toasts = h.toasts.size();
    h.env.dialogs.answerOpen(std::nullopt);
    click(*chipTitled(detail, "Import"));
    h.env.dialogs.answerConfirm(false);
    click(*chipTitled(detail, "Clear data"));
    EXPECT_EQ(h.toasts.size(), toasts);
    // One collapse for each of the five clicks: two exports, the CSV, the import and the clearing.
    // The failed and the cancelled ones count too, as the notch closes before the outcome is
    // known.
    EXPECT_EQ(h.collapses, 5);
}

TEST(SettingsPanes, ShowFileRevealsTheDataFileWithoutCollapsing) {
    SettingsHarness h;
    QStringList revealed;
    SettingsLinks links = h.links();
    links.revealFile = [&](const QString& path) { revealed << path; };
    auto view = h.page(SettingsPane::account, links);
    click(*chipTitled(*view->detail(), "Show file"));
    EXPECT_EQ(revealed, QStringList{h.store->dataFile()});
    EXPECT_EQ(h.collapses, 0);
}

TEST(SettingsPanes, PrivacyShowsTheDensePermissionList) {
    SettingsHarness h;
    auto view = h.page(SettingsPane::privacy);
    auto* list = view->detail()->findChild<PermissionList*>();
    ASSERT_TRUE(list);
    for (PermissionEntry* e : list->entries())
        EXPECT_EQ(e->height(), 34);
}

} // namespace

TEST(SettingsPanes, SettingsThatCannotWorkHereSayWhatHappensInstead) {
    SettingsHarness h;
    // Both defaults are preconditions: the checks below mean something only if the stored choice
    // is on and the display is not already set to main.
    ASSERT_TRUE(h.store->settings().hideFromCapture) << "on by default";
    ASSERT_EQ(h.store->settings().displayChoice, "auto");
    SettingsLinks l = h.links();
    l.canHideFromCapture = [] { return false; };
    l.hasBuiltInDisplay = [] { return false; };
    auto view = h.page(SettingsPane::general, l);

    auto* hide = SettingsHarness::find<ToggleRow>(*view->detail(), QStringLiteral("Hide tallyo from screen sharing"));
    ASSERT_TRUE(hide);
    // The switch shows what is in effect here, off, although the store says on; this is the one
    // place where the two may differ.
    EXPECT_FALSE(hide->isOn());
    EXPECT_FALSE(hide->isEnabled());
    hide->click();
    EXPECT_TRUE(h.store->settings().hideFromCapture) << "the stored choice is kept for a desktop that can";
    QStringList lines;
    for (QLabel* label : view->detail()->findChildren<QLabel*>())
        lines << readText(label);
    EXPECT_TRUE(lines.contains(
        "On X11 every program can read what is on screen, so no window can be hidden from it."));
    EXPECT_TRUE(lines.contains("No built-in display here: tallyo shows on the main display."));

    ValueMenu* display = nullptr;
    for (ValueMenu* m : view->detail()->findChildren<ValueMenu*>())
        if (m->accessibleName() == "Show on")
            display = m;
    ASSERT_TRUE(display);
    // The stored auto would read as Built-in on a machine with such a display. Without one the
    // button names the display really used, and the stored choice is not consulted for it.
    EXPECT_EQ(display->valueText(), "Main display");
}
