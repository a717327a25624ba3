/*
 * Holds the state of one disk clean-up session on the main thread: the last report, the ticked and
 * staged paths, the duplicate sets and the phases of running work. Slow work goes to the shared
 * pool on copied inputs and comes back through a finish method, which updates the state and emits
 * changed(). version_ goes up when the report or the duplicate sets change, while a tick alone
 * leaves it as it is. A move to the Trash starts as a confirmation whose action runs
 * moveAndUntick, then moveToTrash on the pool, then finishTrash, which prunes what went from the
 * lists. Scans and duplicate searches share cancel_, and a raised flag makes their late results be
 * dropped.
 */
#include "disk/DiskScanner.h"
#include "ui/Format.h"

#include "disk/Cleared.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/SharedExtents.h"
#include "platform/Sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {

// Runs `work` on the shared pool; `done` gets its result on the main thread
// while `owner` still exists.
template <typename Result>
void inBackground(QObject* owner, std::function<Result()> work, std::function<void(Result)> done,
                  int priority = 0) {
    // The guard is tested only inside the queued call, on the main thread. The call is posted to
    // qApp and not to the owner, since the owner may be gone by the time the work ends. A higher
    // priority leaves the pool's queue sooner.
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start(
        [guard, work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            QMetaObject::invokeMethod(
                qApp,
                [guard, done = std::move(done), result = std::move(result)]() mutable {
                    if (guard)
                        done(std::move(result));
                },
                Qt::QueuedConnection);
        },
        priority);
}

// The folder holding `path` is where its path says, with no link on the way.
bool reachedDirectly(const QString& path, const QString& home, const QString& canonicalHome) {
    // canonicalFilePath() is empty for a path that doesn't exist. With an empty canonicalHome, a
    // missing home would compare equal to itself and pass.
    if (canonicalHome.isEmpty())
        return false;
    // Expects `path` to start with `home`, whose length is cut off below. With home /home/a
    // resolving to /data/a, the path /home/a/x/f has the parent /home/a/x, which must resolve to
    // /data/a/x; if x is a link elsewhere the two differ. The last component isn't resolved, so
    // `path` may itself be a link.
    const QString parent = DiskText::parentFolder(path);
    return QFileInfo(parent).canonicalFilePath() == canonicalHome + parent.mid(home.size());
}

} // namespace

DiskServices DiskServices::system(Trash& trash, Sounds& sounds, const Clock& clock) {
    const QString home = QDir::homePath();
    // The values are matched to the struct's fields by position, so a change in the field order
    // there has to be followed here.
    DiskServices s{trash,
                   sounds,
                   clock,
                   DiskEngine::Places::current(home),
                   {home, QStringLiteral("/opt")},
                   ::volumeSpace,
                   revealInFileManager,
                   sharesExtents};
    return s;
}

DiskScanner::DiskScanner(DiskServices services, Cleared& cleared, QObject* parent)
    : QObject(parent), services_(std::move(services)), cleared_(cleared) {
    // Resolved once and compared with in every later link check. If the home folder can't be
    // resolved this stays empty, and reachedDirectly() then refuses all paths.
    canonicalHome_ = QFileInfo(home()).canonicalFilePath();
}

DiskScanner::~DiskScanner() {
    // Asks a scan or duplicate search still on the pool to stop, without waiting for it. The job
    // holds its own reference to the flag, so the flag outlives this object.
    cancel_->raise();
}

void DiskScanner::showInFileManager(const QString& path) const {
    if (services_.reveal)
        services_.reveal(path);
}

void DiskScanner::setMode(Mode mode) {
    if (mode_ == mode)
        return;
    mode_ = mode;
    Q_EMIT changed();
}

void DiskScanner::setExpanded(const QSet<CleanGroupID>& expanded) {
    expanded_ = expanded;
    Q_EMIT changed();
}

