#include "reminders/Reminders.h"

Reminders::Reminders(QObject* parent) : QObject(parent) {}

void Reminders::setDue(const std::optional<Due>& due) {
    if (due_ == due)
        return;
    due_ = due;
    Q_EMIT dueChanged();
}
