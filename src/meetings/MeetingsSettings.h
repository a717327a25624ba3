#pragma once

class QWidget;
struct SettingsSectionContext;

// The meetings' card in the General settings: where the local model server
// that writes meeting notes answers, what to run there, and what a meeting
// gets without it.
QWidget* meetingsSettingsCard(const SettingsSectionContext& context);
