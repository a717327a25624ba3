#pragma once

#include "apps/LockPrompt.h"
#include "apps/ProgramIdentity.h"
#include "platform/Workspace.h"
#include "tool/Notices.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Clock;
class Dialogs;
struct DesktopEntry;
class OwnerAuthentication;
class Store;

// Keeps the applications the user chose closed to anyone but the owner: a
// locked application that comes to the front is minimised at once and opens
// again only after the owner check. An unlock lasts while the application is
// in use and ends once it has been in the background for the relock time,
// when the machine sleeps or its screen locks, or when it quits.
class AppLock : public QObject {
    Q_OBJECT
public:
    // The program's own desktop id; it can never be locked.
    static inline const QString ownBundleID = QStringLiteral("tallyo");
    static constexpr int relockTickSeconds = 20;

    // A running application the settings may offer to lock.
    struct Lockable {
        qint64 pid = 0;
        QString id;
        QString name;
        bool operator==(const Lockable&) const = default;
    };

    AppLock(Workspace& workspace, OwnerAuthentication* authentication, const Clock& clock,
            QObject* parent = nullptr);

    // Where the application id of a window class comes from (its desktop
    // entry's id, as the usage page names applications); unset: the class.
    std::function<QString(const QString& windowClass)> appIDForClass;
    // The name of an application id; unset or empty: the id itself.
    std::function<QString(const QString& id)> appNameForID;

    // What an application id runs, so that it is known by its process too:
    // copied or linked under another name, or started with another window
    // class, it is still the same program.
    struct Program {
        QString executable; // absolute, links resolved; empty: none known
        QString flatpakID;  // the Flatpak it runs in; empty: none
        bool operator==(const Program&) const = default;
    };
    std::function<Program(const QString& id)> programOf;
    // The program a desktop entry starts: its Exec's executable, or the
    // application of "flatpak run" (a Flatpak's own entry goes by its id).
    static Program programOfEntry(const DesktopEntry& entry);
    void setNotices(Notices& notices) { notices_ = &notices; }

    // Follows the front application from now on and locks everything.
    void attach(Store* store, LockPrompts* prompts);

    void lock(const QString& id);
    // Asks for an application's desktop entry and locks it; cancelling, or a
    // file that is no desktop entry, locks nothing. The lock follows the answer.
    void chooseApp(Dialogs& dialogs);
    void removeLock(const QString& id);
    bool isLocked(const QString& id) const;
    // Running applications that could be locked now, sorted by name.
    QList<Lockable> lockableRunningApps() const;

    // Everything locked again at once: sleep, screen lock, session switch.
    void lockAll();
    // The relock timer's work: background applications past their time lock again.
    void relockIdle();
    bool shouldRelock(const QDateTime& leftAt) const;
    // A longer relock time stored in the settings counts as this (about 1,900 years).
    static constexpr qint64 longestRelockMinutes = 1'000'000'000;

    // The front application changed (the workspace's signal lands here).
    void frontChanged();
    // The window list changed: an unlocked application with no window left has quit.
    void windowsChanged();

    const QSet<QString>& unlocked() const { return unlocked_; }
    const QHash<QString, QDateTime>& leftAt() const { return leftAt_; }
    std::optional<QString> authenticating() const { return authenticating_; }
    bool relockTimerActive() const { return timer_.isActive(); }

    // How long the prompt lingers after its outcome, in milliseconds.
    int successLingerMs = 800;
    int failureLingerMs = 1400;
    int rehideMs = 400;

private:
    void lockDesktopFile(const QString& path);
    Notices* notices_ = &Notices::none();
    void settingsChanged();
    QString idOf(const QString& windowClass) const;
    // The id of whatever owns a window or is in front: a locked application
    // whose program the process runs, else the one its class names.
    QString idOf(qint64 pid, const QString& windowClass) const;
    QString lockedProgramOf(qint64 pid) const;
    const Program& program(const QString& id) const;
    QString appName(const QString& id) const;
    QList<WindowInfo> windowsOf(const QString& id) const;
    void hide(const QString& id, bool keepActive = false);
    bool hidden(const QString& id) const;
    void show(const QString& id);

    void appDidActivate(const RunningApp& app);
    void appDidDeactivate(const QString& id);
    void appDidTerminate(const QString& id);
    void prompt(const QString& id);
    void authenticate(const QString& reason, std::function<void(bool)> done);
    void showPrompt(const LockPrompt& prompt);
    void finish(bool success, const QString& message, std::function<void()> then);
    void dropLock(const QString& id);
    void setLeftAt(const QString& id, const QDateTime& at);
    void clearLeftAt(const QString& id);
    void message(const QString& text);

    Workspace& workspace_;
    OwnerAuthentication* authentication_; // none: nobody can be confirmed
    const Clock& clock_;
    QPointer<Store> store_;
    QPointer<LockPrompts> model_;
    QSet<QString> unlocked_;
    QHash<QString, QDateTime> leftAt_;
    std::optional<QString> authenticating_;
    QTimer timer_;
    QPointer<QTimer> promptWork_;
    QString front_;
    QStringList known_; // the locked list as last seen
    // What the locked ids run, read once per id until the locks change.
    mutable QHash<QString, Program> programs_;
    mutable ProgramIdentity identity_;
    bool attached_ = false;
    QMetaObject::Connection settingsWatch_;
};
