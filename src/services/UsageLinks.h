#pragma once

#include <QString>
#include <functional>

// What the usage page may do to the app lock; the program fills it.
struct UsageLinks {
    std::function<void(const QString& id)> removeLock;
};
