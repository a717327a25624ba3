#pragma once

#include "apps/AppActivity.h"
#include "apps/InstalledApp.h"
#include "platform/DesktopFile.h"
#include "tool/Notices.h"

#include <QDateTime>
#include <QObject>
#include <QThreadPool>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Clock;
class ServiceUnits;
class Trash;

// A newer version of an installed app and where it comes from.
struct AppUpdate {
    struct Package {
        QString packageID; // PackageKit's id of the newer package
        bool operator==(const Package&) const = default;
    };
    struct Feed {
        bool operator==(const Feed&) const = default;
    };
    struct Flatpak {
        QString id;
        bool user = true;
        bool operator==(const Flatpak&) const = default;
    };
    using Source = std::variant<Package, Feed, Flatpak>;

    QString appPath;
    QString name;
    QString installed;
    QString available;
    Source source;
    bool operator==(const AppUpdate&) const = default;
};

// Something that starts with the session.
struct StartupItem {
    enum class Kind {
        loginItem,   // an autostart entry
        agent,       // a systemd unit of the user's own
        globalAgent, // a systemd user unit installed for every user
        daemon,      // a system service: read only here
    };
    Kind kind = Kind::loginItem;
    QString name;
    QString label; // the unit's name; for an autostart entry, its file
    QString path;  // the file that defines it
    std::optional<QString> program;
    std::optional<QString> appPath;
    bool enabled = true;
    QString id() const;
    bool operator==(const StartupItem&) const = default;
};

// The app manager: the installed applications with their footprint, their
// leftovers and uninstall, their updates, what starts with the session, and
// the activity sampler. Fields change on the main thread only; slow work runs
// on worker threads and lands in one main-thread step.
class AppsModel : public QObject {
    Q_OBJECT
public:
    enum class Section { installed, updates, startup };

    struct Services {
        AppSources sources;
        Trash& trash;
        const Clock& clock;
        ServiceUnits* userUnits = nullptr;
        ServiceUnits* systemUnits = nullptr;
        // The processes of an app now, and a polite request to end one.
        std::function<QList<qint32>(const InstalledApp&)> processesOf = {};
        std::function<bool(qint32 pid)> terminate = {};
        // The Disk tool's lifetime record: the note to show, if any.
        std::function<std::optional<QString>(qint64 bytes, int apps, int items)> recordCleared = {};
        std::function<void()> playRemoved = {};
        std::function<QString(qint64 bytes)> formatBytes = {};
        // Fetches an update feed (appcast) over HTTPS; empty when it failed.
        std::function<QByteArray(const QUrl& url)> fetchFeed = {};
        // Copies a command for the terminal; starts an app (its own updater).
        std::function<void(const QString& text)> copyText = {};
        std::function<void(const InstalledApp& app)> launch = {};
        // Where the switched-off autostart entries of the system are hidden.
        QString autostartHome = {};
        QStringList autostartSystem = {};
        // The session's desktops, which an entry's OnlyShowIn and NotShowIn name.
        QStringList desktops = desktopFile::sessionDesktops();
    };

    AppsModel(Services services, const QString& dataDir, QObject* parent = nullptr);
    ~AppsModel() override;

    Section section() const { return section_; }
    void setSection(Section section);
    const QList<InstalledApp>& apps() const { return apps_; }
    bool loading() const { return loading_; }
    std::optional<QString> selectedID() const { return selectedID_; }
    void setSelectedID(const std::optional<QString>& id);
    QString search() const { return search_; }
    void setSearch(const QString& text);
    std::optional<QString> uninstalling() const { return uninstalling_; }
    const QList<AppUpdate>& updates() const { return updates_; }
    bool checkingUpdates() const { return checkingUpdates_; }
    std::optional<QDateTime> updatesChecked() const { return updatesChecked_; }
    // Why the last check is incomplete: a source that did not answer. Its
    // apps are not known to be up to date.
    std::optional<QString> updatesProblem() const { return updatesProblem_; }
    const QSet<QString>& upgrading() const { return upgrading_; }
    const QList<StartupItem>& startup() const { return startup_; }
    bool loadingStartup() const { return loadingStartup_; }
    std::optional<QString> startupError() const { return startupError_; }
    AppActivity& activity() { return *activity_; }
    void setNotices(Notices& notices) { notices_ = &notices; }

