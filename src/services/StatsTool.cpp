/*
 * Describes the stats page to the notch: its tab, its row and a factory that makes a new StatsView
 * under the given parent at each call.
 */
#include "services/StatsTool.h"

#include "services/StatsView.h"

NotchTool statsTool() {
    NotchTool stats;
    stats.tab = NotchModel::Tab::stats;
    stats.row = {.title = "Time stats",
                 .symbol = "chart.bar.fill",
                 .blurb = "Where your tracked time went",
                 .group = 3,
                 .place = 4};
    stats.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        return new StatsView(c.store, c.clock, parent);
    };
    return stats;
}
