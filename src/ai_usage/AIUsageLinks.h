#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// Where a limit's reset is announced: the notch sign, from the messages
// tool; the program fills it.
struct AIUsageLinks {
    // Shows `text` on the sign until `end`.
    std::function<void(const QString& text, const QDateTime& end)> announce;
};
