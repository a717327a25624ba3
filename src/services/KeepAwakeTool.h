#pragma once

#include "tool/NotchTool.h"

// Keep-awake: no tab; its wing and its hot key.
NotchTool keepAwakeTool();
