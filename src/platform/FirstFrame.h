#pragma once

#include <functional>

// Runs `step` once the first window of the program has been painted and put
// on screen (on the turn of the event loop after that paint), or on the next
// turn when that has already happened. Services that nothing needs before
// then start here, so they do not hold up the first frame.
void whenFirstFrameShown(std::function<void()> step);
