#pragma once

#include "apps/AppsModel.h"
#include "settings/SettingsLinks.h"
#include "tool/NotchModel.h"

#include <functional>

class ToolModels;

// How the hot keys reach the program, as the settings show it; unset: the
// key grabs.
struct HotKeyWays {
    std::function<HotKeyWay()> current;
};

// What a link may do with the notch: open the panel on a tab, and the toast.
struct ToolLinkNotch {
    std::function<void(NotchModel::Tab)> expand;
    std::function<void(const QString&)> toast;
};

// What the tools borrow from each other, kept among the models, and where
// one tool's result goes to another (a saved recording onto the shelf, a
// finished meeting opened). Each borrowed part finds the models it joins
// when it is used, so models may arrive in any order; the app lock and the
// models the tools built at their start are read once, here.
void linkTools(ToolModels& models, ToolLinkNotch notch = {});

// What the app manager borrows from the tools it sits beside.
void linkAppManager(ToolModels& models, AppsModel::Services& apps);
