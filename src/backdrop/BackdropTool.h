#pragma once

#include "tool/NotchTool.h"

// The Backdrop tab: the sound mixer, its wing and its hot key.
NotchTool backdropTool();
