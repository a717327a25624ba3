#pragma once

#include "tool/NotchTool.h"

// The Meetings tab: the transcriber, its wing, the call offer and the live
// captions under the notch, and its hot key.
NotchTool meetingsTool();
