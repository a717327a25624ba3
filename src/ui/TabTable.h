#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the user sees of each notch tool, and the sidebar's order, keyed by
// the tab's raw name ("today", "media", ...). Each tool's entry carries its
// row; the program installs them once at its start, so every feature's pages
// and the settings can read them without knowing the tools.
namespace tabTable {

// One tab as the rail, its tooltips and the sidebar settings show it.
struct Row {
    QString tab; // the raw name
    QString title;
    QString symbol;
    QString holdingSymbol; // while the tool holds items; empty: `symbol`
    QString blurb;
    QString help;         // the button's tooltip; empty: the title
    QString hotKeyLabel;  // set for a tool whose tooltip shows its hot key
    QString hotKeyAction; // that hot key's raw action
    int group = -1;       // the rail group from 0; -1: in none
    int place = 0;        // the place within the group
    bool operator==(const Row&) const = default;
};
// Replaces the rows, given in the notch model's order.
void install(QList<Row> rows);

// Every tab's raw name in the notch model's order, settings last.
const QStringList& allTabs();

QString title(QStringView tab);
// `holdingItems` shows the holding symbol of a tool that has one (the
// shelf's full tray).
QString symbol(QStringView tab, bool holdingItems);
QString blurb(QStringView tab);

// The tools that carry a global hot key in their help text.
struct HotKeyHelp {
    QString label;  // what the tooltip says before the keys
    QString action; // the shortcut action's raw value, "record"; its default combination is the hot keys' own
};
std::optional<HotKeyHelp> hotKeyHelp(QStringView tab);
// The tooltip of a tool's button; `hotKeyText` is the shown combination for
// the tools with a hot key and is ignored for the others.
QString helpText(QStringView tab, const QString& hotKeyText = {});

// The rail groups by their number, each in its places' order, and all of
// their tools in that order (settings is in none).
const QList<QStringList>& toolGroups();
const QStringList& tools();

// What decides the rail's tools.
struct RailInput {
    QStringList hiddenTools;
    QStringList pinnedTools;
    bool n2nEnabled = false;
    bool trackPresent = false; // a track is loaded, playing or paused
    QString selectedTab;
};
// Pinned tools first, then the four groups without hidden or pinned tools;
// no empty group.
QList<QStringList> visibleGroups(const RailInput& input);

// Where the rail's scroll area stands.
struct ScrollEdges {
    bool above = false;
    bool below = false;
    double offset = 0;
    double visible = 0;
    double content = 0;
    bool operator==(const ScrollEdges&) const = default;
};
ScrollEdges scrollEdges(double offset, double visible, double content);
// The offset one page up or down from `edges`.
double pageScrollTarget(const ScrollEdges& edges, bool up);


} // namespace tabTable
