#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

// The questions an update engine asks the program about showing updates.
class UpdateUserDriver {
public:
    virtual ~UpdateUserDriver() = default;
    // Whether a scheduled update may wait for a gentle reminder.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the engine shows a scheduled update itself.
    virtual bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const = 0;
    // An update is about to be shown: by the engine when `handleShowingUpdate`.
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const QString& displayVersion) = 0;
    virtual void didReceiveUserAttentionForUpdate() = 0;
    virtual void willFinishUpdateSession() = 0;
    // The outcome of a check or an installation the user asked for, to tell
    // them in a line ("tallyo is up to date").
    virtual void reportCheck(const QString& text) = 0;
};

// The machinery that finds, checks and installs new versions of the program
// from the feed its information file names.
class UpdateEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UpdateEngine() override = default;

    // False with a description of the failure.
    virtual bool start(QString* error) = 0;
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;

    // The system's engine for the program described by `info`: the package
    // manager's, for a program its package (the feed "packagekit:NAME") owns;
    // nothing for a program run from anywhere else.
    static std::unique_ptr<UpdateEngine> create(const QJsonObject& info, UpdateUserDriver& driver);

Q_SIGNALS:
    void canCheckForUpdatesChanged();
};
