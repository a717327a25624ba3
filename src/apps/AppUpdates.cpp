/*
 * Finds updates for installed applications from three sources (PackageKit, Flatpak remotes and the
 * applications' own appcast feeds) and starts them. Checking and upgrading run on workers_, and
 * their results are posted back to the application object, where the model's state changes.
 * checkingUpdates_ and upgrading_ are set before the work starts and cleared in the posted part,
 * which keeps the same work from running twice.
 */
#include "apps/AppsModel.h"

#include "platform/AppSources.h"
#include "platform/Clock.h"
#include "platform/ParallelFor.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QXmlStreamReader>

// Reads version numbers from both forms of appcast: attributes of the enclosure and elements of
// the item. An item counts once its end tag is read, so one cut off by an error is dropped.
QList<AppsModel::FeedItem> AppsModel::parseAppcast(const QByteArray& feed) {
    QList<FeedItem> items;
    std::optional<FeedItem> current;
    QString text;
    QXmlStreamReader xml(feed);
    // Names are compared with their prefix as written, declared or not.
    xml.setNamespaceProcessing(false);
    // Whatever was complete before an error counts.
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        const QString name = xml.qualifiedName().toString();
        if (token == QXmlStreamReader::StartElement) {
            // Each start tag empties the buffer, so at an end tag it holds just the characters
            // since the last start tag.
            text.clear();
            if (name == QLatin1String("item")) {
                current = FeedItem{};
            } else if (name == QLatin1String("enclosure") && current) {
                const auto attributes = xml.attributes();
                for (const auto& a : attributes) {
                    const QString key = a.qualifiedName().toString();
                    // An attribute only fills a gap, while a non-empty element further down
                    // overwrites. The element therefore wins whichever comes first.
                    if (key == QLatin1String("sparkle:version") && current->build.isEmpty())
                        current->build = a.value().toString();
                    else if (key == QLatin1String("sparkle:shortVersionString") &&
                             current->shortVersion.isEmpty())
                        current->shortVersion = a.value().toString();
                }
            }
        } else if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString trimmed = text.trimmed();
            if (name == QLatin1String("sparkle:version") && current && !trimmed.isEmpty())
                current->build = trimmed;
            else if (name == QLatin1String("sparkle:shortVersionString") && current && !trimmed.isEmpty())
                current->shortVersion = trimmed;
            else if (name == QLatin1String("item") && current) {
                items.append(*current);
                current.reset();
            }
        }
    }
    QList<FeedItem> result;
    for (FeedItem item : items) {
        if (item.build.isEmpty() && item.shortVersion.isEmpty())
            continue;
        // From here on build is never empty, which lets feedUpdate() compare items by build alone:
        // an item with only the short version 2.1 gets build 2.1.
        if (item.build.isEmpty())
            item.build = item.shortVersion;
        result.append(item);
    }
    return result;
}

std::optional<AppUpdate> AppsModel::feedUpdate(const InstalledApp& app, const QList<FeedItem>& items) {
    if (items.isEmpty())
        return std::nullopt;
    FeedItem best = items.first();
    // Searches for the highest build, as a feed need not be sorted. The strict comparison keeps
    // the first of equal builds.
    for (const FeedItem& item : items)
        if (apps::compareNumeric(best.build, item.build) < 0)
            best = item;
    // Like is compared with like: builds if the application has one, else the short versions. An
    // application at build 120 facing builds 118 and 125 is offered 125.
    const bool newer = app.build.isEmpty() ? apps::isNewer(best.shortVersion, app.version)
                                           : apps::isNewer(best.build, app.build);
    if (!newer)
        return std::nullopt;
    return AppUpdate{app.path, app.name, app.version,
                     best.shortVersion.isEmpty() ? best.build : best.shortVersion, AppUpdate::Feed{}};
}

QString AppsModel::packagesUnanswered() {
    return QStringLiteral("PackageKit didn't answer");
}

// Asks the sources in turn and returns the joined list. It blocks on them, so checkUpdates() calls
// it from a worker. problem is written only when the package service gives no answer and may be
// null.
QList<AppUpdate> AppsModel::findUpdates(const QList<InstalledApp>& apps,
                                        std::optional<QString>* problem) const {
    QList<AppUpdate> found;
    // The distribution's packages first: an app they manage is never asked elsewhere.
    if (Packages* packages = services_.sources.packages) {
        const auto updates = packages->updates();
        // Not asked is not up to date.
        if (!updates && problem)
            *problem = packagesUnanswered();
        if (updates) {
            for (const InstalledApp& app : apps) {
                if (app.origin != InstalledApp::Origin::package)
                    continue;
                for (const PackageUpdate& u : *updates) {
                    if (u.name == app.package)
                        found.append({app.path, app.name, app.version.isEmpty() ? u.installed : app.version,
                                      u.available, AppUpdate::Package{u.packageID}});
                }
            }
        }
    }
    // The Flatpak remotes play the store; a newer commit is an update even
    // when its version text stays the same.
    if (Flatpaks* flatpaks = services_.sources.flatpaks) {
        const QList<FlatpakUpdate> updates = flatpaks->updates();
        for (const InstalledApp& app : apps) {
            if (app.origin != InstalledApp::Origin::flatpak)
                continue;
            for (const FlatpakUpdate& u : updates) {
                // The same Flatpak can be installed for the user and for the system, so the id
                // alone doesn't identify an installation.
                if (u.id == app.bundleID && u.user == app.userInstallation)
                    found.append({app.path, app.name, app.version,
                                  u.version.isEmpty() ? QStringLiteral("New build") : u.version,
                                  AppUpdate::Flatpak{u.id, u.user}});
            }
        }
    }
    // The apps' own feeds, all at once.
    QList<InstalledApp> fed;
    // Only https feeds are read, and only for applications that neither a package nor the store
    // looks after. The filter also guarantees that feedURL is set where it is dereferenced below.
    for (const InstalledApp& app : apps)
        if (app.feedURL && !app.appStore && app.origin != InstalledApp::Origin::package &&
            app.feedURL->scheme() == QLatin1String("https"))
            fed.append(app);
    if (services_.fetchFeed && !fed.isEmpty()) {
        const auto fetch = services_.fetchFeed;
        // Sized beforehand so that each call writes its own slot: no lock is needed, and the
        // results keep the order of fed.
        QList<std::optional<AppUpdate>> results(fed.size());
        parallelFor(fed.size(), [&](qsizetype i) {
            const QByteArray body = fetch(*fed[i].feedURL);
            // An empty body, such as from a failed fetch, means no update for this application and
            // leaves the others alone.
            results[i] = body.isEmpty() ? std::nullopt : feedUpdate(fed[i], parseAppcast(body));
        });
        for (const auto& r : results)
            if (r)
                found.append(*r);
    }
    return found;
}

