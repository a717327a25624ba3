#pragma once

class QWidget;
struct SettingsSectionContext;

// Messaging's card in the General settings: its switch and who relays the
// messages.
QWidget* n2nSettingsCard(const SettingsSectionContext& context);
