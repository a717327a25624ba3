#include "app/NotchTool.h"

#include "StoreHarness.h"
#include "app/NotchFeatures.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TodayView.h"
#include "ui/TabTable.h"

#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using Tab = NotchModel::Tab;
using Kind = CollapsedBanner::Kind;

TEST(NotchTools, EveryTabHasExactlyOneEntryWithTheTabTablesTitleAndSymbol) {
    QSet<Tab> seen;
    for (const NotchTool& tool : notchTools()) {
        if (!tool.tab)
            continue;
        SCOPED_TRACE(NotchModel::tabRaw(*tool.tab).toStdString());
        EXPECT_FALSE(seen.contains(*tool.tab)) << "listed twice";
        seen.insert(*tool.tab);
        EXPECT_EQ(&notchTool(*tool.tab), &tool);
        const QString raw = NotchModel::tabRaw(*tool.tab);
        EXPECT_EQ(tool.title(), tabTable::title(raw));
        EXPECT_FALSE(tool.title().isEmpty());
        EXPECT_EQ(tool.symbol(false), tabTable::symbol(raw, false));
    }
    EXPECT_EQ(seen.size(), NotchModel::allTabs().size());
    EXPECT_EQ(notchTool(Tab::shelf).symbol(true), "tray.full.fill");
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
    ASSERT_EQ(std::size(cases), size_t(allShortcutActions().size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(shortcutActionRaw(c.action).toStdString());
        int owners = 0;
        for (const NotchTool& tool : notchTools())
            for (const NotchTool::HotKey& key : tool.hotKeys)
                owners += key.action == c.action ? 1 : 0;
        EXPECT_EQ(owners, 1);
        const NotchTool* tool = notchToolForHotKey(c.action);
        ASSERT_TRUE(tool);
        EXPECT_EQ(tool->tab, c.tab);
    }
    // The tools whose help text names a hot key own that action.
    for (const Tab tab : NotchModel::allTabs()) {
        const auto help = tabTable::hotKeyHelp(NotchModel::tabRaw(tab));
        if (!help)
            continue;
        const auto action = shortcutActionFromRaw(help->action);
        ASSERT_TRUE(action) << help->action.toStdString();
        EXPECT_EQ(notchToolForHotKey(*action), &notchTool(tab));
    }
}

TEST(NotchTools, BannersAndWingsHaveOneSourceEachAndDistinctRanks) {
    QList<Kind> kinds;
    QList<int> ranks;
    for (const NotchTool& tool : notchTools()) {
        for (const NotchTool::Banner& banner : tool.banners) {
            EXPECT_TRUE(banner.size);
            kinds.append(banner.kind);
        }
        if (tool.wingWidth) {
            EXPECT_TRUE(tool.wingInput);
            ranks.append(tool.wingRank);
        }
    }
    // Every banner but the toast, which is the notch model's own.
    const QList<Kind> expected = {Kind::notchSign, Kind::lyrics,           Kind::affirmation,
                                  Kind::reminder,  Kind::unlockPrompt,     Kind::callOffer,
                                  Kind::captions,  Kind::recordingControls};
    EXPECT_EQ(QSet<Kind>(kinds.begin(), kinds.end()), QSet<Kind>(expected.begin(), expected.end()));
    EXPECT_EQ(kinds.size(), expected.size());
    EXPECT_EQ(QSet<int>(ranks.begin(), ranks.end()).size(), ranks.size());
}

TEST(NotchTools, OnlyThePinnedOrRollingTeleprompterHoldsThePanelOpen) {
    StoreHarness h;
    auto store = h.makeStore();
    NotchModel model(*store, NotchMetrics{}, h.clock);
    for (const Tab tab : NotchModel::allTabs()) {
        SCOPED_TRACE(NotchModel::tabRaw(tab).toStdString());
        model.setTab(tab);
        model.setPrompterPinned(true);
        EXPECT_EQ(model.toolHoldsOpen(), tab == Tab::prompter);
        model.setPrompterPinned(false);
        model.setPrompterRolling(true);
        EXPECT_EQ(model.toolHoldsOpen(), tab == Tab::prompter);
        model.setPrompterRolling(false);
        EXPECT_FALSE(model.toolHoldsOpen());
    }
}

TEST(NotchTools, ClicksOnTheArtworkAndTheBackdropSymbolOpenTheirTools) {
    using P = LeftWing::Primary;
    EXPECT_EQ(wingClickTab(P::artwork), Tab::media);
    EXPECT_EQ(wingClickTab(P::backdropSymbol), Tab::backdrop);
    for (const P other : {P::none, P::focusRing, P::breakCup, P::taskDot, P::bat, P::room, P::shelfTray})
        EXPECT_EQ(wingClickTab(other), std::nullopt);
}

TEST(NotchTools, OnlyTodayHasAPageAndItFollowsTheOpenTask) {
    StoreHarness h;
    auto store = h.makeStore();
    NotchFeatures features;
    const NotchToolContext tools{*store, features, h.clock};
    NotchModel model(*store, NotchMetrics{}, h.clock, notchSources(tools));
    const auto pages = notchPages(tools, model);
    QWidget parent;
    for (const Tab tab : NotchModel::allTabs()) {
        SCOPED_TRACE(NotchModel::tabRaw(tab).toStdString());
        std::unique_ptr<QWidget> page(pages(tab, &parent));
        EXPECT_EQ(page != nullptr, tab == Tab::today);
        EXPECT_EQ(notchTool(tab).page != nullptr, tab == Tab::today);
    }
    const NotchTool& today = notchTool(Tab::today);
    ASSERT_TRUE(today.pageVariant);
    EXPECT_EQ(today.pageVariant(model), QString());
    std::unique_ptr<QWidget> list(pages(Tab::today, &parent));
    EXPECT_TRUE(qobject_cast<TodayView*>(list.get()));

    const QUuid id = StoreHarness::addTask(*store, "Write");
    model.setDetailTaskID(id);
    EXPECT_NE(today.pageVariant(model), QString());
    std::unique_ptr<QWidget> detail(pages(Tab::today, &parent));
    ASSERT_TRUE(qobject_cast<TaskDetailView*>(detail.get()));
    EXPECT_EQ(static_cast<TaskDetailView*>(detail.get())->id(), id);
    // The list leaves to the leading edge, the detail to the trailing one.
    EXPECT_LT(today.pageTransition({}).offset.x(), 0);
    EXPECT_GT(today.pageTransition(today.pageVariant(model)).offset.x(), 0);
}
