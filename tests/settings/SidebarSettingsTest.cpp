/*
 * Drives the sidebar settings view the way a user would and checks what lands in the store. A
 * harness supplies the store, the view is built on it, and clicks on a row's pin and visibility
 * buttons change two string lists in the preferences, pinnedTools and hiddenTools. The tests hold
 * the view to keeping a tool in at most one of those lists while its buttons and the reset button
 * follow along.
 */
#include "settings/SidebarSettings.h"

#include "SettingsTesting.h"
#include "support/ToolTables.h"
#include "ui/TabTable.h"

#include <gtest/gtest.h>

namespace {

using widgettest::click;

TEST(SidebarSettings, ListsEveryRailToolButSettings) {
    SettingsHarness h;
    SidebarSettings view(*h.store);
    QStringList tabs;
    for (ToolRow* row : view.rows())
        tabs << row->tab();
    // Rows must come in the table's own order, because the lists are compared element by element.
    EXPECT_EQ(tabs, tabTable::tools());
    EXPECT_FALSE(tabs.contains("settings"));
    EXPECT_EQ(tabs.size(), 20);
}

TEST(SidebarSettings, PinsAndHidingKeepTheTwoListsApart) {
    SettingsHarness h;
    SidebarSettings view(*h.store);
    // Qt reports a child as visible only once its window is shown, so without this the later check
    // that the reset button appears would fail.
    view.show();
    EXPECT_FALSE(view.resetButton()->isVisible()) << "nothing to reset";

    click(*view.row("media")->pinButton());
    click(*view.row("today")->pinButton());
    EXPECT_EQ(h.store->settings().pinnedTools, QStringList({"media", "today"}));
    EXPECT_TRUE(view.resetButton()->isVisible());
    EXPECT_EQ(view.row("media")->pinButton()->toolTip(), "Unpin");
    click(*view.row("media")->pinButton());
    EXPECT_EQ(h.store->settings().pinnedTools, QStringList({"today"}));

    // Hiding a pinned tool unpins it; pinning a hidden one shows it.
    ToolRow* today = view.row("today");
    today->visibility()->click();
    EXPECT_EQ(h.store->settings().pinnedTools, QStringList());
    EXPECT_EQ(h.store->settings().hiddenTools, QStringList({"today"}));
    EXPECT_FALSE(today->visibility()->isChecked());
    EXPECT_EQ(today->visibility()->toolTip(), "Show in sidebar");
    EXPECT_EQ(today->pinButton()->toolTip(), "Pin to the top of the sidebar");
    click(*today->pinButton());
    EXPECT_EQ(h.store->settings().hiddenTools, QStringList());
    EXPECT_EQ(h.store->settings().pinnedTools, QStringList({"today"}));
    EXPECT_TRUE(today->visibility()->isChecked());
}

TEST(SidebarSettings, ResetEmptiesBothListsAndKeepsTheRest) {
    SettingsHarness h;
    // The store is filled before the view is built, so the view starts from existing values. The
    // user name is there to show that a reset touches nothing but the two lists.
    h.store->updateSettings([](Preferences& s) {
        s.pinnedTools = {"gone", "media"};
        s.hiddenTools = {"older"};
        s.userName = "Ada";
    });
    SidebarSettings view(*h.store);
    view.show();
    // A raw value that names no tool stays through pins of others.
    click(*view.row("stats")->pinButton());
    view.row("disk")->visibility()->click();
    EXPECT_EQ(h.store->settings().pinnedTools, QStringList({"gone", "media", "stats"}));
    EXPECT_EQ(h.store->settings().hiddenTools, QStringList({"older", "disk"}));
    click(*view.resetButton());
    EXPECT_TRUE(h.store->settings().pinnedTools.isEmpty());
    EXPECT_TRUE(h.store->settings().hiddenTools.isEmpty());
    EXPECT_EQ(h.store->settings().userName, "Ada");
    EXPECT_FALSE(view.resetButton()->isVisible());
}

TEST(SidebarSettings, EveryToolCanBeHidden) {
    SettingsHarness h;
    SidebarSettings view(*h.store);
    for (ToolRow* row : view.rows())
        row->visibility()->click();
    // The rows were clicked from top to bottom and a newly hidden tool goes to the end, so the
    // list matches the table's order.
    EXPECT_EQ(h.store->settings().hiddenTools, tabTable::tools());
    for (ToolRow* row : view.rows())
        EXPECT_TRUE(row->hidden());
}

} // namespace
