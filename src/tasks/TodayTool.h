#pragma once

#include "tool/NotchTool.h"

// The Today tab: the task list and a task's detail, the running timer's wing
// and the timer and quick-capture hot keys.
NotchTool todayTool();
