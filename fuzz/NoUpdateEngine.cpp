#include "platform/UpdateEngine.h"

// The fuzz targets read information files; they never update anything, so
// they go without the package manager's engine.
std::unique_ptr<UpdateEngine> UpdateEngine::create(const QJsonObject&, UpdateUserDriver&) {
    return nullptr;
}
