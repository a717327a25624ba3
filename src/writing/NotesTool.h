#pragma once

#include "tool/NotchTool.h"

// The Notes tab: the scratchpad.
NotchTool notesTool();