void DiskScanner::toggleExpanded(CleanGroupID id) {
    // remove() tells whether the entry was there, so one call both tests and clears it; the other
    // toggles work the same way.
    if (!expanded_.remove(id))
        expanded_.insert(id);
    Q_EMIT changed();
}

void DiskScanner::toggleStaged(const QString& path) {
    if (!staged_.remove(path))
        staged_.insert(path);
    Q_EMIT changed();
}

void DiskScanner::setDupMinSize(qint64 bytes) {
    dupMinSize_ = bytes;
    Q_EMIT changed();
}

void DiskScanner::setConfirm(std::optional<DiskConfirm> confirm) {
    confirm_ = std::move(confirm);
    Q_EMIT confirmChanged();
    Q_EMIT changed();
}

void DiskScanner::message(const QString& text) const {
    notices_->post(text);
}

// MARK: scanning

void DiskScanner::scan() {
    if (scanning())
        return;
    // A duplicate search started from the previous report holds this same flag, so raising it ends
    // that search too.
    cancel_->raise();
    // A new object, not a reset one: jobs from before keep the old flag, which stays raised for
    // them.
    cancel_ = std::make_shared<CancelFlag>();
    phase_ = Scanning{0, 0};
    // The duplicate sets go at once, but report_ and selected_ stay until finishScan() replaces
    // them, so the old report can still be shown during the scan.
    dupGroups_.clear();
    ++version_;
    staged_.clear();
    // Has to be set here, because a cancelled search returns early from finishDuplicates() and
    // would leave the phase at Running, which blocks findDuplicates().
    dupPhase_ = Idle{};
    Q_EMIT changed();
    const std::shared_ptr<CancelFlag> cancel = cancel_;
    const DiskEngine::Rules rules(services_.places, canReadAllUserFolders(),
                                  services_.clock.now().toSecsSinceEpoch());
    const QStringList roots = services_.roots;
    const int workers = services_.workers;
    QPointer<DiskScanner> guard(this);
    auto space = services_.volumeSpace;
    // The worker gets local copies, this one included, so its lambda doesn't capture `this` and
    // reads no member from another thread.
    const QString home = this->home();
    const QDateTime start = services_.clock.now();
    inBackground<DiskReport>(
        this,
        [=]() {
            // Called off the main thread, so it only queues a message; the guard is looked at once
            // that message runs on the main thread.
            auto progress = [guard, cancel](qint64 files, qint64 bytes) {
                QMetaObject::invokeMethod(
                    qApp,
                    [guard, cancel, files, bytes] {
                        if (guard)
                            guard->postProgress(cancel, files, bytes);
                    },
                    Qt::QueuedConnection);
            };
            DiskReport r = DiskEngine::runScan(rules, roots, *cancel, progress, workers);
            // The report carries the time the scan began, not the time it ended.
            r.date = start;
            // Both the function and its answer may be absent; the volume fields then keep the
            // values runScan() gave them.
            if (space)
                if (const auto v = space(home)) {
                    r.volumeTotal = v->total;
                    r.volumeFree = v->available;
                }
            return r;
        },
        [this, cancel](DiskReport r) { finishScan(r, cancel); }, 1);
}

void DiskScanner::postProgress(const std::shared_ptr<CancelFlag>& cancel, qint64 files, qint64 bytes) {
    // A queued message can arrive after its scan has ended or after another has begun. The phase
    // test also has to come before std::get below, which throws when phase_ holds something else.
    if (!scanning() || cancel->stop() || cancel != cancel_)
        return;
    const Scanning now = std::get<Scanning>(phase_);
    // Walkers report out of order; the totals only grow.
    if (files <= now.files && bytes <= now.bytes)
        return;
    // Each total is raised by itself. At 100 files and 5 MB, a late message of 90 files and 6 MB
    // gives 100 files and 6 MB.
    phase_ = Scanning{std::max(files, now.files), std::max(bytes, now.bytes)};
    Q_EMIT changed();
}

