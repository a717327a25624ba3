#pragma once

#include "tool/NotchTool.h"

// The room timers: no tab; the running room's wing.
NotchTool roomsTool();
