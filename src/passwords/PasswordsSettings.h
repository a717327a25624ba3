#pragma once

#include <QString>

#include <cstdint>

class QWidget;
struct SettingsSectionContext;

// The vault's card in the Privacy settings: what keeps the logins, when the
// vault locks by itself, and a lock button while it is open.
QWidget* passwordsSettingsCard(const SettingsSectionContext& context);

// The lock menu's option: n followed by " min unused".
QString vaultLockLabel(qint64 minutes);
