/*
 * Keeps the list of installed apps, loads it in two passes and carries out uninstalls. The slow
 * work runs on the model's worker threads, and its results are applied on the main thread, where
 * the lists and the selection change and the signals go out. A reload first publishes the scan
 * with the sizes already known, then the freshly measured footprints. An uninstall does its
 * removal on a worker, then updates the lists and posts a message. Apps are matched by path across
 * passes, selection and removal, and a flag for each job keeps a second one of its kind from
 * overlapping it.
 */
#include "apps/AppsModel.h"
#include "ui/Format.h"

#include "platform/AppSources.h"
#include "platform/Clock.h"
#include "platform/DiskUsage.h"
#include "platform/ParallelFor.h"
#include "platform/ServiceUnits.h"
#include "platform/Trash.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

// Runs `work` on one of the model's workers and hands its result to `apply` on
// the main thread, unless the model has gone by then.
template <typename Work, typename Apply>
void offMain(QThreadPool& workers, AppsModel* model, Work work, Apply apply) {
    // The worker only carries this pointer along. It is tested on the main thread right before
    // use, so a model living there cannot vanish between the test and the call.
    QPointer<AppsModel> self(model);
    workers.start([self, work = std::move(work), apply = std::move(apply)]() mutable {
        auto result = work();
        // The result is posted to the application object because the model may be deleted before
        // the event is delivered. In that case the pointer is null and the result is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, apply = std::move(apply), result = std::move(result)]() mutable {
                if (self)
                    apply(self.data(), std::move(result));
            },
            Qt::QueuedConnection);
    });
}

const QString middleDot = QStringLiteral(" \u00B7 ");

} // namespace

QString StartupItem::id() const {
    // Indexed by the number of the kind, so the order here must match the enum, and a new kind
    // needs a name. With kind 1 and the label "sync" the ID is "agent-sync"; the prefix keeps
    // equal labels of different kinds apart.
    static const char* names[] = {"loginItem", "agent", "globalAgent", "daemon"};
    return QLatin1String(names[int(kind)]) + u'-' + label;
}

AppsModel::AppsModel(Services services, const QString& dataDir, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      activity_(std::make_unique<AppActivity>(dataDir, services_.clock)) {}

// Destruction blocks until the jobs are done, including an uninstall that is still waiting for an
// app to quit.
AppsModel::~AppsModel() {
    // The workers read the model's services (and the model itself), which go
    // with it.
    workers_.waitForDone();
}

// Must spell its keys exactly as activityKeyOf() does, or one app would end up under two keys. The
// prefix keeps Flatpak IDs apart from executables.
QString AppsModel::activityKey(const InstalledApp& app) {
    if (app.origin == InstalledApp::Origin::flatpak)
        return QStringLiteral("flatpak:") + app.bundleID;
    return app.executable;
}

// A Flatpak ID decides the key by itself, whatever the executable. Otherwise the executable is its
// own key if a known app has it, and an empty string means that the program belongs to no known
// app.
QString AppsModel::activityKeyOf(const QString& executable, const QString& flatpakID) {
    if (!flatpakID.isEmpty())
        return QStringLiteral("flatpak:") + flatpakID;
    if (executable.isEmpty())
        return {};
    if (!programs_) {
        // Before the list is first loaded, the desktop entries alone (no
        // package database) say which programs are applications.
        QList<InstalledApp> known = apps_;
        if (known.isEmpty()) {
            // A copy, so the pointers set to null below stay in place in the model's own services.
            // The scan runs on the calling thread, and its result is kept in programs_ until
            // applyScan() resets it.
            AppSources light = services_.sources;
            light.flatpaks = nullptr;
            light.packages = nullptr;
            known = apps::scanApplications(light);
        }
        programs_.emplace();
        for (const InstalledApp& app : known)
            if (!app.executable.isEmpty())
                programs_->insert(app.executable);
    }
    return programs_->contains(executable) ? executable : QString();
}

void AppsModel::message(const QString& text) {
    notices_->post(text);
}

// Like the other setters here, this emits only on a real change, so a listener that writes the
// same value back cannot start a loop.
void AppsModel::setSection(Section section) {
    if (section_ == section)
        return;
    section_ = section;
    Q_EMIT sectionChanged();
}

void AppsModel::setSelectedID(const std::optional<QString>& id) {
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    Q_EMIT selectionChanged();
}

void AppsModel::setSearch(const QString& text) {
    if (search_ == text)
        return;
    search_ = text;
    Q_EMIT searchChanged();
}

// An ID that matches no app gives the same empty answer as no selection at all. applyScan() uses
// this to notice that the selected app has gone.
std::optional<InstalledApp> AppsModel::selected() const {
    if (!selectedID_)
        return std::nullopt;
    for (const InstalledApp& app : apps_)
        if (app.path == *selectedID_)
            return app;
    return std::nullopt;
}

QList<InstalledApp> AppsModel::filtered() const {
    // Spaces and tabs only: a line break typed into the field stays part of the query.
    qsizetype from = 0;
    qsizetype to = search_.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(search_[from]))
        ++from;
    while (to > from && blank(search_[to - 1]))
        --to;
    // Only the ends are trimmed: " disk tool" followed by a tab becomes "disk tool". A search of
    // nothing but blanks ends up empty and yields the full list.
    const QString query = search_.mid(from, to - from);
    if (query.isEmpty())
        return apps_;
    QList<InstalledApp> matches;
    for (const InstalledApp& app : apps_) {
        if (app.name.contains(query, Qt::CaseInsensitive) ||
            app.bundleID.contains(query, Qt::CaseInsensitive))
            matches.append(app);
    }
    return matches;
}

