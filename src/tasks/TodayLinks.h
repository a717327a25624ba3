#pragma once

#include "tasks/TodayView.h"
#include "tool/NotchTool.h"

#include <functional>

// What the Today page borrows from other tools (the mascot, the music card,
// the calendar, the capture bar); the program fills it.
struct TodayLinks {
    std::function<TodayView::Parts(const NotchToolContext& context, NotchModel& model)> parts;
    // Connects the page to the music it shows.
    std::function<void(TodayView& page)> attach;
    std::function<void()> quickCapture;
};
