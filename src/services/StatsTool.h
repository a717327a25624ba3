#pragma once

#include "tool/NotchTool.h"

// The Stats tab: the charts of tracked time.
NotchTool statsTool();