void DiskScanner::finishScan(const DiskReport& report, const std::shared_ptr<CancelFlag>& cancel) {
    // A cancelled scan may have covered only part of the roots, so its report is dropped and the
    // earlier one stays.
    if (cancel->stop())
        return;
    report_ = report;
    ++version_;
    // The ticks name paths of the report just replaced, and would otherwise carry over to the new
    // one.
    selected_.clear();
    phase_ = Done{};
    Q_EMIT changed();
    message(QStringLiteral("Disk scanned \u00b7 ") + formatBytes(report.totalSafe(true)) +
            QStringLiteral(" safe to clear"));
}

// Unlike finishScan(), this keeps the ticks and posts no message.
void DiskScanner::setReportForTest(const DiskReport& report) {
    report_ = report;
    ++version_;
    phase_ = Done{};
    Q_EMIT changed();
}

// MARK: selection

std::optional<bool> DiskScanner::selectionState(const CleanGroup& group) const {
    int ticked = 0;
    for (const DiskItem& item : group.items)
        if (selected_.contains(item.path))
            ++ticked;
    // Tested before the full case, so an empty group reads as unticked and not as fully ticked.
    // For three items, 0 ticked gives false, 3 give true, and 1 or 2 give nullopt, the mixed
    // state.
    if (ticked == 0)
        return false;
    if (ticked == group.items.size())
        return true;
    return std::nullopt;
}

void DiskScanner::toggleGroup(const CleanGroup& group) {
    // nullopt doesn't equal true, so a mixed group is filled first: 2 of 3 becomes 3 of 3, and the
    // next toggle clears all three.
    const bool all = selectionState(group) == std::optional<bool>(true);
    for (const DiskItem& item : group.items) {
        if (all)
            selected_.remove(item.path);
        else
            selected_.insert(item.path);
    }
    Q_EMIT changed();
}

void DiskScanner::togglePath(const QString& path) {
    if (!selected_.remove(path))
        selected_.insert(path);
    Q_EMIT changed();
}

qint64 DiskScanner::selectedBytes() const {
    if (!report_)
        return 0;
    // A path listed in more than one group adds its size once.
    QSet<QString> counted;
    qint64 sum = 0;
    for (const CleanGroup& g : report_->groups)
        for (const DiskItem& item : g.items)
            if (selected_.contains(item.path) && !counted.contains(item.path)) {
                counted.insert(item.path);
                sum += item.size;
            }
    return sum;
}

// MARK: duplicates

void DiskScanner::findDuplicates() {
    if (!report_ || std::holds_alternative<Running>(dupPhase_))
        return;
    // Takes the scan's flag and makes none of its own, which is how a new scan() stops this
    // search.
    const std::shared_ptr<CancelFlag> cancel = cancel_;
    // Fixed for this run: a later setDupMinSize() takes effect at the next search. Files of
    // exactly this size are included.
    const qint64 minimum = dupMinSize_;
    dupPhase_ = Running{QStringLiteral("Grouping by size"), 0, 0};
    Q_EMIT changed();
    QList<DupCandidate> candidates;
    for (const DupCandidate& c : report_->candidates)
        if (c.size >= minimum)
            candidates.append(c);
    QPointer<DiskScanner> guard(this);
    const auto shared = services_.sharedBlocks;
    inBackground<QList<DupGroup>>(
        this,
        [=]() {
            auto progress = [guard, cancel](const QString& step, int done, int of) {
                QMetaObject::invokeMethod(
                    qApp,
                    [guard, cancel, step, done, of] {
                        // A step still in the queue when the search finishes or is reset must not
                        // turn Done or Idle back into Running.
                        if (!guard || cancel->stop() || std::holds_alternative<Done>(guard->dupPhase_) ||
                            !std::holds_alternative<Running>(guard->dupPhase_))
                            return;
                        guard->dupPhase_ = Running{step, done, of};
                        Q_EMIT guard->changed();
                    },
                    Qt::QueuedConnection);
            };
            return DuplicateFinder::runPipeline(candidates, *cancel, progress, shared);
        },
        [this, cancel](QList<DupGroup> sets) { finishDuplicates(sets, cancel); }, 1);
}

