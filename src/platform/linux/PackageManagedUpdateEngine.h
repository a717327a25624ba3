#pragma once

#include "platform/AppSources.h"
#include "platform/UpdateEngine.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

// Updates of a program installed from the distribution's packages: PackageKit
// refreshes the package lists, finds a newer version of the program's own
// package, downloads it ahead when asked to, and installs it (asking for an
// administrator itself). The package manager verifies what it installs.
class PackageManagedUpdateEngine final : public UpdateEngine {
    Q_OBJECT
public:
    // Between two automatic checks.
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;
    // The switches, kept in the program's defaults.
    static inline const QString checksKey = QStringLiteral("SUEnableAutomaticChecks");
    static inline const QString downloadsKey = QStringLiteral("SUAutomaticallyUpdate");

    PackageManagedUpdateEngine(QString package, Packages& packages, UserDefaults& defaults,
                               UpdateUserDriver& driver);

    // Whether dpkg's file list of `package` (in `infoFolder`) holds `program`.
    static bool ownsProgram(const QString& infoFolder, const QString& package, const QString& program);
    // The package a feed of the form "packagekit:NAME" names; nothing for any other feed.
    static std::optional<QString> feedPackage(const QString& feed);

    bool start(QString* error) override;
    bool canCheckForUpdates() const override { return started_ && !busy_; }
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override { return defaults_.boolValue(checksKey); }
    void setAutomaticallyChecksForUpdates(bool on) override;
    bool automaticallyDownloadsUpdates() const override { return defaults_.boolValue(downloadsKey); }
    void setAutomaticallyDownloadsUpdates(bool on) override;

    // A scheduled check, as the timer runs it.
    void checkInBackground();
    // Whether the next automatic check is on its way.
    bool checksScheduled() const { return timer_.isActive(); }
    // The package an earlier check found, waiting to be installed.
    std::optional<PackageUpdate> pending() const { return pending_; }

private:
    enum class Kind { user, scheduled, install };
    struct Outcome {
        bool ok = false;
        std::optional<PackageUpdate> update;
    };
    void run(Kind kind);
    void finish(Kind kind, const Outcome& outcome);
    void setBusy(bool busy);
    void schedule();

    QString package_;
    Packages& packages_;
    UserDefaults& defaults_;
    UpdateUserDriver& driver_;
    QTimer timer_;
    std::optional<PackageUpdate> pending_;
    bool started_ = false;
    bool busy_ = false;
};
