#pragma once

#include "writing/MessageView.h"

#include <functional>

// The calendar the message page offers, from the calendar tool; the program
// fills it.
struct MessageLinks {
    std::function<MessageView::Calendar()> calendar;
    // Connects the page to the calendar's access.
    std::function<void(MessageView& page)> attach;
};
