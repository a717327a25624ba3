#pragma once

#include "tool/NotchTool.h"

// The AI tab: the assistants' usage.
NotchTool aiUsageTool();