// MARK: reloading

void AppsModel::reload() {
    // The flag stays set through both passes and is cleared in applyFootprints(). A call made in
    // between is dropped, not queued.
    if (loading_)
        return;
    loading_ = true;
    Q_EMIT appsChanged();
    const AppSources sources = services_.sources;
    offMain(
        workers_, this, [sources] { return apps::scanApplications(sources); },
        [sources](AppsModel* model, QList<InstalledApp> scanned) {
            // The list can be shown as soon as the scan is in, and measuring, the slower part, is
            // started only after that.
            model->applyScan(scanned);
            offMain(
                model->workers_, model, [scanned, home = sources.home] { return measureFootprints(scanned, home); },
                [](AppsModel* m, QList<InstalledApp> measured) { m->applyFootprints(measured); });
        });
}

void AppsModel::loadIfNeeded() {
    // A load that found no apps leaves the list empty, so the next call scans again.
    if (apps_.isEmpty() && !loading_)
        reload();
}

void AppsModel::applyScan(const QList<InstalledApp>& scanned) {
    QHash<QString, InstalledApp> known;
    for (const InstalledApp& app : apps_)
        known.insert(app.path, app);
    QList<InstalledApp> list = scanned;
    for (InstalledApp& app : list) {
        // Sizes and leftovers from the last measurement are carried over by path, so a reload does
        // not blank them while the second pass is still running.
        if (const auto it = known.find(app.path); it != known.end()) {
            app.bundleSize = it->bundleSize;
            app.leftovers = it->leftovers;
        }
    }
    // Largest first, with names deciding between equal footprints.
    std::stable_sort(list.begin(), list.end(), [](const InstalledApp& a, const InstalledApp& b) {
        if (a.footprint() != b.footprint())
            return a.footprint() > b.footprint();
        return a.name < b.name;
    });
    apps_ = list;
    // The set was built from the previous list, so the next lookup has to rebuild it.
    programs_.reset();
    // selected() searches apps_, so this has to follow the assignment above. If the selected app
    // is gone, the selection moves to the first one, which has the largest footprint.
    if (!selected())
        selectedID_ = apps_.isEmpty() ? std::nullopt : std::optional<QString>(apps_.first().path);
    Q_EMIT appsChanged();
    Q_EMIT selectionChanged();
}

QList<InstalledApp> AppsModel::measureFootprints(const QList<InstalledApp>& apps, const QString& home) {
    QList<InstalledApp> result = apps;
    // Detached here, once: a write through the list itself would detach it
    // on every worker at once.
    InstalledApp* out = result.data();
    QStringList ids;
    for (const InstalledApp& app : apps)
        ids.append(app.bundleID);
    // Each call writes only its own slot of the result and reads the shared lists without changing
    // them, so no lock is needed.
    parallelFor(apps.size(), [&](qsizetype i) {
        InstalledApp app = apps[i];
        // A package's files are spread over the system: its database's estimate.
        app.bundleSize =
            app.origin == InstalledApp::Origin::package ? app.packageSize : allocatedSize(app.path);
        app.leftovers = apps::leftovers(app, home, ids);
        out[i] = app;
    });
    return result;
}

void AppsModel::applyFootprints(const QList<InstalledApp>& measured) {
    QList<InstalledApp> list = measured;
    // The measured list comes in scan order, and the stable sort keeps that order among equal
    // footprints.
    std::stable_sort(list.begin(), list.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return a.footprint() > b.footprint();
    });
    apps_ = list;
    loading_ = false;
    if (!selectedID_ && !apps_.isEmpty())
        selectedID_ = apps_.first().path;
    Q_EMIT appsChanged();
    Q_EMIT selectionChanged();
}

// MARK: uninstalling

void AppsModel::uninstall(const InstalledApp& app) {
    // One uninstall runs at a time, and a request made during another is ignored.
    if (app.locked || uninstalling_)
        return;
    uninstalling_ = app.path;
    Q_EMIT uninstallingChanged();
    // The worker uses the bare this pointer, which stays valid because the destructor waits for
    // the workers.
    offMain(
        workers_, this, [this, app] { return performUninstall(app); },
        [app](AppsModel* model, UninstallOutcome outcome) { model->finishUninstall(app, outcome); });
}

