#pragma once

#include "tool/NotchTool.h"

// The Displays tab: the monitors' brightness, contrast and volume.
NotchTool displaysTool();
