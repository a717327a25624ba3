/*
 * Describes the usage tab to the notch: its row, how its page is built and what starts with the
 * program. `start` puts a UsageTracker into the shared models, and `page` looks it up there, so
 * without a started tracker there is no page.
 */
#include "services/UsageTool.h"

#include "model/Store.h"
#include "platform/Battery.h"
#include "services/UsageLinks.h"
#include "services/UsageTracker.h"
#include "services/UsageView.h"

NotchTool usageTool() {
    NotchTool usage;
    usage.tab = NotchModel::Tab::usage;
    usage.row = {.title = "Usage",
                 .symbol = "hourglass",
                 .blurb = "App usage and battery health",
                 .help = "App usage & battery",
                 .group = 3,
                 .place = 0};
    usage.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        UsageTracker* tracker = c.models.find<UsageTracker>();
        if (!tracker)
            return nullptr;
        auto* view = new UsageView(*tracker, c.store, Battery::system(), c.clock, parent);
        // The link is optional: the view gets the handler only if the struct exists and its
        // function is filled.
        if (UsageLinks* links = c.models.find<UsageLinks>(); links && links->removeLock)
            view->setRemoveLock(links->removeLock);
        // Without a known front window the view is wrapped in a notice.
        if (!c.models.frontWindowKnown)
            return underNotice(view, DesktopSession::FrontWindowUse::screenTime, parent);
        return view;
    };
    // Reads its history now; it counts only on the activity clock's ticks.
    usage.start = [](ToolServices& s) {
        s.models
            .keep(
                std::make_unique<UsageTracker>(s.store.dataFolder(), s.clock, s.workspace, s.desktopEntries))
            .setNotices(s.notices);
    };
    return usage;
}
