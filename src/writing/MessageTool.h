#pragma once

#include "tool/NotchTool.h"

// The Message tab and the sign under the closed notch.
NotchTool messageTool();
