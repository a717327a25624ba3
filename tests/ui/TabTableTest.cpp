/*
 * Checks the fixed table of tabs and the rules for arranging them in the rail. The first tests
 * look up titles, symbols, help and hot keys by a tab's string id. The later ones pass hidden
 * tools, pins and feature states to visibleGroups() and compare the resulting groups, then check
 * the arithmetic for scrolling a rail that is taller than its space. No widget is created.
 */
#include "ui/TabTable.h"
#include "model/HotKeyCombo.h"
#include "support/ToolTables.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace tabTable;

namespace {

// Plain char pointers, decoded as UTF-8 by the test because some texts hold characters outside
// ASCII, such as the dash in the shelf's help.
struct RowCase {
    const char* tab;
    const char* title;
    const char* symbol;
    const char* help;
};

} // namespace

TEST(TabTable, TitlesSymbolsAndHelpOfEveryTab) {
    const RowCase cases[] = {
        {"today", "Today", "checklist", "Today"},
        {"media", "Now Playing", "music.note", "Now Playing"},
        {"backdrop", "Backdrop", "headphones", "Backdrop"},
        {"shelf", "Shelf", "tray", "Shelf — drop files on the notch"},
        {"notes", "Scratchpad", "note.text", "Scratchpad"},
        {"usage", "Usage", "hourglass", "App usage & battery"},
        {"disk", "Disk", "internaldrive", "Disk: cleanup, duplicates & apps"},
        {"n2n", "n2n", "antenna.radiowaves.left.and.right", "n2n"},
        {"prompter", "Teleprompter", "text.aligncenter", "Teleprompter"},
        {"settings", "Settings", "gearshape.fill", "Settings"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.tab);
        const QString tab = QString::fromUtf8(c.tab);
        EXPECT_EQ(title(tab), QString::fromUtf8(c.title));
        EXPECT_EQ(symbol(tab, false), QString::fromUtf8(c.symbol));
        EXPECT_EQ(helpText(tab), QString::fromUtf8(c.help));
    }
    EXPECT_EQ(blurb(u"backdrop"), QString::fromUtf8("Ambient sound to work to: rain, café, noise and more"));
    // Settings has a title but no blurb, so an empty blurb doesn't mean an unknown tab.
    EXPECT_EQ(blurb(u"settings"), QString());
    // Ids are case-sensitive; an unknown one gives an empty string.
    EXPECT_EQ(title(u"Today"), QString());
    // The 20 tools plus settings. The loop below catches an id that was added without a title.
    EXPECT_EQ(allTabs().size(), 21);
    for (const QString& tab : allTabs())
        EXPECT_FALSE(title(tab).isEmpty()) << tab.toStdString();
}

TEST(TabTable, OnlyTheShelfSymbolFollowsTheShelf) {
    // The second argument tells whether the shelf holds something; for today it changes nothing.
    EXPECT_EQ(symbol(u"shelf", true), "tray.full.fill");
    EXPECT_EQ(symbol(u"shelf", false), "tray");
    EXPECT_EQ(symbol(u"today", true), "checklist");
}

