#include "ai_usage/AIUsageTool.h"

#include "ai_usage/AIUsageLinks.h"
#include "ai_usage/AIUsageMonitor.h"
#include "ai_usage/AIUsageView.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Sounds.h"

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
        AIUsageMonitor& monitor =
            s.models.keep(std::make_unique<AIUsageMonitor>(AIUsageEnvironment::system(s.clock, s.defaults)));
        monitor.startResetWatch();
        // A reset is announced on the notch sign for a minute, with a chime,
        // while its alerts are on.
        Store* store = &s.store;
        const Clock* clock = &s.clock;
        Sounds* sounds = &s.sounds;
        ToolModels* models = &s.models;
        monitor.onReset = [store, clock, sounds, models](const QString& text) {
            if (!store->settings().aiResetAlerts)
                return;
            if (AIUsageLinks* links = models->find<AIUsageLinks>(); links && links->announce)
                links->announce(text, clock->now().addSecs(60));
            sounds->play(QStringLiteral("Glass"));
        };
    };
    return ai;
}
