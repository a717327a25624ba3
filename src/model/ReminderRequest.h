#pragma once

#include <QDateTime>
#include <QString>

// A typed reminder request: what to remind of and when.
struct ReminderRequest {
    QString title;
    QDateTime fire; // always later than the moment the text was read at
    bool operator==(const ReminderRequest&) const = default;
};
