#include "studio/SnapTool.h"

#include "studio/QuickSnapView.h"
#include "studio/Studio.h"

NotchTool snapTool() {
    NotchTool snap;
    snap.tab = NotchModel::Tab::snap;
    snap.row = {.title = "Quick snap",
                .symbol = "camera",
                .blurb = "Camera preview, a quick photo and a ring light",
                .group = 2,
                .place = 1};
    snap.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        Studio* studio = c.models.find<Studio>();
        if (!studio)
            return nullptr;
        return new QuickSnapView(studio->snap(), c.store, studio->snapCalls(), parent);
    };
    return snap;
}
