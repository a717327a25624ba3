#pragma once

#include "tool/NotchTool.h"

#include <QList>

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

// The models a tool's settings card finds: those a test hands in, by pointer.
class CardModels final : public ToolModels {
public:
    template <class T> void add(T* model) { held_.append({std::type_index(typeid(T)), model}); }

private:
    void* lookup(const std::type_info& type) override {
        for (const auto& [held, model] : held_)
            if (held == std::type_index(type))
                return model;
        return nullptr;
    }
    QList<std::pair<std::type_index, void*>> held_;
};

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
