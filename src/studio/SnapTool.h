#pragma once

#include "tool/NotchTool.h"

// The Snap tab: the screenshot tools.
NotchTool snapTool();
