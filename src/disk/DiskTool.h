#pragma once

#include "tool/NotchTool.h"

// The Disk tab: the scanner's folders, with the app manager's pages.
NotchTool diskTool();
