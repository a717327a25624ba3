/*
 * Describes the Quick snap tab to the notch: its place in the list and how to build its page. The
 * page needs the Studio model and is left out when there is none.
 */
#include "studio/SnapTool.h"

#include "studio/QuickSnapView.h"
#include "studio/Studio.h"

#include <QPointer>

NotchTool snapTool() {
    NotchTool snap;
    snap.tab = NotchModel::Tab::snap;
    snap.row = {.title = "Quick snap",
                .symbol = "camera",
                .blurb = "Camera preview, a quick photo and a ring light",
                .group = 2,
                .place = 1};
    snap.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        Studio* studio = c.models.find<Studio>();
        if (!studio)
            return nullptr;
        SnapCalls calls = studio->snapCalls();
        // A tile dragged out keeps the notch open, as the shelf's cards do.
        QPointer<NotchModel> notch(&model);
        // Set on this page's own copy of the calls. The guarded pointer turns a late drag report
        // into nothing.
        calls.dragActive = [notch](bool active) {
            if (notch)
                notch->setShelfDragActive(active);
        };
        return new QuickSnapView(studio->snap(), c.store, calls, parent);
    };
    return snap;
}