void DiskScanner::finishDuplicates(const QList<DupGroup>& sets, const std::shared_ptr<CancelFlag>& cancel) {
    if (cancel->stop())
        return;
    // Sets and staged paths are replaced together. All the copies removable() gives start out
    // staged, so the user unticks what should stay.
    dupGroups_ = sets;
    ++version_;
    staged_.clear();
    for (const DupGroup& g : sets)
        for (const DupFile& f : g.removable())
            staged_.insert(f.path);
    dupPhase_ = Done{};
    Q_EMIT changed();
}

void DiskScanner::resetDuplicates() {
    dupGroups_.clear();
    ++version_;
    staged_.clear();
    dupPhase_ = Idle{};
    Q_EMIT changed();
}

// Walks the sets and not staged_, so a staged path counts only while it is still a removable copy
// in some set.
qint64 DiskScanner::stagedBytes() const {
    qint64 sum = 0;
    for (const DupGroup& g : dupGroups_)
        for (const DupFile& f : g.removable())
            if (staged_.contains(f.path))
                sum += f.size;
    return sum;
}

void DiskScanner::setStaged(const DupGroup& group, bool on) {
    for (const DupFile& f : group.removable()) {
        if (on)
            staged_.insert(f.path);
        else
            staged_.remove(f.path);
    }
    Q_EMIT changed();
}

// The confirmation may be kept longer than the scanner, so its action does nothing once the
// scanner is gone. The scanner is handed to `action` as an argument, which spares callers from
// capturing `this`.
DiskConfirm DiskScanner::makeConfirm(const QString& title, const QString& detail, const QString& button,
                                     bool destructive, std::function<void(DiskScanner&)> action) {
    DiskConfirm c;
    c.title = title;
    c.detail = detail;
    c.button = button;
    c.destructive = destructive;
    QPointer<DiskScanner> guard(this);
    c.action = [guard, action = std::move(action)] {
        if (guard)
            action(*guard);
    };
    return c;
}

void DiskScanner::confirmTrashDuplicates() {
    if (staged_.isEmpty())
        return;
    // The paths and the size are copied now, so the action moves what the question described even
    // if the ticks change while it is open.
    const QStringList paths(staged_.cbegin(), staged_.cend());
    const qint64 bytes = stagedBytes();
    const qsizetype n = paths.size();
    setConfirm(makeConfirm(
        QStringLiteral("Move ") + formatCount(n, QStringLiteral("copy"), QStringLiteral("copies")) +
            QStringLiteral(" to the Trash?"),
        formatBytes(bytes) + QStringLiteral(". The first copy in each set stays where it is, and you can put "
                                            "anything back from the Trash until it\u2019s emptied."),
        QStringLiteral("Move to Trash"), false,
        [paths, bytes](DiskScanner& d) { d.moveAndUntick(paths, bytes, &DiskScanner::staged_); }));
}

// MARK: confirmations

QString DiskScanner::listText(const QStringList& names) {
    // Names are kept in the order first seen: a, b, a gives "a, b." Five different names show the
    // first three and end in "and 2 more."
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& n : names)
        if (!seen.contains(n)) {
            seen.insert(n);
            distinct.append(n);
        }
    const qsizetype n = distinct.size();
    if (n <= 3)
        return distinct.join(QStringLiteral(", ")) + u'.';
    return formatCount(n, QStringLiteral("item"), QStringLiteral("items")) + QStringLiteral(": ") +
           distinct.mid(0, 3).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + QString::number(n - 3) + QStringLiteral(" more.");
}

