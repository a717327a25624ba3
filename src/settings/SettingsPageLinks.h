#pragma once

#include "settings/SettingsLinks.h"
#include "tool/NotchTool.h"

#include <functional>

// What the settings reach of every other tool; the program fills it.
struct SettingsPageLinks {
    std::function<SettingsLinks(const NotchToolContext& context, NotchModel* model)> links;
};
