#pragma once

#include "tool/NotchTool.h"

// The Clipboard tab: the history and its hot key.
NotchTool clipboardTool();
