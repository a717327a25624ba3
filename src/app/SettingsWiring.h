#pragma once

#include "settings/SettingsLinks.h"

class HotKeys;
class NotchModel;
class Store;
class Updater;
struct NotchToolContext;

// The software updater behind the settings' and the onboarding's switches.
class UpdaterLink final : public UpdaterControls {
    Q_OBJECT
public:
    explicit UpdaterLink(Updater& updater, QObject* parent = nullptr);
    bool isRunning() const override;
    bool automaticallyChecks() const override;
    void setAutomaticallyChecks(bool on) override;
    bool automaticallyDownloads() const override;
    void setAutomaticallyDownloads(bool on) override;
    std::optional<QString> available() const override;
    bool canCheck() const override;
    void checkForUpdates() override;

private:
    Updater& updater_;
};

// What the settings page reaches of the running program: the notch model for
// the pane and collapsing, the hot-key recorder, the mascot, the updater.
SettingsLinks settingsLinks(const NotchToolContext& context, NotchModel* model);