    // The activity sampler's name for an app's processes: its Flatpak id,
    // else the program its entry starts.
    static QString activityKey(const InstalledApp& app);
    // The key of a running process, when it belongs to an installed app.
    QString activityKeyOf(const QString& executable, const QString& flatpakID);

    // How an uninstall finds the app's processes and asks them to end.
    void setProcessHooks(std::function<QList<qint32>(const InstalledApp&)> processesOf,
                         std::function<bool(qint32)> terminate) {
        services_.processesOf = std::move(processesOf);
        services_.terminate = std::move(terminate);
    }

    std::optional<InstalledApp> selected() const;
    QList<InstalledApp> filtered() const;

    void reload();
    void loadIfNeeded();
    void uninstall(const InstalledApp& app);
    void checkUpdates();
    void openUpdate(const AppUpdate& update);
    void loadStartup();
    void setStartup(const StartupItem& item, bool enabled);
    // Whether a switch of this item is still being applied.
    bool switching(const StartupItem& item) const { return switching_.contains(item.path); }

    // The steps of a reload and of an uninstall, for the tests.
    void applyScan(const QList<InstalledApp>& scanned);
    void applyFootprints(const QList<InstalledApp>& measured);
    static QList<InstalledApp> measureFootprints(const QList<InstalledApp>& apps, const QString& home);

    struct Moved {
        qint64 bytes = 0;
        int failures = 0;
    };
    struct Failed {
        QString message;
    };
    struct StillRunning {};
    using UninstallOutcome = std::variant<Moved, Failed, StillRunning>;
    // The blocking part of an uninstall (run off the main thread).
    UninstallOutcome performUninstall(const InstalledApp& app) const;
    void finishUninstall(const InstalledApp& app, const UninstallOutcome& outcome);

    // Blocking: reading what starts with the session, and switching one item.
    struct StartupList {
        QList<StartupItem> items;
        std::optional<QString> error;
    };
    StartupList listStartup(const QList<InstalledApp>& apps) const;
    bool applyStartup(const StartupItem& item, bool enabled) const;
    // Blocking: every source's updates for `apps`; `problem`, when given,
    // says which source did not answer.
    QList<AppUpdate> findUpdates(const QList<InstalledApp>& apps,
                                 std::optional<QString>* problem = nullptr) const;
    static QString packagesUnanswered();

    // An update feed's items: (machine version, display version), in document order.
    struct FeedItem {
        QString build;
        QString shortVersion;
        bool operator==(const FeedItem&) const = default;
    };
    static QList<FeedItem> parseAppcast(const QByteArray& feed);
    // The update an app's feed offers, if it is newer.
    static std::optional<AppUpdate> feedUpdate(const InstalledApp& app, const QList<FeedItem>& items);

    // How long an uninstall waits for the app to quit.
    int quitPollMs = 200;
    int quitPolls = 25;

Q_SIGNALS:
    void sectionChanged();
    void appsChanged();
    void selectionChanged();
    void searchChanged();
    void uninstallingChanged();
    void updatesChanged();
    void startupChanged();

private:
    Notices* notices_ = &Notices::none();
    void message(const QString& text);

    Services services_;
    std::unique_ptr<AppActivity> activity_;
    Section section_ = Section::installed;
    QList<InstalledApp> apps_;
    bool loading_ = false;
    std::optional<QString> selectedID_;
    QString search_;
    std::optional<QString> uninstalling_;
    QList<AppUpdate> updates_;
    bool checkingUpdates_ = false;
    std::optional<QDateTime> updatesChecked_;
    std::optional<QString> updatesProblem_;
    QSet<QString> upgrading_;
    QList<StartupItem> startup_;
    bool loadingStartup_ = false;
    std::optional<QString> startupError_;
    QSet<QString> switching_;
    std::optional<QSet<QString>> programs_; // the installed apps' programs
    // Last, so it is emptied before anything its work reads goes.
    QThreadPool workers_;
};
