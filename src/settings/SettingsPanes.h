#pragma once

#include <QString>

#include <cstdint>

// The option labels of the settings' minute menus.
namespace settingsLabels {
// 0: "Never"; n: n followed by " min".
QString idle(qint64 minutes);
// 0: "Never"; n: n followed by " min idle".
QString autoStop(qint64 minutes);
// n followed by " min", 0 included.
QString minutes(qint64 minutes);
// "Main display" for "main", "Built-in" for anything else.
QString display(const QString& choice);
// "Coat · " and the name with its first character upper-cased.
QString coatCaption(const QString& coat);
QString capitalized(const QString& text);
} // namespace settingsLabels
