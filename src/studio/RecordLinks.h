#pragma once

#include <QString>
#include <functional>

// Where a finished recording goes besides its folder (the shelf); the
// program fills it.
struct RecordLinks {
    std::function<void(const QString& path)> keep;
};
