#include "services/StatsTool.h"

#include "services/StatsView.h"

NotchTool statsTool() {
    NotchTool stats;
    stats.tab = NotchModel::Tab::stats;
    stats.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        return new StatsView(c.store, c.clock, parent);
    };
    return stats;
}