void DiskScanner::confirmTrashSelected() {
    if (!report_ || selected_.isEmpty())
        return;
    QStringList names;
    for (const CleanGroup& g : report_->groups)
        for (const DiskItem& item : g.items)
            if (selected_.contains(item.path))
                names.append(DiskText::lastComponent(item.path));
    const QStringList paths(selected_.cbegin(), selected_.cend());
    const qint64 bytes = selectedBytes();
    setConfirm(makeConfirm(
        QStringLiteral("Move ") + formatBytes(bytes) + QStringLiteral(" to the Trash?"),
        listText(names) +
            QStringLiteral("\nYou can put anything back from the Trash until it\u2019s emptied."),
        QStringLiteral("Move to Trash"), false,
        [paths, bytes](DiskScanner& d) { d.moveAndUntick(paths, bytes, &DiskScanner::selected_); }));
}

// Works for a row that was never ticked as well: removing an absent path from selected_ does
// nothing.
void DiskScanner::confirmTrash(const DiskItem& item) {
    const QString path = item.path;
    const qint64 bytes = item.size;
    setConfirm(makeConfirm(
        QStringLiteral("Move ") + DiskText::lastComponent(path) + QStringLiteral(" to the Trash?"),
        formatBytes(bytes) + QStringLiteral(" in ") + abbreviatePath(DiskText::parentFolder(path)) +
            QStringLiteral(". You can put it back from the Trash until it\u2019s emptied."),
        QStringLiteral("Move to Trash"), false,
        [path, bytes](DiskScanner& d) { d.moveAndUntick({path}, bytes, &DiskScanner::selected_); }));
}

void DiskScanner::confirmEmptyTrash() {
    QString title = QStringLiteral("Empty the Trash");
    // The size is known only after refreshTrashSize() has had an answer; until then the title goes
    // without it.
    if (trashSize_)
        title += QStringLiteral(" (") + formatBytes(*trashSize_) + u')';
    title += u'?';
    setConfirm(
        makeConfirm(title,
                    QStringLiteral("Everything in the Trash is deleted for good, including things you put "
                                   "there yourself. This can\u2019t be undone."),
                    QStringLiteral("Empty Trash"), true, [](DiskScanner& d) { d.emptyTrash(); }));
}

// MARK: the Trash

bool DiskScanner::belowHome(const QString& path) const {
    // A test on the text alone, without touching the disk. The added slash keeps /home/ann2 from
    // passing as part of /home/ann, and also refuses the home folder itself.
    const QString& h = home();
    if (h.isEmpty() || !path.startsWith(h + u'/'))
        return false;
    // The base folders themselves and the Trash never go as a whole.
    const DiskEngine::Places& p = services_.places;
    // Only an exact match is refused, so what lies inside these folders can still go.
    for (const QString& base :
         QStringList{p.data, p.config, p.cache, p.state, p.data + QStringLiteral("/Trash")})
        if (path == base)
            return false;
    // A path such as /home/ann/../bob has the right prefix but leads out of the home folder.
    return !path.contains(QStringLiteral("/../")) && !path.endsWith(QStringLiteral("/.."));
}

bool DiskScanner::mayTrash(const QString& path) const {
    // The order matters: reachedDirectly() relies on the prefix that belowHome() has checked.
    return belowHome(path) && reachedDirectly(path, home(), canonicalHome_);
}

