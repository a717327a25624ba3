#include "media/DisplaysTool.h"

#include "media/DisplaysView.h"
#include "ui/Theme.h"

NotchTool displaysTool() {
    NotchTool displays;
    displays.tab = NotchModel::Tab::displays;
    displays.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        DisplayManager* manager = c.models.find<DisplayManager>();
        if (!manager)
            return nullptr;
        return new DisplaysView(*manager, Theme::yellow, parent);
    };
    return displays;
}
