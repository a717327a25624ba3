#pragma once

#include <QDateTime>
#include <QString>

// A typed reminder request: what to remind of and when.
struct ReminderDraft {
    QString title;
    QDateTime fire; // always later than the moment the text was read at
    bool operator==(const ReminderDraft&) const = default;
};
