/*
 * Maps each change of the front application to an application id and checks it against the locked
 * list in the store. A locked id missing from unlocked_ has its windows minimised and goes to the
 * owner check, whose callback records the unlock and raises the windows again. leftAt_ holds when
 * an unlocked application lost the front, and the timer runs only while that map has entries.
 * Nothing is watched until attach() has made the connections. The list itself lives in the
 * settings; known_ is a copy used to spot additions.
 */
#include "apps/AppLock.h"

#include "platform/Dialogs.h"

#include "apps/InstalledApp.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/NamedFile.h"
#include "platform/OwnerAuthentication.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

AppLock::AppLock(Workspace& workspace, OwnerAuthentication* authentication, const Clock& clock,
                 QObject* parent)
    : QObject(parent), workspace_(workspace), authentication_(authentication), clock_(clock) {
    // A coarse timer is enough because a tick only looks for expired times. With a relock time of
    // 5 minutes, the windows are minimised roughly 0 to 20 seconds after the fifth minute.
    timer_.setInterval(relockTickSeconds * 1000);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &AppLock::relockIdle);
}

// May be called again with another store: the workspace connections are made once, while the
// settings watch is replaced. It ends in lockAll(), so no unlock survives a new attach.
void AppLock::attach(Store* store, LockPrompts* prompts) {
    store_ = store;
    model_ = prompts;
    // Connecting a second time would run both handlers twice for each signal.
    if (!attached_) {
        attached_ = true;
        connect(&workspace_, &Workspace::applicationActivated, this, &AppLock::frontChanged);
        connect(&workspace_, &Workspace::windowsChanged, this, &AppLock::windowsChanged);
    }
    if (store_) {
        // A lock added elsewhere (the usage page's switch) takes effect at once too.
        known_ = store_->settings().lockedApps;
        // The watch on the earlier store has to go first, or its changes would still reach
        // settingsChanged().
        disconnect(settingsWatch_);
        settingsWatch_ = watchSettings(
            *store_, this, [](const Preferences& p) { return p.lockedApps; }, [this] { settingsChanged(); });
    }
    lockAll();
}

// Compares the stored list with known_ and acts only on ids that were added. With known_ {a} and a
// stored {a, b}, b is minimised while a keeps its unlock.
void AppLock::settingsChanged() {
    if (!store_)
        return;
    const QStringList locked = store_->settings().lockedApps;
    // The cached programs belong to the old list, so they are looked up afresh after a change.
    if (locked != known_)
        programs_.clear();
    for (const QString& id : locked) {
        if (known_.contains(id))
            continue;
        unlocked_.remove(id);
        clearLeftAt(id);
        hide(id);
    }
    known_ = locked;
}

QString AppLock::idOf(const QString& windowClass) const {
    if (windowClass.isEmpty())
        return {};
    // A class the lookup can't place keeps its own name as id, so it can still be locked and
    // recognised.
    if (appIDForClass) {
        const QString id = appIDForClass(windowClass);
        if (!id.isEmpty())
            return id;
    }
    return windowClass;
}

// The process is asked before the class, so a locked program started with another window class
// still resolves to its locked id. Without a usable pid, or for this program's own process, the
// class alone decides.
QString AppLock::idOf(qint64 pid, const QString& windowClass) const {
    if (pid > 0 && pid != QCoreApplication::applicationPid()) {
        const QString locked = lockedProgramOf(pid);
        if (!locked.isEmpty())
            return locked;
    }
    return idOf(windowClass);
}

// Fills the cache on first use, with an empty Program too when programOf is unset. The reference
// points into programs_ and holds only until the next insert or clear, so use it before asking for
// another id.
const AppLock::Program& AppLock::program(const QString& id) const {
    auto it = programs_.find(id);
    if (it == programs_.end())
        it = programs_.insert(id, programOf ? programOf(id) : Program{});
    return *it;
}

QString AppLock::lockedProgramOf(qint64 pid) const {
    if (!store_ || !programOf)
        return {};
    const QStringList& locked = store_->settings().lockedApps;
    if (locked.isEmpty())
        return {};
    const std::optional<ProcessImage> image = workspace_.processImage(pid);
    if (!image)
        return {};
    // The first match in list order wins when two locked ids run the same program.
    for (const QString& id : locked) {
        const Program& p = program(id);
        if (!image->flatpakID.isEmpty()) {
            // Inside a sandbox only the application it runs tells.
            if (image->flatpakID == p.flatpakID || image->flatpakID == id)
                return id;
            continue;
        }
        if (identity_.runs(*image, p.executable))
            return id;
    }
    return {};
}

