#pragma once

#include "model/Preferences.h"
#include "tool/NotchModel.h"

#include <QPoint>

// Hides every tool but Today and `tool`, so that `tool` is the first button
// below the rail's divider however many tools would fit.
inline void keepOnlyTodayAnd(Preferences& settings, NotchModel::Tab tool) {
    for (NotchModel::Tab tab : NotchModel::allTabs())
        if (tab != tool && tab != NotchModel::Tab::today && tab != NotchModel::Tab::settings)
            settings.hiddenTools.append(NotchModel::tabRaw(tab));
}

// Where that button stands on the tests' 1920 x 1080 Xvfb once the panel is open.
inline constexpr QPoint firstToolBelowDivider{621, 76};
