/*
 * Checks the list notchTools() gives against the tables and enums it must agree with, then uses it
 * to run a notch model and build real pages. The first tests read only the list: tabs, hot keys,
 * banners and wings, each looked for as missing or listed twice. The next ones drive a NotchModel
 * through its rules and through a handle that can outlive it. The ToolPages tests share one store,
 * one set of features and one model, so a click in a page shows up in the model, and a change in
 * the model decides which page is built next.
 */
#include "app/NotchTools.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "app/ExpandedView.h"
#include "services/HotKeys.h"
#include "support/TestModels.h"
#include "services/UsageTracker.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeWorkspace.h"
#include "support/ToolTables.h"
#include "support/WidgetTesting.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TaskRow.h"
#include "tasks/TodayView.h"
#include "ui/TabTable.h"

#include <QApplication>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using Tab = NotchModel::Tab;
using Kind = CollapsedBanner::Kind;

TEST(NotchTools, EveryTabHasExactlyOneEntryWithTheTabTablesTitleAndSymbol) {
    QSet<Tab> seen;
    for (const NotchTool& tool : notchTools()) {
        // A tool may have no tab, as the one that owns keepAwake; such entries have no title or
        // symbol to compare here.
        if (!tool.tab)
            continue;
        SCOPED_TRACE(NotchModel::tabRaw(*tool.tab).toStdString());
        EXPECT_FALSE(seen.contains(*tool.tab)) << "listed twice";
        seen.insert(*tool.tab);
        // Compares addresses: the lookup by tab must give this very entry of the list, not an
        // equal copy or another entry with the same tab.
        EXPECT_EQ(&notchTool(*tool.tab), &tool);
        const QString raw = NotchModel::tabRaw(*tool.tab);
        EXPECT_EQ(tool.title(), tabTable::title(raw));
        EXPECT_FALSE(tool.title().isEmpty());
        EXPECT_EQ(tool.symbol(false), tabTable::symbol(raw, false));
    }
    // The set counts each tab once, so a tab left out of the list makes it smaller than allTabs().
    EXPECT_EQ(seen.size(), NotchModel::allTabs().size());
    EXPECT_EQ(notchTool(Tab::shelf).symbol(true), "tray.full.fill");
    EXPECT_EQ(notchTool(Tab::today).group(), 0);
    EXPECT_EQ(notchTool(Tab::clipboard).group(), 1);
    EXPECT_EQ(notchTool(Tab::n2n).group(), 2);
    EXPECT_EQ(notchTool(Tab::stats).group(), 3);
    // -1 stands for no group, which is why the loop below tests for >= 0.
    EXPECT_EQ(notchTool(Tab::settings).group(), -1);
    // Every tool of the rail is in a group.
    for (const Tab tab : NotchModel::allTabs())
        EXPECT_EQ(notchTool(tab).group() >= 0, tab != Tab::settings);
}

