#pragma once

#include "tool/NotchTool.h"

// The Now Playing tab: the player, its wing and the lyrics under the notch;
// the panel opens here while music plays.
NotchTool mediaTool();