AppLock::Program AppLock::programOfEntry(const DesktopEntry& entry) {
    Program p;
    const std::optional<QStringList> args = DesktopEntries::execArguments(entry);
    if (args && !args->isEmpty() && QFileInfo(args->first()).fileName() == QLatin1String("flatpak")) {
        // "flatpak run [options] APP [args]": the application is the first
        // word after "run" that is no option.
        const qsizetype run = args->indexOf(QStringLiteral("run"));
        // The test run > 0 rules out both a missing "run" (-1) and one standing in the command's
        // own place. For "flatpak run --branch=stable org.example.App", run is 1, word 2 is
        // skipped as an option and word 3 becomes the id.
        for (qsizetype i = run + 1; run > 0 && i < args->size(); ++i) {
            if (!args->at(i).startsWith(u'-')) {
                p.flatpakID = args->at(i);
                break;
            }
        }
        // The executable stays empty here: it would be the flatpak launcher, which is the same for
        // every Flatpak.
        return p;
    }
    p.executable = apps::entryExecutable(entry);
    return p;
}

QString AppLock::appName(const QString& id) const {
    const QString name = appNameForID ? appNameForID(id) : QString();
    return name.isEmpty() ? id : name;
}

bool AppLock::isLocked(const QString& id) const {
    return store_ && store_->settings().lockedApps.contains(id);
}

QList<WindowInfo> AppLock::windowsOf(const QString& id) const {
    QList<WindowInfo> mine;
    const qint64 own = QCoreApplication::applicationPid();
    // A window list that can't be had counts as empty, so callers see an application without
    // windows.
    for (const WindowInfo& w : workspace_.windows().value_or(QList<WindowInfo>{})) {
        if (w.normalLayer && w.ownerPid != own && idOf(w.ownerPid, w.ownerIdentifier) == id)
            mine.append(w);
    }
    return mine;
}

// Minimises the windows one by one. With keepActive, an application that is in front is left as it
// is.
void AppLock::hide(const QString& id, bool keepActive) {
    const std::optional<RunningApp> front = workspace_.frontApplication();
    const bool active = front && idOf(front->pid, front->identifier) == id;
    if (keepActive && active)
        return;
    for (const WindowInfo& w : windowsOf(id))
        workspace_.iconifyWindow(w.id);
}

bool AppLock::hidden(const QString& id) const {
    const QList<WindowInfo> windows = windowsOf(id);
    // With no windows all_of is true, so an application that has none counts as hidden and
    // prompt() has nothing to repeat.
    return std::all_of(windows.begin(), windows.end(),
                       [this](const WindowInfo& w) { return workspace_.windowIconified(w.id); });
}

void AppLock::show(const QString& id) {
    // Windows come front to back: the last one raised ends up on top.
    const QList<WindowInfo> windows = windowsOf(id);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        workspace_.activateWindow(it->id);
}

// Overwrites an earlier time, so the relock time counts from the latest departure. The timer is
// started only when idle, because restarting it at each switch would keep pushing the next tick
// back.
void AppLock::setLeftAt(const QString& id, const QDateTime& at) {
    leftAt_.insert(id, at);
    if (!timer_.isActive())
        timer_.start();
}

void AppLock::clearLeftAt(const QString& id) {
    leftAt_.remove(id);
    if (leftAt_.isEmpty())
        timer_.stop();
}

void AppLock::message(const QString& text) {
    if (model_)
        notices_->post(text);
}

// MARK: the front application

void AppLock::frontChanged() {
    const std::optional<RunningApp> front = workspace_.frontApplication();
    QString id;
    // This program's own windows give an empty id. Moving to them therefore counts as leaving the
    // previous application, but activates nothing.
    if (front && front->pid != QCoreApplication::applicationPid())
        id = idOf(front->pid, front->identifier);
    // Going from one window to another of the same application ends here, so it neither stamps a
    // departure nor asks again.
    if (id == front_)
        return;
    // front_ is updated before the handlers run, so that a further change arriving while they
    // minimise windows is compared with the new state.
    const QString previous = std::exchange(front_, id);
    if (!previous.isEmpty())
        appDidDeactivate(previous);
    if (front && !id.isEmpty())
        appDidActivate(*front);
}

void AppLock::windowsChanged() {
    if (unlocked_.isEmpty())
        return;
    // A copy, because appDidTerminate() removes ids from unlocked_ during the loop.
    const QList<QString> ids(unlocked_.begin(), unlocked_.end());
    for (const QString& id : ids) {
        if (windowsOf(id).isEmpty())
            appDidTerminate(id);
    }
}

