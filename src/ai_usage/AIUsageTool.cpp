#include "ai_usage/AIUsageTool.h"

#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/AIUsageView.h"

NotchTool aiUsageTool() {
    NotchTool ai;
    ai.tab = NotchModel::Tab::ai;
    ai.row = {.title = "AI usage",
              .symbol = "sparkles",
              .blurb = "Claude and other AI plan limits",
              .group = 3,
              .place = 1};
    ai.page = [](const NotchToolContext& c, NotchModel& model, QWidget* parent) -> QWidget* {
        AIUsageMonitor* monitor = c.models.find<AIUsageMonitor>();
        if (!monitor)
            return nullptr;
        return new AIUsageView(*monitor, c.store, c.clock, toastsTo(model), parent);
    };
    // Reads its accounts file now; it asks nothing of the tools or services
    // until its page is shown.
    ai.start = [](ToolServices& s) {
        s.models.keep(std::make_unique<AIUsageMonitor>(AIUsageEnvironment::system(s.clock, s.defaults)))
            .startResetWatch();
    };
    return ai;
}
