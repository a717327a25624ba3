#pragma once

#include "tool/NotchTool.h"

// The Record tab: the screen recorder, its wing, its controls under the
// notch and its hot key.
NotchTool recordTool();
