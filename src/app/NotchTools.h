#pragma once

#include "tool/NotchTool.h"

#include <QList>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// Every tool: one entry per tab, then the extras without a tab (keep-awake,
// the room timers, the app lock). Built once; building it installs the tabs'
// rows and the default hot keys.
const QList<NotchTool>& notchTools();
// Installs the tools' tab rows for the tab table and their hot keys'
// defaults, in rank order, for the model; the program does so at its start.
void installNotchTables();
// The entry of a tab; every tab has one.
const NotchTool& notchTool(NotchModel::Tab tab);
// The entry whose hot keys hold `action`; none for an action no tool takes.
const NotchTool* notchToolForHotKey(ShortcutAction action);

// Does what a press of the action's hot key does.
void pressNotchHotKey(ShortcutAction action, const NotchToolContext& context, NotchModel& model);

// What NotchModel reads of the tools, bound to `context`, whose models must
// outlive the notch model.
NotchModel::Sources notchSources(const NotchToolContext& context);

// The collapsed view's factory of banner views: the owning tool's view of a
// kind, or none.
std::function<QWidget*(CollapsedBanner::Kind kind, QWidget* parent)>
notchBannerViews(const NotchToolContext& context);

// The page switch's factory: the tab's page, or none while it is not built.
std::function<QWidget*(NotchModel::Tab tab, QWidget* parent)> notchPages(const NotchToolContext& context,
                                                                         NotchModel& model);

// The tools' rules on the open panel alone (which page keeps its tab, holds
// the panel open or sizes it), for a notch that reads no models.
NotchModel::Sources notchRules();

// Connects `changed` to every tool's watched models.
void watchNotchTools(const NotchToolContext& context, QObject* receiver,
                     const std::function<void()>& changed);
// What the collapsed wings read now.
WingInput notchWingInput(const NotchToolContext& context);
// The tab a click on a left-wing item opens, if any.
std::optional<NotchModel::Tab> wingClickTab(LeftWing::Primary primary);
