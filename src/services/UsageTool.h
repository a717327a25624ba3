#pragma once

#include "tool/NotchTool.h"

// The Usage tab: screen time per application.
NotchTool usageTool();
