#pragma once

#include <QString>

#include <functional>

class DeviceShare;
class ImageEngine;
class ShelfStore;

// What the Shelf page and its panels work with; app/ fills in the actions.
struct ShelfContext {
    ShelfStore& shelf;
    ImageEngine& engine;
    DeviceShare& share;
    std::function<void(const QString&)> toast;
    std::function<void()> collapse;
    // A drag out of the shelf starts (true) and ends (false).
    std::function<void(bool)> dragActive;
    std::function<void(const QString&)> open;
    std::function<void(const QString&)> reveal;
    std::function<void(const QString&)> copy;
};