void DiskScanner::moveToTrash(const QStringList& paths, qint64 bytes,
                              std::function<void(const QSet<QString>&)> then) {
    // Paths outside the home folder are left out here and don't count as failed. If none remain,
    // or another move is running, nothing starts and `then` is not called.
    QStringList kept;
    for (const QString& p : paths)
        if (belowHome(p))
            kept.append(p);
    if (kept.isEmpty() || trashing_)
        return;
    // Stays set until finishTrash() clears it, so one move runs at a time.
    trashing_ = true;
    Q_EMIT changed();
    Trash* trash = &services_.trash;
    struct Outcome {
        QSet<QString> removed;
        int failed = 0;
    };
    // The checks run where the moves run, just before each one.
    const QString home = this->home();
    const QString canonicalHome = canonicalHome_;
    inBackground<Outcome>(
        this,
        [=]() {
            Outcome o;
            for (const QString& p : kept) {
                const bool direct = reachedDirectly(p, home, canonicalHome);
                if (direct && trash->moveToTrash(p)) {
                    o.removed.insert(p);
                } else if (direct && !QFileInfo::exists(p) && !QFileInfo(p).isSymLink()) {
                    // A path that is already gone counts as removed, so it leaves the lists too.
                    // exists() follows links and is false for a broken one, hence the separate
                    // link test.
                    o.removed.insert(p);
                } else {
                    o.failed += 1;
                }
            }
            return o;
        },
        [this, bytes, then](Outcome o) { finishTrash(o.removed, o.failed, bytes, then); }, 1);
}

void DiskScanner::finishTrash(const QSet<QString>& removed, int failed, qint64 bytes,
                              const std::function<void(const QSet<QString>&)>& then) {
    trashing_ = false;
    // Must come before lastRemoved_ is read below, since prune() works it out from sizes in lists
    // it then shortens.
    prune(removed);
    refreshTrashSize();
    if (then)
        then(removed);
    // With no failure the size asked for is used, otherwise the sum prune() found. Of listed files
    // of 10, 20 and 30 MB, if the last can't be moved, 30 MB is recorded and not 60.
    const qint64 amount = failed == 0 ? bytes : lastRemoved_;
    const std::optional<QString> line = cleared_.record(amount, 0, int(removed.size()));
    services_.sounds.play(QStringLiteral("Pop"));
    Q_EMIT changed();
    if (failed == 0)
        message(QStringLiteral("Moved ") + formatBytes(amount) + QStringLiteral(" to the Trash \u00b7 ") +
                line.value_or(QStringLiteral("empty it to free the space")));
    else
        message(QStringLiteral("Moved ") + QString::number(removed.size()) +
                QStringLiteral(" to the Trash \u00b7 ") + QString::number(failed) +
                QStringLiteral(" couldn\u2019t be moved"));
}

void DiskScanner::moveAndUntick(const QStringList& paths, qint64 bytes, QSet<QString> DiskScanner::*ticks) {
    // The member pointer picks which ticks to clear, staged_ or selected_. Paths that couldn't be
    // moved keep their tick, so the user can try them again.
    moveToTrash(paths, bytes, [this, ticks](const QSet<QString>& removed) {
        for (const QString& p : removed)
            (this->*ticks).remove(p);
        Q_EMIT changed();
    });
}

bool DiskScanner::isRemoved(const QString& path, const QSet<QString>& removed) {
    if (path.size() < 2)
        return false;
    // Looks up the path and then each folder above it, so removing a folder also covers its
    // contents. /a/b/c tries /a/b/c, /a/b and /a, and ends at the root, which isn't looked up.
    // Whole components are compared, so removing /a/b leaves /a/bc alone.
    QString p = path;
    while (p.size() > 1) {
        if (removed.contains(p))
            return true;
        const qsizetype slash = p.lastIndexOf(u'/');
        if (slash < 0)
            break;
        p = slash == 0 ? QStringLiteral("/") : p.left(slash);
    }
    return false;
}