void AppsModel::checkUpdates() {
    if (checkingUpdates_)
        return;
    loadIfNeeded();
    checkingUpdates_ = true;
    Q_EMIT updatesChanged();
    // The worker gets copies, so a reload of the model meanwhile can't change the list under it.
    const QList<InstalledApp> apps = apps_;
    const AppSources sources = services_.sources;
    QPointer<AppsModel> self(this);
    workers_.start([self, this, apps, sources] {
        std::optional<QString> problem;
        QList<AppUpdate> found =
            findUpdates(apps.isEmpty() ? apps::scanApplications(sources) : apps, &problem);
        // Queued to the application object's thread, so the model's members are changed there and
        // not on the worker. self is tested at that point because the model may have gone in the
        // meantime.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, found = std::move(found), problem]() mutable {
                if (!self)
                    return;
                QCollator collator;
                collator.setCaseSensitivity(Qt::CaseInsensitive);
                std::stable_sort(found.begin(), found.end(), [&](const AppUpdate& a, const AppUpdate& b) {
                    return collator.compare(a.name, b.name) < 0;
                });
                self->updates_ = found;
                self->updatesProblem_ = problem;
                // Set together with the results, so the time shown belongs to the list next to it.
                self->updatesChecked_ = self->services_.clock.now();
                self->checkingUpdates_ = false;
                Q_EMIT self->updatesChanged();
            },
            Qt::QueuedConnection);
    });
}

// An application with its own feed is only launched, as it brings its own updater. The other two
// kinds are upgraded on a worker, with an equivalent command prepared in case that fails.
void AppsModel::openUpdate(const AppUpdate& update) {
    if (std::holds_alternative<AppUpdate::Feed>(update.source)) {
        for (const InstalledApp& app : apps_)
            if (app.path == update.appPath && services_.launch)
                services_.launch(app);
        message(QStringLiteral("Opened ") + update.name +
                QStringLiteral(" \u00B7 it offers the update itself"));
        return;
    }
    // A second click during an upgrade ends here; the path stays in upgrading_ until the result is
    // posted.
    if (upgrading_.contains(update.appPath))
        return;
    upgrading_.insert(update.appPath);
    Q_EMIT updatesChanged();
    QString command;
    // A PackageKit id is name;version;arch;data, and pkcon takes the name:
    // "vim;9.1;x86_64;updates" gives "pkcon update vim".
    if (const auto* package = std::get_if<AppUpdate::Package>(&update.source))
        command = QStringLiteral("pkcon update ") + package->packageID.section(u';', 0, 0);
    else if (const auto* flatpak = std::get_if<AppUpdate::Flatpak>(&update.source))
        command = QStringLiteral("flatpak update ") +
                  (flatpak->user ? QStringLiteral("--user ") : QString()) + flatpak->id;
    QPointer<AppsModel> self(this);
    workers_.start([self, this, update, command] {
        bool ok = false;
        if (const auto* package = std::get_if<AppUpdate::Package>(&update.source))
            ok = services_.sources.packages && services_.sources.packages->update(package->packageID);
        else if (const auto* flatpak = std::get_if<AppUpdate::Flatpak>(&update.source))
            ok = services_.sources.flatpaks && services_.sources.flatpaks->update(flatpak->id, flatpak->user);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, update, command, ok] {
                if (!self)
                    return;
                self->upgrading_.remove(update.appPath);
                // On failure the entry stays in updates_, so the upgrade can be tried again.
                if (!ok) {
                    if (self->services_.copyText)
                        self->services_.copyText(command);
                    self->message(QStringLiteral("Couldn't update ") + update.name +
                                  QStringLiteral(" here \u00B7 command copied for Terminal"));
                    Q_EMIT self->updatesChanged();
                    return;
                }
                // Removed at once so the list is right straight away; reload() then reads the
                // installed versions anew.
                self->updates_.removeIf([&](const AppUpdate& u) { return u.appPath == update.appPath; });
                Q_EMIT self->updatesChanged();
                self->message(update.name + QStringLiteral(" updated to ") + update.available);
                self->reload();
            },
            Qt::QueuedConnection);
    });
}
