#pragma once

#include <QString>

#include <functional>

class QWidget;
struct NotchToolContext;

// The settings' panes, in rail order; the raw value is the case name.
enum class SettingsPane { general, sidebar, tracking, appearance, shortcuts, privacy, telegram, account };

// What a tool's settings card reaches: the running models, and the notch's
// toast and collapse while the settings show (unset: nothing happens).
struct SettingsSectionContext {
    const NotchToolContext& tool;
    std::function<void()> collapse;
    std::function<void(const QString&)> toast;
};

// One of a tool's cards in the settings: its pane, its place there (after
// that many of the pane's own cards; cards at one place keep the tool list's
// order) and what builds it (none: the card is left out).
struct SettingsSection {
    SettingsPane pane = SettingsPane::general;
    int place = 0;
    QWidget* (*card)(const SettingsSectionContext&) = nullptr;
};
