#include "media/DisplaysTool.h"

#include "media/DisplayManager.h"
#include "media/DisplaysView.h"
#include "ui/Theme.h"

#include <QTimer>

NotchTool displaysTool() {
    NotchTool displays;
    displays.tab = NotchModel::Tab::displays;
    displays.row = {.title = "Displays",
                    .symbol = "sun.max",
                    .blurb = "Brightness, contrast and volume",
                    .group = 3,
                    .place = 3};
    displays.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        DisplayManager* manager = c.models.find<DisplayManager>();
        if (!manager)
            return nullptr;
        return new DisplaysView(*manager, Theme::yellow, parent);
    };
    // The monitors are probed when their page first shows, or on the next
    // turn of the event loop when their keys are on.
    displays.start = [](ToolServices& s) {
        if (!s.displays)
            return;
        DisplayManager& manager = s.models.keep(s.displays());
        manager.setNotices(s.notices);
        if (manager.brightnessKeys())
            QTimer::singleShot(0, &manager, &DisplayManager::start);
    };
    return displays;
}
