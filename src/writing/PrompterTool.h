#pragma once

#include "tool/NotchTool.h"

// The Teleprompter tab: its own resizable pane, held open while pinned or
// rolling.
NotchTool prompterTool();
