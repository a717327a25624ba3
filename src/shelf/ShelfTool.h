#pragma once

#include "tool/NotchTool.h"

// The Shelf tab: the tray, its wing while a file just landed, and its full
// symbol.
NotchTool shelfTool();
