#include "reminders/RemindersTool.h"

#include "reminders/ReminderBanner.h"
#include "reminders/Reminders.h"
#include "reminders/RemindersView.h"

NotchTool remindersTool() {
    NotchTool reminders;
    reminders.tab = NotchModel::Tab::reminders;
    reminders.row = {.title = "Reminders",
                     .symbol = "bell",
                     .blurb = "Health nudges and your own reminders",
                     .group = 0,
                     .place = 3};
    reminders.page = [](const NotchToolContext& c, NotchModel&, QWidget* parent) -> QWidget* {
        return new RemindersView(c.store, c.models.get<Reminders>(), c.clock, parent);
    };
    reminders.banners = {{CollapsedBanner::Kind::reminder,
                          [](const NotchToolContext& c) {
                              return shownIf(c.models.get<Reminders>().due().has_value(), 40, 400);
                          },
                          [](const NotchToolContext& c, QWidget* parent) -> QWidget* {
                              return new ReminderBanner(c.models.get<Reminders>(), parent);
                          }}};
    reminders.start = [](ToolServices& s) {
        s.models.keep(std::make_unique<Reminders>()).attach(s.store, s.clock, s.sounds);
    };
    reminders.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<Reminders>(), &Reminders::dueChanged, receiver, changed);
    };
    return reminders;
}
