#pragma once

#include "tool/NotchTool.h"

// The phone remote: no tab of its own, only its pane in the settings.
NotchTool remoteTool();
