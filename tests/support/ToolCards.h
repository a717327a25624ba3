#pragma once

#include "tool/NotchTool.h"

#include <functional>
#include <memory>

// The card `tool` shows on `pane`, built over `context`; none when it has no
// card there or its card leaves itself out.
inline std::unique_ptr<QWidget> toolCard(const NotchTool& tool, SettingsPane pane,
                                         const NotchToolContext& context, std::function<void()> collapse = {},
                                         std::function<void(const QString&)> toast = {}) {
    for (const SettingsSection& section : tool.settings)
        if (section.pane == pane && section.card)
            return std::unique_ptr<QWidget>(
                section.card(SettingsSectionContext{context, std::move(collapse), std::move(toast)}));
    return nullptr;
}
