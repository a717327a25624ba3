#pragma once

#include "platform/UpdateEngine.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The program's self-update glue: starts the update engine only for an
// installed program whose information file names an update key and a feed,
// mirrors whether a check is possible, carries the two automatic-update
// switches, starts a check the user asks for, and turns a scheduled update
// into a short notch toast (a gentle reminder) instead of a window.
class Updater : public QObject, public UpdateUserDriver {
    Q_OBJECT
public:
    using EngineFactory =
        std::function<std::unique_ptr<UpdateEngine>(const QJsonObject& info, UpdateUserDriver&)>;
    using Log = std::function<void(const QString& line)>;

    // `info`: the information file of the installed program, nothing when it
    // runs from elsewhere.
    Updater(std::optional<QJsonObject> info, EngineFactory makeEngine, Log log, QObject* parent = nullptr);
    ~Updater() override;

    // The one instance: the installed program's information file, the
    // system's engine, the system log.
    static Updater& shared();

    // Whether an information file names an update key that is set and a feed,
    // the two things an engine needs.
    static bool namesUpdates(const QJsonObject& info);

    // Once, at start-up. Without an installation, an update key that is set
    // ("SUPublicEDKey": not empty, not starting with "$") or a feed
    // ("SUFeedURL") it leaves the updater off and says nothing. A failing
    // engine is logged as "tallyo: updater failed to start: " + the reason.
    void start();
    // With an engine: activates the application and checks now.
    void checkForUpdates();

    // The engine's switches; false without one. Setting announces the change
    // first, then sets the engine's switch (nothing more without an engine).
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // The display version of an update held back for a gentle reminder.
    std::optional<QString> available() const { return available_; }
    // Mirrors the engine's canCheckForUpdates (updated on the next turn of
    // the main loop).
    bool canCheck() const { return canCheck_; }
    bool hasEngine() const { return engine_ != nullptr; }

    // Set by the application: receives the display version of an update
    // found in the background.
    std::function<void(const QString& version)> onAvailable;
    // Set by the application: tells the user how a check or an installation
    // they asked for ended.
    std::function<void(const QString& text)> onReport;
    // Brings the program to the front before the engine shows a window.
    std::function<void()> activateApplication;

    // Answers to the engine.
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const override { return immediateFocus; }
    void willHandleShowingUpdate(bool handleShowingUpdate, const QString& displayVersion) override;
    void didReceiveUserAttentionForUpdate() override;
    void willFinishUpdateSession() override;
    void reportCheck(const QString& text) override;

Q_SIGNALS:
    void availableChanged();
    void canCheckChanged();
    void automaticallyChecksForUpdatesChanged();
    void automaticallyDownloadsUpdatesChanged();

private:
    void setAvailable(std::optional<QString> version);
    void setCanCheck(bool canCheck);
    void activate();

    std::optional<QJsonObject> info_;
    EngineFactory makeEngine_;
    Log log_;
    std::unique_ptr<UpdateEngine> engine_;
    std::optional<QString> available_;
    bool canCheck_ = false;
    bool started_ = false;
};
