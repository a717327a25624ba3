#include "capture_bar/FileSearchGuide.h"

#include <utility>

// Placeholder until the guide lands.
FileSearchGuide::FileSearchGuide(std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), pick_(std::move(pick)) {}