TEST(TabTable, HotKeyToolsJoinLabelAndKeysWithTwoSpaces) {
    struct Case {
        const char* tab;
        const char* label;
        const char* action;
        qint64 key;
        qint64 mask;
    } cases[] = {
        {"record", "Record screen", "record", 15, 6144},
        {"meetings", "Meeting notes", "transcribe", 46, 6144},
        {"clipboard", "Clipboard", "clipboard", 9, 768},
        {"passwords", "Passwords", "passwords", 35, 6144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        auto hot = hotKeyHelp(QString::fromUtf8(c.tab));
        ASSERT_TRUE(hot);
        EXPECT_EQ(hot->label, c.label);
        EXPECT_EQ(hot->action, c.action);
        // The table stores the action as text. Converting it back shows that it names a real
        // shortcut action, whose default combination can then be compared.
        const auto action = shortcutActionFromRaw(hot->action);
        ASSERT_TRUE(action);
        EXPECT_EQ(defaultCombo(*action).keyCode, c.key);
        EXPECT_EQ(defaultCombo(*action).modifiers, c.mask);
        // The caller passes the keys already formatted, so any text will do: "Clipboard" and "K"
        // give "Clipboard  K".
        EXPECT_EQ(helpText(QString::fromUtf8(c.tab), "K"), QString::fromUtf8(c.label) + "  K");
    }
    EXPECT_FALSE(hotKeyHelp(u"today"));
    // Without a hot key the key text is dropped and no trailing spaces remain.
    EXPECT_EQ(helpText(u"today", "ignored"), "Today");
}

TEST(TabTable, ToolsAreTheFourGroupsWithoutSettings) {
    const QStringList& all = tools();
    ASSERT_EQ(all.size(), 20);
    EXPECT_EQ(all.first(), "today");
    EXPECT_EQ(all.last(), "stats");
    EXPECT_FALSE(all.contains("settings"));
    // A set drops duplicates, so an equal size proves that no tool stands in two groups.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 20);
    ASSERT_EQ(toolGroups().size(), 4);
    EXPECT_EQ(toolGroups()[1], (QStringList{"notes", "clipboard", "shelf", "passwords"}));
}

namespace {

// The expected groups are written out instead of taken from toolGroups(), so a change of order
// there shows up as a failure. The variants leave out the one tool that depends on a state.
const QStringList group1{"today", "media", "backdrop", "reminders", "affirmations"};
const QStringList group1NoMedia{"today", "backdrop", "reminders", "affirmations"};
const QStringList group2{"notes", "clipboard", "shelf", "passwords"};
const QStringList group3{"record", "snap", "meetings", "prompter", "message", "n2n"};
const QStringList group3NoN2n{"record", "snap", "meetings", "prompter", "message"};
const QStringList group4{"usage", "ai", "disk", "displays", "stats"};

struct RailCase {
    const char* name;
    // Filled by position in the cases: hidden tools, pinned tools, n2n on, track present, selected
    // tab. The two flags stand side by side, so swapping them would still compile.
    RailInput input;
    QList<QStringList> expected;
};

} // namespace

TEST(TabRailGroups, PinsHiddenToolsAndFeatureGates) {
    // Pins form a group of their own in front and leave their usual group: pinning clipboard and
    // passwords leaves notes and shelf. Hiding and the n2n gate win over a pin. Of the pins
    // settings, Today, nothing, stats and stats just one stats remains. Media needs a track unless
    // it is the selected tab.
    const RailCase cases[] = {
        {"defaults without a track",
         {{}, {}, false, false, "today"},
         {group1NoMedia, group2, group3NoN2n, group4}},
        {"a track and n2n on", {{}, {}, true, true, "today"}, {group1, group2, group3, group4}},
        {"media stays while selected",
         {{}, {}, false, false, "media"},
         {group1, group2, group3NoN2n, group4}},
        {"pinned n2n stays out while n2n is off",
         {{}, {"n2n"}, false, true, "today"},
         {group1, group2, group3NoN2n, group4}},
        {"pins come first in stored order",
         {{}, {"clipboard", "passwords"}, false, true, "today"},
         {{"clipboard", "passwords"}, group1, {"notes", "shelf"}, group3NoN2n, group4}},
        {"a hidden first group leaves no empty group",
         {group1, {}, false, true, "today"},
         {group2, group3NoN2n, group4}},
        {"unknown and settings pins are ignored",
         {{}, {"settings", "Today", "nothing", "stats", "stats"}, false, true, "today"},
         {{"stats"}, group1, group2, group3NoN2n, {"usage", "ai", "disk", "displays"}}},
        {"a hidden pin is not shown",
         {{"stats"}, {"stats"}, false, true, "today"},
         {group1, group2, group3NoN2n, {"usage", "ai", "disk", "displays"}}},
    };
    for (const RailCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleGroups(c.input), c.expected);
    }
}

TEST(TabRailScroll, EdgesAndPageTargets) {
    // The arguments are offset, visible height and content height; the result repeats them after
    // the two flags.
    EXPECT_EQ(scrollEdges(0, 300, 300), (ScrollEdges{false, false, 0, 300, 300}));
    EXPECT_FALSE(scrollEdges(1, 300, 600).above);
    // An edge counts once more than 1 is out of view, so fractions left by scrolling don't matter:
    // 1 is still the top, and at 299.5 just 0.5 remains below.
    EXPECT_TRUE(scrollEdges(1.5, 300, 600).above);
    EXPECT_TRUE(scrollEdges(0, 300, 600).below);
    EXPECT_FALSE(scrollEdges(299.5, 300, 600).below);

    const ScrollEdges middle = scrollEdges(100, 300, 600);
    // Targets stay within the range: down stops at 600 - 300 = 300 and up at 0.
    EXPECT_EQ(pageScrollTarget(middle, false), 300);
    EXPECT_EQ(pageScrollTarget(middle, true), 0);
    const ScrollEdges small = scrollEdges(100, 60, 600);
    // Here nothing is cut off: a visible height of 60 moves by 48 either way, so part of the old
    // page stays in view.
    EXPECT_EQ(pageScrollTarget(small, false), 148);
    EXPECT_EQ(pageScrollTarget(small, true), 52);
    // Content that fits never scrolls below the top.
    EXPECT_EQ(pageScrollTarget(scrollEdges(0, 300, 200), false), 0);
}
