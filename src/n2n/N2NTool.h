#pragma once

#include "tool/NotchTool.h"

// The messaging tab, with its wide layout.
NotchTool n2nTool();
