#pragma once

#include "tool/NotchTool.h"

// The Settings tab.
NotchTool settingsTool();
