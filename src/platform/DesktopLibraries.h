#pragma once

#include <functional>

// The desktop libraries load on first use. One that was replaced by another
// build while the program ran (an upgrade under it) is not loaded, since the
// objects it passes would not match this program's; its services stay off
// and the user is told once, with this text.
namespace desktop_libraries {

inline constexpr const char* updatedNotice = "tallyo was updated · restart it to use this";

// Called once, on the main thread, when a library was first refused.
void onUpdated(std::function<void()> handler);

} // namespace desktop_libraries
