#pragma once

#include "tool/NotchTool.h"

// The Affirmations tab and the affirmation's banner.
NotchTool affirmationsTool();
