#pragma once

#include <QString>

#include <cstdint>

class QWidget;
struct SettingsSectionContext;

// The app lock's card in the Privacy settings: the locked apps with their
// remove buttons, the menu that locks another, and when a lock comes back.
QWidget* appLockSettingsCard(const SettingsSectionContext& context);

// The relock menu's option: below 0 "App quits", else n followed by " min away".
QString relockLabel(qint64 minutes);
