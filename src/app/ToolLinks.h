#pragma once

#include "apps/AppsModel.h"
#include "capture_bar/CaptureSources.h"
#include "settings/SettingsLinks.h"
#include "tool/NotchModel.h"
#include "tool/ToolNotch.h"

#include <functional>
#include <optional>

class ToolModels;
class Workspace;

// How the hot keys reach the program, as the settings show it; unset: the
// key grabs.
struct HotKeyWays {
    std::function<HotKeyWay()> current;
};

// What a link may do with the notch: open the panel (on a tab, or where it
// would open), the toast, and a tool's own handle.
struct ToolLinkNotch {
    std::function<void(std::optional<NotchModel::Tab>)> expand;
    std::function<void(const QString&)> toast;
    std::function<ToolNotch(NotchModel::Tab)> handle = {};
};

// What the tools borrow from each other, kept among the models, and where
// one tool's result goes to another (a saved recording onto the shelf, a
// finished meeting opened). Each borrowed part finds the models it joins
// when it is used, so models may arrive in any order; the app lock and the
// models the tools built at their start are read once, here.
void linkTools(ToolModels& models, ToolLinkNotch notch = {});

// What the quick-capture bar reads and does of the other tools: the clips,
// the recorder and transcriber, the vault's logins, reminders, affirmations
// and messaging.
CaptureSources captureSources(ToolModels& models, Workspace& workspace, ToolLinkNotch notch);

// What the app manager borrows from the tools it sits beside.
void linkAppManager(ToolModels& models, AppsModel::Services& apps);
