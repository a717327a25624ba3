#pragma once

#include <QString>

#include <functional>

// What a tool may do with the notch: the toast, opening the panel on its own
// tab (`present` for something that has just arrived for the user, which a
// close already on its way does not hide), closing it, and whether the panel
// shows its tab now. An unset part
// does nothing (reads as not shown).
struct ToolNotch {
    std::function<void(const QString&)> toast = {};
    std::function<void()> expand = {};
    std::function<void()> present = {};
    std::function<void()> collapse = {};
    std::function<bool()> shows = {};
};