AppsModel::UninstallOutcome AppsModel::performUninstall(const InstalledApp& app) const {
    // Asked to quit as a logout would; an app may still ask to save its work.
    if (services_.processesOf) {
        QList<qint32> running = services_.processesOf(app);
        if (!running.isEmpty()) {
            for (qint32 pid : running)
                if (services_.terminate)
                    services_.terminate(pid);
            // Waits at most quitPolls times quitPollMs and stops early once no process is left.
            // The sleep blocks only the worker.
            for (int poll = 0; poll < quitPolls && !running.isEmpty(); ++poll) {
                QThread::msleep(ulong(quitPollMs));
                running = services_.processesOf(app);
            }
            // Returned before anything is removed, so the app and its leftovers stay as they were.
            if (!running.isEmpty())
                return StillRunning{};
        }
    }

    // Stays false when the service for the app's origin is absent, so that case is reported as a
    // failure.
    bool removed = false;
    switch (app.origin) {
    case InstalledApp::Origin::flatpak:
        if (services_.sources.flatpaks) {
            FlatpakApp flatpak;
            flatpak.id = app.bundleID;
            flatpak.user = app.userInstallation;
            flatpak.deployDir = app.path;
            removed = services_.sources.flatpaks->uninstall(flatpak);
        }
        break;
    case InstalledApp::Origin::package:
        removed = services_.sources.packages && services_.sources.packages->remove(app.package);
        break;
    case InstalledApp::Origin::appImage:
    case InstalledApp::Origin::entry:
        removed = services_.trash.moveToTrash(app.path);
        break;
    }
    if (!removed)
        return Failed{QStringLiteral("Couldn't move ") + app.name + QStringLiteral(" to the Trash")};

    Moved moved;
    // An unknown size counts as 0. With an app of 100 bytes, one leftover of 5 moved and one of 3
    // that could not be, the outcome is 105 bytes and 1 failure.
    moved.bytes = app.bundleSize.value_or(0);
    for (const Leftover& leftover : app.leftovers) {
        // Its user units stop only now that the app itself is gone, so a
        // failed removal leaves them running as they were.
        if (leftover.kind == QLatin1String("User unit") && services_.userUnits)
            services_.userUnits->stop(QFileInfo(leftover.path).fileName());
        // A unit is stopped before this move, while its file is still in place. A leftover that
        // cannot be moved is counted, and the loop goes on.
        if (services_.trash.moveToTrash(leftover.path))
            moved.bytes += leftover.size.value_or(0);
        else
            ++moved.failures;
    }
    return moved;
}

void AppsModel::finishUninstall(const InstalledApp& app, const UninstallOutcome& outcome) {
    // Cleared for every outcome and before the signal, so listeners find no uninstall under way
    // and may start the next.
    uninstalling_.reset();
    Q_EMIT uninstallingChanged();
    if (const auto* moved = std::get_if<Moved>(&outcome)) {
        // The three lists and the selection are all changed before the signals below, so no
        // listener sees an update or startup item of an app that has left the list.
        apps_.removeIf([&](const InstalledApp& a) { return a.path == app.path; });
        selectedID_ = apps_.isEmpty() ? std::nullopt : std::optional<QString>(apps_.first().path);
        updates_.removeIf([&](const AppUpdate& u) { return u.appPath == app.path; });
        startup_.removeIf([&](const StartupItem& s) { return s.appPath == app.path; });
        const std::optional<QString> note =
            services_.recordCleared ? services_.recordCleared(moved->bytes, 1, 0) : std::nullopt;
        if (services_.playRemoved)
            services_.playRemoved();
        Q_EMIT appsChanged();
        Q_EMIT selectionChanged();
        Q_EMIT updatesChanged();
        Q_EMIT startupChanged();
        // When leftovers stayed behind, their number takes the place of both the freed size and
        // the note.
        if (moved->failures > 0) {
            message(app.name + QStringLiteral(" moved to the Trash") + middleDot +
                    formatCount(moved->failures, QStringLiteral("leftover"), QStringLiteral("leftovers")) +
                    QStringLiteral(" couldn't be moved"));
        } else {
            const QString bytes = services_.formatBytes
                                      ? services_.formatBytes(moved->bytes)
                                      : QString::number(moved->bytes) + QStringLiteral(" bytes");
            message(app.name + QStringLiteral(" moved to the Trash") + middleDot + bytes +
                    (note ? middleDot + *note : QString()));
        }
    } else if (const auto* failed = std::get_if<Failed>(&outcome)) {
        message(failed->message);
    } else {
        // Reached for StillRunning: nothing was removed, so the lists are left alone and the user
        // can try again.
        message(QStringLiteral("Quit ") + app.name + QStringLiteral(" first, then try again"));
    }
}