void AppLock::appDidActivate(const RunningApp& app) {
    const QString id = idOf(app.pid, app.identifier);
    if (id.isEmpty() || !isLocked(id))
        return;
    if (!unlocked_.contains(id)) {
        prompt(id);
        return;
    }
    // Catches a return between two timer ticks. With a relock time of 1 minute and 65 seconds
    // away, the tick may not have come yet, but the application must still ask.
    if (leftAt_.contains(id) && shouldRelock(leftAt_.value(id))) {
        unlocked_.remove(id);
        prompt(id);
        return;
    }
    // Back in time: the departure is forgotten, so the unlock can't run out while the application
    // is in front.
    clearLeftAt(id);
}

void AppLock::appDidDeactivate(const QString& id) {
    if (unlocked_.contains(id))
        setLeftAt(id, clock_.now());
}

void AppLock::appDidTerminate(const QString& id) {
    unlocked_.remove(id);
    clearLeftAt(id);
    // Otherwise a restart that comes to the front would look like no change in frontChanged() and
    // be let through without a prompt.
    if (front_ == id)
        front_.clear();
}

// MARK: locking

void AppLock::lockAll() {
    // Programs may have been updated or moved while the screen was locked.
    programs_.clear();
    unlocked_.clear();
    leftAt_.clear();
    timer_.stop();
    // Whatever is in front now counts as newly activated next time.
    front_.clear();
    if (!store_)
        return;
    for (const QString& id : store_->settings().lockedApps)
        hide(id);
}

bool AppLock::shouldRelock(const QDateTime& leftAt) const {
    // Read whole and bounded: a stored number past int's range must neither
    // wrap to 0 (relock at every switch) nor turn negative (never).
    const qint64 minutes = std::min<qint64>(store_ ? store_->settings().relockMinutes : 5, longestRelockMinutes);
    // A negative setting turns off relocking by time. The unlock then ends with the last window or
    // through lockAll().
    if (minutes < 0)
        return false;
    // The limit itself counts: with 5 minutes, 299.9 seconds away is too short and 300.0 relocks.
    // With 0, any return relocks, as 0.0 <= 0.0 already holds.
    return double(minutes) * 60.0 <= double(leftAt.msecsTo(clock_.now())) / 1000.0;
}

void AppLock::relockIdle() {
    // Iterates over a copy, since clearLeftAt() takes entries out of leftAt_.
    const QHash<QString, QDateTime> snapshot = leftAt_;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        if (!shouldRelock(it.value()))
            continue;
        unlocked_.remove(it.key());
        clearLeftAt(it.key());
        hide(it.key(), true);
    }
}

// Minimises first and asks afterwards, so the content is not left on screen during the check. The
// success callback is what adds the id to unlocked_.
void AppLock::prompt(const QString& id) {
    hide(id);
    QPointer<AppLock> self(this);
    // A second look after rehideMs, for a window that opened or came back just after the first
    // pass. An unlock gained meanwhile cancels it.
    QTimer::singleShot(rehideMs, this, [self, id] {
        if (self && !self->unlocked_.contains(id) && !self->hidden(id))
            self->hide(id);
    });
    // One check at a time, shared with removeLock(). Another locked application is still
    // minimised, but gets its prompt only when activated after this check has ended.
    if (authenticating_)
        return;
    authenticating_ = id;
    const QString name = appName(id);
    showPrompt({id, name, QStringLiteral("Password or fingerprint to open"), LockPrompt::Phase::scanning});
    authenticate(QStringLiteral("unlock ") + name, [self, id](bool ok) {
        if (!self)
            return;
        self->authenticating_.reset();
        if (ok) {
            // Recorded before show(), because raising the windows makes the application front
            // again and appDidActivate() must find it unlocked.
            self->unlocked_.insert(id);
            self->clearLeftAt(id);
            self->finish(true, QStringLiteral("Unlocked"), [self, id] {
                if (self)
                    self->show(id);
            });
        } else {
            self->finish(false, {}, {});
        }
    });
}

void AppLock::authenticate(const QString& reason, std::function<void(bool)> done) {
    // Without a way to verify the owner the answer is no, and done runs before this call returns.
    // Callers therefore set authenticating_ and show their prompt first.
    if (!authentication_ || !authentication_->canAuthenticate()) {
        message(QStringLiteral("Can't verify it's you on this computer"));
        done(false);
        return;
    }
    QPointer<AppLock> self(this);
    authentication_->authenticate(reason, [self, done = std::move(done)](OwnerAuthentication::Result result) {
        if (self)
            done(result == OwnerAuthentication::Result::success);
    });
}

