#pragma once

#include "tool/NotchTool.h"

// The app lock: no tab; the unlock prompt under the notch.
NotchTool appLockTool();
