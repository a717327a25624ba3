#pragma once

#include "tool/NotchTool.h"

// The Reminders tab and the due reminder's banner.
NotchTool remindersTool();