void AppLock::showPrompt(const LockPrompt& prompt) {
    // A dismissal still waiting from the last outcome would otherwise close the prompt that is
    // about to appear.
    if (promptWork_)
        promptWork_->deleteLater();
    promptWork_.clear();
    if (model_)
        model_->setLockPrompt(prompt);
}

// Shows the outcome in the current prompt, then clears it after a pause and only then runs the
// follow-up. With no prompt to show it in, a success runs the follow-up at once; a failure never
// runs it.
void AppLock::finish(bool success, const QString& message, std::function<void()> then) {
    if (!model_ || !model_->lockPrompt()) {
        if (success && then)
            then();
        return;
    }
    // Works on a copy so that id and title stay, and only phase and subtitle change.
    LockPrompt shown = *model_->lockPrompt();
    shown.phase = success ? LockPrompt::Phase::success : LockPrompt::Phase::failure;
    shown.subtitle = success ? message : QStringLiteral("Stays locked");
    model_->setLockPrompt(shown);
    // An earlier pending dismissal still runs: each outcome ends its own prompt.
    auto* work = new QTimer(this);
    work->setSingleShot(true);
    promptWork_ = work;
    QPointer<AppLock> self(this);
    connect(work, &QTimer::timeout, this, [self, work, success, then = std::move(then)] {
        work->deleteLater();
        if (!self)
            return;
        if (self->model_)
            self->model_->setLockPrompt(std::nullopt);
        if (success && then)
            then();
    });
    work->start(success ? successLingerMs : failureLingerMs);
}

void AppLock::lock(const QString& id) {
    // Refusing an id that is already locked keeps the list free of duplicates from this path.
    if (!store_ || id.isEmpty() || id == ownBundleID || isLocked(id))
        return;
    store_->updateSettings([&id](Preferences& p) { p.lockedApps.append(id); });
    unlocked_.remove(id);
    clearLeftAt(id);
    hide(id);
    message(appName(id) + QStringLiteral(" locked"));
}

void AppLock::chooseApp(Dialogs& dialogs) {
    dialogs.openFile({QStringLiteral("Applications"), QStringLiteral("desktop"),
                      QStringLiteral("/usr/share/applications"), QStringLiteral("Lock")},
                     this, [this](std::optional<QString> path) {
                         if (path)
                             lockDesktopFile(*path);
                     });
}

// Checks the suffix, reads at most 1 MiB and requires the entry's group header before locking. The
// id is the file name without its last suffix: "org.example.App.desktop" gives "org.example.App".
void AppLock::lockDesktopFile(const QString& path) {
    if (!path.endsWith(QLatin1String(".desktop")))
        return;
    const std::optional<QByteArray> entry = namedFile::read(path, 1024 * 1024);
    if (!entry || !entry->contains("[Desktop Entry]"))
        return;
    // The desktop id the usage page and the front application go by.
    lock(QFileInfo(path).completeBaseName());
}

// Needs the same owner check as opening the application. The settings change only in dropLock(),
// after success, so a refused check leaves the lock in place.
void AppLock::removeLock(const QString& id) {
    if (authenticating_)
        return;
    authenticating_ = id;
    const QString name = appName(id);
    showPrompt({id, QStringLiteral("Remove lock"), name, LockPrompt::Phase::scanning});
    QPointer<AppLock> self(this);
    authenticate(QStringLiteral("stop locking ") + name, [self, id](bool ok) {
        if (!self)
            return;
        self->authenticating_.reset();
        self->finish(ok, QStringLiteral("Lock removed"), [self, id] {
            if (self)
                self->dropLock(id);
        });
    });
}

void AppLock::dropLock(const QString& id) {
    if (store_)
        store_->updateSettings([&id](Preferences& p) { p.lockedApps.removeAll(id); });
    unlocked_.remove(id);
    clearLeftAt(id);
}

QList<AppLock::Lockable> AppLock::lockableRunningApps() const {
    QList<Lockable> apps;
    QSet<QString> seen;
    const qint64 own = QCoreApplication::applicationPid();
    for (const WindowInfo& w : workspace_.windows().value_or(QList<WindowInfo>{})) {
        if (!w.normalLayer || w.ownerPid == own)
            continue;
        // Resolved by process as well, so a locked program running under another window class is
        // recognised as locked and not offered again.
        const QString id = idOf(w.ownerPid, w.ownerIdentifier);
        if (id.isEmpty() || id == ownBundleID || isLocked(id) || seen.contains(id))
            continue;
        // An application with three windows is listed once, with the pid of the first window met.
        seen.insert(id);
        apps.append({w.ownerPid, id, appName(id)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares by the user's locale without regard to case; equal names keep their window order.
    std::stable_sort(apps.begin(), apps.end(), [&](const Lockable& a, const Lockable& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}