TEST(NotchTools, EveryHotKeyActionBelongsToExactlyOneTool) {
    struct Case {
        ShortcutAction action;
        std::optional<Tab> tab; // none: a tool without a tab
    };
    const Case cases[] = {
        {ShortcutAction::quickTask, Tab::today},     {ShortcutAction::toggleTimer, Tab::today},
        {ShortcutAction::clipboard, Tab::clipboard}, {ShortcutAction::passwords, Tab::passwords},
        {ShortcutAction::keepAwake, std::nullopt},   {ShortcutAction::record, Tab::record},
        {ShortcutAction::transcribe, Tab::meetings}, {ShortcutAction::backdrop, Tab::backdrop},
    };
    // An action added to the enum's list without a row above stops the test here instead of going
    // unchecked.
    ASSERT_EQ(std::size(cases), size_t(allShortcutActions().size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(shortcutActionRaw(c.action).toStdString());
        // Counted over the whole list, because the lookup below returns a single tool and would
        // not show that a second one claims the same action.
        int owners = 0;
        for (const NotchTool& tool : notchTools())
            for (const NotchTool::HotKey& key : tool.hotKeys)
                owners += key.action == c.action ? 1 : 0;
        EXPECT_EQ(owners, 1);
        const NotchTool* tool = notchToolForHotKey(c.action);
        ASSERT_TRUE(tool);
        // Both sides are optional: for keepAwake the tool found must have no tab, so an empty
        // value equals an empty value.
        EXPECT_EQ(tool->tab, c.tab);
    }
    // The defaults the list installs, in the order the hot keys register.
    const QList<DefaultCombo> defaults{
        {ShortcutAction::quickTask, {49, 768}}, {ShortcutAction::toggleTimer, {17, 2304}},
        {ShortcutAction::clipboard, {9, 768}},  {ShortcutAction::passwords, {35, 6144}},
        {ShortcutAction::record, {15, 6144}},   {ShortcutAction::transcribe, {46, 6144}},
        {ShortcutAction::backdrop, {11, 6144}}, {ShortcutAction::keepAwake, {40, 6144}},
    };
    // The lists compare element by element, so order counts as well as the combos: keepAwake comes
    // last here although it stands before record in the cases above.
    EXPECT_EQ(defaultCombos(), defaults);
    QList<ShortcutAction> order;
    for (const DefaultCombo& d : defaults)
        order.append(d.action);
    EXPECT_EQ(HotKeys::registrationOrder(), order);
    // The tools whose help text names a hot key own that action.
    for (const Tab tab : NotchModel::allTabs()) {
        const auto help = tabTable::hotKeyHelp(NotchModel::tabRaw(tab));
        if (!help)
            continue;
        // The help names its action as a raw string; one that matches no action gives no value,
        // and the assert stops before it is dereferenced.
        const auto action = shortcutActionFromRaw(help->action);
        ASSERT_TRUE(action) << help->action.toStdString();
        EXPECT_EQ(notchToolForHotKey(*action), &notchTool(tab));
    }
}

TEST(NotchTools, BannersAndWingsHaveOneSourceEachAndDistinctRanks) {
    // Lists, not sets, so that a kind or rank given by two tools stays in twice and can be noticed
    // below.
    QList<Kind> kinds;
    QList<int> ranks;
    for (const NotchTool& tool : notchTools()) {
        for (const NotchTool::Banner& banner : tool.banners) {
            EXPECT_TRUE(banner.size);
            kinds.append(banner.kind);
        }
        // The rank is collected only where a width is set, so tools without a wing cannot clash
        // through their ranks.
        if (tool.wingWidth) {
            EXPECT_TRUE(tool.wingInput);
            ranks.append(tool.wingRank);
        }
    }
    // Every banner but the toast, which is the notch model's own.
    const QList<Kind> expected = {Kind::notchSign, Kind::lyrics,           Kind::affirmation,
                                  Kind::reminder,  Kind::unlockPrompt,     Kind::callOffer,
                                  Kind::captions,  Kind::recordingControls};
    // As sets the two agree whatever the order of the tools. The sizes on the next line catch
    // repeats: lyrics listed by two tools would leave the set at 8 kinds but the list at 9.
    EXPECT_EQ(QSet<Kind>(kinds.begin(), kinds.end()), QSet<Kind>(expected.begin(), expected.end()));
    EXPECT_EQ(kinds.size(), expected.size());
    // Two wings of rank 3, say, would shrink the set but not the list.
    EXPECT_EQ(QSet<int>(ranks.begin(), ranks.end()).size(), ranks.size());
}

TEST(NotchTools, OnlyThePinnedOrRollingTeleprompterHoldsThePanelOpen) {
    StoreHarness h;
    auto store = h.makeStore();
    NotchModel model(*store, NotchMetrics{}, h.clock,
                     notchRules());
    for (const Tab tab : NotchModel::allTabs()) {
        SCOPED_TRACE(NotchModel::tabRaw(tab).toStdString());
        model.setTab(tab);
        model.setPrompterPinned(true);
        EXPECT_EQ(model.toolHoldsOpen(), tab == Tab::prompter);
        // The pin is cleared before the rolling starts, so each of the two is shown to hold the
        // panel open by itself. Both are off again at the end of the round, and the next tab
        // starts from nothing.
        model.setPrompterPinned(false);
        model.setPrompterRolling(true);
        EXPECT_EQ(model.toolHoldsOpen(), tab == Tab::prompter);
        model.setPrompterRolling(false);
        EXPECT_FALSE(model.toolHoldsOpen());
    }
}

TEST(NotchTools, AHandleTakenBeforeTheNotchIsMadeReachesItOnceItExistsAndNothingAfter) {
    StoreHarness h;
    auto store = h.makeStore();
    std::unique_ptr<NotchModel> model;
    // The handle gets a function that looks up the pointer, not the pointer itself, which is still
    // null. Each call can therefore find the notch as it is at that moment: absent, alive or gone
    // again. The lambda refers to `model`, which is declared first and so outlives the handle.
    const ToolNotch handle = notchHandle([&model] { return model.get(); }, Tab::n2n);
    // Before the notch: nothing happens, and its tab does not show.
    handle.toast("early");
    handle.expand();
    handle.collapse();
    EXPECT_FALSE(handle.shows());

    model = std::make_unique<NotchModel>(*store, NotchMetrics{}, h.clock, notchRules());
    handle.toast("Sending to phone");
    EXPECT_EQ(model->toast(), "Sending to phone");
    handle.expand();
    EXPECT_TRUE(model->expanded());
    EXPECT_EQ(model->tab(), Tab::n2n);
    // shows() needs the handle's own tab to be the current one: once Today is chosen it turns
    // false, though nothing has collapsed the panel.
    EXPECT_TRUE(handle.shows());
    model->setTab(Tab::today);
    EXPECT_FALSE(handle.shows());
    // Collapsing works even while another tool's tab is the current one.
    handle.collapse();
    EXPECT_FALSE(model->expanded());

    // The reset leaves the pointer null, so the late calls meet the same case as the early ones.
    model.reset();
    handle.toast("late");
    EXPECT_FALSE(handle.shows());
}

TEST(NotchTools, ClicksOnTheArtworkAndTheBackdropSymbolOpenTheirTools) {
    using P = LeftWing::Primary;
    EXPECT_EQ(wingClickTab(P::artwork), Tab::media);
    EXPECT_EQ(wingClickTab(P::backdropSymbol), Tab::backdrop);
    for (const P other : {P::none, P::focusRing, P::breakCup, P::taskDot, P::bat, P::room, P::shelfTray})
        EXPECT_EQ(wingClickTab(other), std::nullopt);
}

namespace {

// The real page factory over a bare set of models. Members are initialised in the order they are
// declared and each uses ones above it: the store needs the harness, the context needs the store
// and features, the model needs the context, and the pages need both context and model. Moving one
// up would hand on something not yet built.
struct ToolPages : ::testing::Test {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    NotchToolContext tools{*store, features, h.clock};
    NotchModel model{*store, NotchMetrics{}, h.clock, notchSources(tools)};
    std::function<QWidget*(Tab, QWidget*)> pages = notchPages(tools, model);
    QWidget parent;
};

} // namespace

TEST_F(ToolPages, TodayStatsAndRemindersHaveAPageAndTodaysVariantIsTheOpenTask) {
    for (const Tab tab : NotchModel::allTabs()) {
        SCOPED_TRACE(NotchModel::tabRaw(tab).toStdString());
        // Null where the models a page needs were not lent. The page is deleted at the end of each
        // round, which also takes it out of the parent's children, so the parent does not delete
        // it again.
        std::unique_ptr<QWidget> page(pages(tab, &parent));
        // The writing tools' sign and teleprompter need only the store (the
        // notes need their scratchpad, which this test has none of); the media
        // page needs only the now-playing model (the displays need their manager).
        EXPECT_EQ(page != nullptr, tab == Tab::today || tab == Tab::stats || tab == Tab::reminders ||
                                       tab == Tab::message || tab == Tab::prompter || tab == Tab::media ||
                                       tab == Tab::shelf || tab == Tab::backdrop);
    }
    const NotchTool& today = notchTool(Tab::today);
    ASSERT_TRUE(today.pageVariant);
    EXPECT_EQ(today.pageVariant(model), QString());
    // A random id that no task in the store has: the variant depends on the model's open task
    // alone.
    model.setDetailTaskID(QUuid::createUuid());
    EXPECT_NE(today.pageVariant(model), QString());
    // The list leaves to the leading edge, the detail to the trailing one.
    EXPECT_LT(today.pageTransition({}).offset.x(), 0);
    EXPECT_GT(today.pageTransition(today.pageVariant(model)).offset.x(), 0);
}

TEST_F(ToolPages, TodayShowsTheListOrTheOpenTasksDetailAndTheyNavigateThroughTheModel) {
    std::unique_ptr<QWidget> list(pages(Tab::today, &parent));
    // Establishes the type that the static_cast below relies on.
    ASSERT_TRUE(qobject_cast<TodayView*>(list.get()));
    // The task is added after the page was built, so the list has to pick it up from the store
    // before its row can be found.
    const QUuid id = StoreHarness::addTask(*store, "Write");
    auto* today = static_cast<TodayView*>(list.get());
    today->resize(700, 380);
    // A child widget becomes visible only once its parent is shown.
    parent.show();
    today->show();
    QApplication::processEvents();
    TaskRow* row = today->row(id);
    ASSERT_TRUE(row);
    widgettest::click(*row, QPointF(row->width() / 2.0, row->height() / 2.0));
    EXPECT_EQ(model.detailTaskID(), std::optional<QUuid>(id));

    // The model's open task is the page Today builds.
    std::unique_ptr<QWidget> detail(pages(Tab::today, &parent));
    // The same call as for the list now gives another class, because the click set the model's
    // open task.
    auto* page = qobject_cast<TaskDetailView*>(detail.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id(), id);
    // The page of a task that is gone closes itself.
    store->deleteTask(id);
    // Waits on the event loop, since the page need not close within deleteTask itself.
    EXPECT_TRUE(spinUntil([&] { return !model.detailTaskID(); }));
}

TEST_F(ToolPages, TheOpenPanelRendersTheTodayListAndTheDetail) {
    model.setMetrics(testNotch());
    const QUuid id = StoreHarness::addTask(*store, "Write the report");
    StoreHarness::addTask(*store, "Water the plants");
    store->start(id);
    // Gives the running task 95 seconds, so the panel is drawn with a time of 1:35 behind it
    // rather than a fresh start.
    h.clock.advance(95);
    model.expand(NotchModel::Tab::today);
    ExpandedView view(*store, model, features, h.clock, pages);
    view.resize(760 - 28, 440);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<TodayView*>(view.page()));
    const QImage today = widgettest::render(view, "expanded", "today");
    // Rendered at two device pixels to a point: 732 × 440 becomes 1464 × 880.
    EXPECT_EQ(today.size(), QSize(732, 440) * 2);
    EXPECT_GT(widgettest::litPixels(today), 5000);

    model.setDetailTaskID(id);
    // Nothing is called on the view: it must swap its page by itself after the model's change.
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<TaskDetailView*>(view.page()));
    const QImage detail = widgettest::render(view, "expanded", "detail");
    EXPECT_GT(widgettest::litPixels(detail), 5000);
}

// Where the front window cannot be known, screen time says so in one line
// instead of showing zero.
TEST_F(ToolPages, TheUsagePageSaysWhatItCannotSeeWithoutTheFrontWindow) {
    FakeWorkspace workspace;
    FakeDesktopEntries entries;
    TempDir folder;
    UsageTracker usage(folder.path(), h.clock, workspace, entries);
    // The usage page exists only when its tracker is there; without this loan the factory gives
    // null for the tab, as the first test of this fixture shows.
    features.lend<UsageTracker>(&usage);
    for (const bool known : {true, false}) {
        // Set before the page is built, so each round tests a new page rather than one that has to
        // update.
        features.frontWindowKnown = known;
        std::unique_ptr<QWidget> page(pages(Tab::usage, &parent));
        ASSERT_TRUE(page);
        auto* notice = page->findChild<QLabel*>(QStringLiteral("frontWindowNotice"));
        // With the front window known the label must not exist at all; a hidden one would still be
        // found here.
        EXPECT_EQ(notice != nullptr, !known);
        if (notice) {
            EXPECT_TRUE(notice->text().contains(QStringLiteral("screen time counts only X11 apps")));
        }
    }
}
