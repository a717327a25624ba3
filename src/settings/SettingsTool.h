#pragma once

#include "tool/NotchTool.h"
#include "settings/SettingsLinks.h"

#include <functional>

// What the settings reach of every other tool; the program fills it.
struct SettingsPageLinks {
    std::function<SettingsLinks(const NotchToolContext& context, NotchModel* model)> links;
};

// The Settings tab.
NotchTool settingsTool();
