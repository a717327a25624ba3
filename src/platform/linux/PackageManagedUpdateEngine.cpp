/*
 * Looks for a newer version of the program's own package and installs it, with the slow package
 * calls kept off the engine's thread. An engine is created only when the feed names a package that
 * owns the running file, and start then arms the timer. The user and the timer both go through
 * run, which hands the work to the thread pool; the result returns to finish by a queued call.
 * busy_ keeps it to one job at a time, and pending_ carries a found update from its check to the
 * later install.
 */
#include "platform/linux/PackageManagedUpdateEngine.h"

#include "platform/NamedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

PackageManagedUpdateEngine::PackageManagedUpdateEngine(QString package, Packages& packages,
                                                       UserDefaults& defaults, UpdateUserDriver& driver)
    : package_(std::move(package)), packages_(packages), defaults_(defaults), driver_(driver) {
    // A very coarse timer keeps time to the second, plenty for an interval of 24 * 60 * 60 * 1000
    // = 86,400,000 ms.
    timer_.setTimerType(Qt::VeryCoarseTimer);
    timer_.setInterval(checkIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &PackageManagedUpdateEngine::checkInBackground);
}

bool PackageManagedUpdateEngine::ownsProgram(const QString& infoFolder, const QString& package,
                                             const QString& program) {
    // Read a line at a time; no package lists this many files.
    QFile list;
    if (!namedFile::open(list, QDir(infoFolder).filePath(package + QStringLiteral(".list")), qint64(256) << 20))
        return false;
    // The program as dpkg lists it, or through the links it was started by.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    // The canonical path of a missing file is empty. Going on with it would match any listed file
    // that is missing too.
    if (wanted.isEmpty())
        return false;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine().trimmed());
        if (line.isEmpty())
            continue;
        // The plain comparison comes first because it needs no disk access. The second follows
        // links in the listed path: where /bin links to /usr/bin, a listed /bin/x matches a wanted
        // /usr/bin/x.
        if (line == wanted || QFileInfo(line).canonicalFilePath() == wanted)
            return true;
    }
    return false;
}

// "packagekit:foo-1.2" gives "foo-1.2"; "packagekit:Foo" and a bare "packagekit:" give nothing. A
// slash is refused too, so the name stays a single file name when ownsProgram builds its path.
std::optional<QString> PackageManagedUpdateEngine::feedPackage(const QString& feed) {
    static const QString scheme = QStringLiteral("packagekit:");
    if (!feed.startsWith(scheme))
        return std::nullopt;
    const QString name = feed.mid(scheme.size());
    // Debian's package names: lower-case letters, digits, + - and dots.
    if (name.isEmpty() || name.size() > 100)
        return std::nullopt;
    for (const QChar c : name)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || c == u'+' || c == u'-' || c == u'.'))
            return std::nullopt;
    return name;
}

// started_ is set first because schedule and canCheckForUpdates both read it. No check runs at
// once: the first automatic one comes a full interval later.
bool PackageManagedUpdateEngine::start(QString*) {
    started_ = true;
    schedule();
    Q_EMIT canCheckForUpdatesChanged();
    return true;
}

// Starting a running timer restarts it, so each call with the switch on puts the next check a full
// interval away.
void PackageManagedUpdateEngine::schedule() {
    if (started_ && automaticallyChecksForUpdates())
        timer_.start();
    else
        timer_.stop();
}

void PackageManagedUpdateEngine::setAutomaticallyChecksForUpdates(bool on) {
    defaults_.setBool(checksKey, on);
    schedule();
}

void PackageManagedUpdateEngine::setAutomaticallyDownloadsUpdates(bool on) {
    defaults_.setBool(downloadsKey, on);
}

void PackageManagedUpdateEngine::checkForUpdates() {
    if (!started_ || busy_)
        return;
    // An update found earlier: the user asked for it, so install it now.
    run(pending_ ? Kind::install : Kind::user);
}

// A pending update stays the one on offer until its install succeeds, so the timer looks for no
// other meanwhile.
void PackageManagedUpdateEngine::checkInBackground() {
    if (!started_ || busy_ || pending_)
        return;
    run(Kind::scheduled);
}

