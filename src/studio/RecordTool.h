#pragma once

#include "tool/NotchTool.h"

#include <QString>

#include <functional>

// Where a finished recording goes besides its folder (the shelf); the
// program fills it.
struct RecordLinks {
    std::function<void(const QString& path)> keep;
};

// The Record tab: the screen recorder, its wing, its controls under the
// notch and its hot key.
NotchTool recordTool();
