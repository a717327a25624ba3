#pragma once

#include "tool/NotchTool.h"

// The Passwords tab: the vault, fill and its hot key, which remembers the
// window in front before the notch takes the keyboard.
NotchTool passwordsTool();
