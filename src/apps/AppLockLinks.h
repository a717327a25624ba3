#pragma once

#include <QIcon>
#include <QString>

#include <functional>

// What the app lock's settings card reads of other tools: the names and icons
// the usage page knows applications by. The program fills it; unset: the id,
// no icon.
struct AppLockLinks {
    std::function<QString(const QString& id)> appName;
    std::function<QIcon(const QString& id)> appIcon;
};