void PackageManagedUpdateEngine::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    Q_EMIT canCheckForUpdatesChanged();
}

// Callers have made sure that no job is running and, for an install, that pending_ is set. The
// worker gets copies of the members it needs, but packages is a bare pointer: the object behind it
// must outlive the job, even when the engine does not.
void PackageManagedUpdateEngine::run(Kind kind) {
    setBusy(true);
    if (kind == Kind::install)
        driver_.didReceiveUserAttentionForUpdate();
    const bool download = automaticallyDownloadsUpdates();
    const std::optional<PackageUpdate> pending = pending_;
    QPointer<PackageManagedUpdateEngine> self(this);
    Packages* packages = &packages_;
    const QString package = package_;
    QThreadPool::globalInstance()->start([self, packages, package, kind, download, pending] {
        Outcome outcome;
        if (kind == Kind::install) {
            outcome.ok = pending && packages->update(pending->packageID);
            outcome.update = pending;
        } else {
            // A failed refresh still leaves the lists of the last one to read.
            packages->refresh();
            if (const auto updates = packages->updates()) {
                // ok says that the list could be read, not that it held an update; finish needs
                // this to tell "up to date" from "did not answer". Should the name be listed
                // twice, the last entry wins.
                outcome.ok = true;
                for (const PackageUpdate& u : *updates)
                    if (u.name == package)
                        outcome.update = u;
                if (outcome.update && kind == Kind::scheduled && download)
                    packages->download(outcome.update->packageID);
            }
        }
        // The engine may be destroyed while the worker runs, so self is tested only back on the
        // application's thread, and the result is dropped if the engine is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, kind, outcome] {
                if (self)
                    self->finish(kind, outcome);
            },
            Qt::QueuedConnection);
    });
}

// busy_ is cleared before the driver hears anything, so a check started from one of its calls is
// not turned away.
void PackageManagedUpdateEngine::finish(Kind kind, const Outcome& outcome) {
    setBusy(false);
    switch (kind) {
    case Kind::install:
        if (outcome.ok) {
            pending_.reset();
            driver_.reportCheck(QStringLiteral("tallyo ") + outcome.update->available +
                                QStringLiteral(" is installed · restart tallyo to use it"));
            driver_.willFinishUpdateSession();
        } else {
            driver_.reportCheck(QStringLiteral("Couldn't install the update · try again from Settings"));
            // Still waiting: offer it again.
            driver_.willHandleShowingUpdate(false, outcome.update->available);
        }
        return;
    case Kind::user:
        if (!outcome.ok) {
            driver_.reportCheck(QStringLiteral("Couldn't check for updates · the package service did not answer"));
        } else if (!outcome.update) {
            driver_.reportCheck(QStringLiteral("tallyo is up to date"));
        } else {
            // The notch has closed for the check; the finding waits in Settings.
            pending_ = outcome.update;
            driver_.willHandleShowingUpdate(false, outcome.update->available);
        }
        return;
    case Kind::scheduled:
        // A timed check that fails or finds nothing stays silent; the timer brings the next one.
        if (outcome.ok && outcome.update) {
            pending_ = outcome.update;
            // Found in the background, never with the focus.
            driver_.willHandleShowingUpdate(driver_.shouldHandleShowingScheduledUpdate(false),
                                            outcome.update->available);
        }
        return;
    }
}

std::unique_ptr<UpdateEngine> UpdateEngine::create(const QJsonObject& info, UpdateUserDriver& driver) {
    const auto package = PackageManagedUpdateEngine::feedPackage(info.value(QStringLiteral("SUFeedURL")).toString());
    // Run from a build or a prefix no package owns, there is nothing to update.
    if (!package || !PackageManagedUpdateEngine::ownsProgram(QStringLiteral("/var/lib/dpkg/info"), *package,
                                                             QCoreApplication::applicationFilePath()))
        return nullptr;
    return std::make_unique<PackageManagedUpdateEngine>(*package, Packages::system(), UserDefaults::standard(),
                                                        driver);
}