void DiskScanner::prune(const QSet<QString>& removed) {
    // Reset before the early return, so finishTrash() can't pick up the sum of an earlier move.
    lastRemoved_ = 0;
    if (removed.isEmpty() || !report_)
        return;
    qint64 total = 0;
    QSet<QString> counted;
    // Shared by the clean-up groups and the duplicate sets: a 40 MB file found in both adds 40 MB,
    // not 80.
    auto count = [&](const QString& path, qint64 size) {
        if (!counted.contains(path)) {
            counted.insert(path);
            total += size;
        }
    };
    for (CleanGroup& g : report_->groups) {
        QList<DiskItem> kept;
        for (const DiskItem& item : g.items) {
            if (isRemoved(item.path, removed))
                count(item.path, item.size);
            else
                kept.append(item);
        }
        g.items = kept;
    }
    auto dropItems = [&](QList<DiskItem>& list) {
        list.removeIf([&](const DiskItem& item) { return isRemoved(item.path, removed); });
    };
    // These two lists are shortened without adding to the total.
    dropItems(report_->biggestFiles);
    dropItems(report_->largestFolders);
    // Keeps the next duplicate search from being given files that have gone.
    report_->candidates.removeIf([&](const DupCandidate& c) { return isRemoved(c.path, removed); });
    for (const DupGroup& g : dupGroups_)
        for (const DupFile& f : g.files)
            if (isRemoved(f.path, removed))
                count(f.path, f.size);
    // The sizes have to be summed before the sets are rebuilt below, where the removed files drop
    // out.
    lastRemoved_ = total;
    QList<DupGroup> sets;
    for (DupGroup g : dupGroups_) {
        g.files.removeIf([&](const DupFile& f) { return isRemoved(f.path, removed); });
        // A set of three that loses two has a single file left, which is no longer a duplicate, so
        // the whole set goes.
        if (g.files.size() >= 2)
            sets.append(g);
    }
    dupGroups_ = sets;
    ++version_;
    Q_EMIT changed();
}

void DiskScanner::refreshTrashSize() {
    Trash* trash = &services_.trash;
    inBackground<std::optional<qint64>>(
        this, [trash]() { return trash->size(); },
        [this](std::optional<qint64> size) {
            // An empty answer replaces the old size too, so no outdated figure is shown.
            trashSize_ = size;
            Q_EMIT changed();
        },
        -1);
}

void DiskScanner::emptyTrash() {
    if (emptying_)
        return;
    // Cleared in finishEmptyTrash(); until then a second request is ignored.
    emptying_ = true;
    Q_EMIT changed();
    Trash* trash = &services_.trash;
    inBackground<Trash::Emptied>(
        this, [trash]() { return trash->empty(); }, [this](Trash::Emptied o) { finishEmptyTrash(o); }, 1);
}

void DiskScanner::finishEmptyTrash(const Trash::Emptied& outcome) {
    emptying_ = false;
    // Runs at once on the main thread, while the Trash size is counted again on the pool and
    // arrives later.
    refreshFreeSpace();
    refreshTrashSize();
    Q_EMIT changed();
    // Only what was really deleted is reported as freed.
    const QString freed =
        outcome.removed >= 1 ? formatBytes(outcome.removed) + QStringLiteral(" freed") : QString();
    if (outcome.ok()) {
        services_.sounds.play(QStringLiteral("Pop"));
        message(freed.isEmpty() ? QStringLiteral("Trash emptied")
                                : QStringLiteral("Trash emptied \u00b7 ") + freed);
        return;
    }
    QString text = QStringLiteral("Couldn\u2019t empty the Trash \u00b7 ");
    // If the Trash couldn't be listed there is no count of failures to give, so the reason is
    // named instead.
    if (!outcome.listed)
        text += QStringLiteral("it can\u2019t be read");
    else
        text += formatCount(outcome.failed, QStringLiteral("item"), QStringLiteral("items")) +
                QStringLiteral(" couldn\u2019t be deleted");
    // A partial run still reports its gain: with 2 items left behind and 5 MB deleted, the message
    // gives both.
    if (!freed.isEmpty())
        text += QStringLiteral(" \u00b7 ") + freed;
    message(text);
}

void DiskScanner::refreshFreeSpace() {
    if (!report_ || !services_.volumeSpace)
        return;
    const auto space = services_.volumeSpace(home());
    if (!space)
        return;
    // Only the free space is renewed; the volume's size and the scanned lists stay as the last
    // scan left them. If the volume can't be read, the old figure is kept.
    report_->volumeFree = space->available;
    ++version_;
    Q_EMIT changed();
}
