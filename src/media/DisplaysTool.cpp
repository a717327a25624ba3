#include "media/DisplaysTool.h"

#include "media/DisplaysView.h"
#include "ui/Theme.h"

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
    return displays;
}
