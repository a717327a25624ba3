#include "platform/UpdateEngine.h"

namespace {

// Installed packages are updated by the system's package manager; the
// program has no engine of its own to start.
class PackageManagedUpdateEngine final : public UpdateEngine {
public:
    bool start(QString* error) override {
        if (error)
            *error = QStringLiteral("updates come from the system's package manager");
        return false;
    }
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    bool automaticallyDownloadsUpdates() const override { return false; }
    void setAutomaticallyDownloadsUpdates(bool) override {}
};

} // namespace

std::unique_ptr<UpdateEngine> UpdateEngine::create(const QJsonObject&, UpdateUserDriver&) {
    return std::make_unique<PackageManagedUpdateEngine>();
}
