/*
 * Keeps the task list and the data derived from it in step, and moves the whole state between
 * memory and one data file. A change goes through a primitive such as changeTaskAt(), which edits
 * the list, renews the task's stamp, updates the position indexes, records the touched id and asks
 * for a save. The signals wait until the outermost Operation ends, so the primitives have to run
 * inside one. Saving hands shared copies to a writer, and a flag set by load() blocks writing when
 * the existing file could be neither read nor set aside. The lookups and day lists read the
 * indexes instead of walking all tasks, and the statistics pass the lists on to trackedTime.
 */
#include "model/Store.h"

#include "platform/Clock.h"
#include "platform/NamedFile.h"
#include "platform/PrivateFile.h"
#include "platform/SleepWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

#include <malloc.h>

namespace {

// Said once when the data file is there but cannot be read or set aside.
const char* const keptFileMessage =
    "Couldn't load your data — the file was left untouched and changes won't be saved";

// Said once when a damaged data file was set aside and a fresh one begun.
QString setAsideMessage(const QString& copy) {
    return QStringLiteral("Couldn't read your data — a copy was kept at ") + copy;
}

} // namespace

Store::Store(Services services, QObject* parent)
    : QObject(parent), clock_(services.clock), cal_(std::move(services.calendar)),
      idleTime_(services.idleTime), sounds_(services.sounds), loginItem_(services.loginItem),
      dialogs_(services.dialogs), shortcutLabel_(std::move(services.shortcutLabel)),
      dataFile_(std::move(services.dataFile)) {
    // A first run builds no index in load(), so the cutoff set here is the one that tasks added
    // later are compared with.
    renderedDay_ = cal_.startOfDay(clock_.now());
    recentCutoff_ = renderedDay_;

    connect(&saveTimer_, &SaveDebouncer::due, this, &Store::saveInBackground);
    writer_ = std::make_unique<datafile::Writer>(dataFile_);

    Loaded loaded;
    bool repaired;
    {
        // Loading and repairing share one operation, so their task signals come out together at
        // the closing brace. loaded_ is still false in here, which keeps the assignments made by
        // load() from scheduling a save.
        Operation op(*this);
        loaded = load();
        repaired = repairOpenEntries(lastSeen_);
    }
    // From here on scheduleSave() arms the timer, and emitEvent() no longer queues a message that
    // has no listener.
    loaded_ = true;
    // The file's text and its tree are gone: give their pages back.
    malloc_trim(0);
    // A first run creates the file and a run after a damaged file replaces
    // it, at once; a repair is written in the background. A file read
    // cleanly is left as it is.
    if (loaded == Loaded::fresh || loaded == Loaded::setAside)
        saveNow();
    else if (repaired)
        saveInBackground();

    pace();

    SleepWatcher& sleep = services.sleepWatcher;
    connect(&sleep, &SleepWatcher::willSleep, this, &Store::willSleep);
    connect(&sleep, &SleepWatcher::didWake, this, &Store::didWake);

    // Runs after the repair, so an entry left open by the last run is already closed and start()
    // opens a new one rather than stretching the old one over the time in between. A task since
    // deleted or done is not resumed.
    if (settings_.resumeLastTask && settings_.lastTaskID) {
        const auto last = task(settings_.lastTaskID);
        if (last && !last->isDone())
            start(last->id);
    }
}

Store::~Store() {
    // The writer holds no reference to the store; its destructor waits for
    // the write in progress.
    writer_.reset();
}

namespace {
QString jorvFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Jorv");
}
} // namespace

QString Store::dataFilePath() {
    if (qEnvironmentVariableIsSet("JORV_DATA"))
        return qEnvironmentVariable("JORV_DATA");
    return jorvFolder() + QStringLiteral("/jorv.json");
}

QString Store::defaultDataFile() {
    const QString folder = jorvFolder();
    // The folder is ours alone: one left open by an earlier run is closed too.
    // A failure shows later as a failed save.
    if (privateFile::makeFolder(folder))
        privateFile::tighten(folder);
    return dataFilePath();
}

// Published fields.

void Store::setTasks(QList<JorvTask> tasks) {
    // replaceTasks() only records the change. The reset signal goes out when this operation ends,
    // or when the enclosing one does.
    Operation op(*this);
    replaceTasks(std::move(tasks));
}

void Store::setCategories(QList<TaskCategory> categories) {
    categories_ = std::move(categories);
    Q_EMIT categoriesChanged();
    scheduleSave();
}

// The signal goes out for an equal value too; the watches in SettingsWatch.h compare their own
// field and stay quiet when it is the same. Slots connected directly run before the save is
// scheduled and already read the new settings.
void Store::setSettings(Preferences settings) {
    settings_ = std::move(settings);
    Q_EMIT settingsChanged();
    scheduleSave();
}

// The change works on a copy, so listeners get one signal however many fields it sets, and never
// see half of them. Settings assigned from within `change` are overwritten by the copy.
void Store::updateSettings(const std::function<void(Preferences&)>& change) {
    Preferences copy = settings_;
    change(copy);
    setSettings(std::move(copy));
}

// The phase is not part of snapshot(), so no save is scheduled; the same holds for the away
// question and the celebration moment below.
void Store::setPomodoro(const Pomodoro& pomodoro) {
    pomodoro_ = pomodoro;
    Q_EMIT pomodoroChanged();
}

void Store::setAway(const std::optional<AwayPrompt>& away) {
    away_ = away;
    Q_EMIT awayChanged();
}

void Store::setCelebrateAt(const std::optional<QDateTime>& moment) {
    celebrateAt_ = moment;
    Q_EMIT celebrateAtChanged();
}

// Passing an empty callback leaves waiting messages queued for the next one.
void Store::setOnEvent(std::function<void(const QString&)> callback) {
    onEvent_ = std::move(callback);
    if (!onEvent_)
        return;
    // The queue is emptied before the first call, so a callback that sets another callback does
    // not cause the messages to be handed over twice.
    const QList<QString> pending = std::exchange(pendingEvents_, {});
    for (const QString& text : pending)
        onEvent_(text);
}

void Store::setOnNeedsAttention(std::function<void()> callback) {
    onNeedsAttention_ = std::move(callback);
}

// Once loading is over, a message without a listener is dropped.
void Store::emitEvent(const QString& text) {
    if (onEvent_)
        onEvent_(text);
    else if (!loaded_)
        pendingEvents_.append(text); // raised while loading, before anyone could listen
}

QString Store::dataFolder() const {
    return QFileInfo(dataFile_).absolutePath();
}

// Task changes and their signals.

Store::Operation::Operation(Store& store) : store_(store) {
    // Operations nest by count: setTasks() called inside an open operation goes from 1 to 2 and
    // back to 1, and publishes nothing until the outer one brings the count to 0.
    ++store_.operationDepth_;
}

Store::Operation::~Operation() {
    // The count is already 0 while the signals go out, so a slot that changes tasks opens an
    // outermost operation of its own and publishes it. The pace is set afterwards because a task
    // change may have started or stopped a timer.
    if (--store_.operationDepth_ == 0) {
        store_.publishTasks();
        store_.pace();
    }
}

void Store::touch(const QUuid& id, Touch how) {
    // Stays set even when the entries cancel out below: adding and removing a task in one
    // operation gives no per-task signal, but still tasksChanged().
    tasksTouched_ = true;
    if (tasksReplaced_)
        return; // the reset covers every task
    const auto it =
        std::find_if(touched_.begin(), touched_.end(), [&](const auto& t) { return t.first == id; });
    if (it == touched_.end()) {
        touched_.append({id, how});
        return;
    }
    // Folds two touches into what a listener must hear. Added then changed stays added, as nobody
    // knows the task yet; changed then removed becomes removed; removed then added becomes
    // changed.
    if (it->second == Touch::added && how == Touch::removed)
        touched_.erase(it); // came and went within the operation
    else if (it->second == Touch::removed && how != Touch::removed)
        it->second = Touch::changed; // replaced by a task with the same id
    else if (it->second != Touch::added)
        it->second = how;
}

void Store::publishTasks() {
    if (!tasksTouched_)
        return;
    // The record is cleared before anything is emitted, so an operation started by a slot begins
    // with an empty one and does not repeat these ids.
    tasksTouched_ = false;
    const bool replaced = std::exchange(tasksReplaced_, false);
    const QList<std::pair<QUuid, Touch>> touched = std::exchange(touched_, {});
    if (replaced) {
        Q_EMIT tasksReset();
    } else {
        for (const auto& [id, how] : touched) {
            switch (how) {
            case Touch::added:
                Q_EMIT taskAdded(id);
                break;
            case Touch::changed:
                Q_EMIT taskChanged(id);
                break;
            case Touch::removed:
                Q_EMIT taskRemoved(id);
                break;
            }
        }
    }
    Q_EMIT tasksChanged();
}

// Needs a valid position and an open Operation, since touch() only records. The callback must not
// add or remove tasks, because it holds a reference into the list.
void Store::changeTaskAt(qsizetype position, const std::function<void(JorvTask&)>& change) {
    const QUuid before = tasks_.at(position).id;
    // Non-const access detaches the list from copies still shared with the writer or a caller of
    // tasks(), so those keep the old content.
    change(tasks_[position]);
    stamps_[position] = ++nextStamp_;
    if (tasks_.at(position).id != before)
        rebuildIndexes(); // a task written back under another id
    else
        indexTaskAt(position);
    touch(tasks_.at(position).id, Touch::changed);
    scheduleSave();
}

void Store::appendTask(JorvTask task) {
    const QUuid id = task.id;
    tasks_.append(std::move(task));
    // stamps_ runs parallel to tasks_: whatever adds, removes or replaces a task must do the same
    // to its stamp at the same position.
    stamps_.append(++nextStamp_);
    if (!positions_.contains(id)) // an earlier task with the id stays the one found
        positions_.insert(id, tasks_.size() - 1);
    indexTaskAt(tasks_.size() - 1);
    touch(id, Touch::added);
    scheduleSave();
}

void Store::removeTasks(const QUuid& id) {
    qsizetype removed = 0;
    // Walks from the end so that a removal does not shift the positions still to be visited. All
    // tasks with this id go, not just the one positions_ points to.
    for (qsizetype i = tasks_.size() - 1; i >= 0; --i) {
        if (tasks_.at(i).id == id) {
            tasks_.removeAt(i);
            stamps_.removeAt(i);
            ++removed;
        }
    }
    if (removed > 0) {
        rebuildIndexes(); // positions after the removed ones all move
        touch(id, Touch::removed);
    } else {
        // An unknown id still leads to tasksChanged() and a save, without a taskRemoved().
        tasksTouched_ = true; // assigned all the same
    }
    scheduleSave();
}

void Store::replaceTasks(QList<JorvTask> tasks) {
    tasks_ = std::move(tasks);
    stamps_.resize(tasks_.size());
    // Every task gets a new stamp, even one equal to its predecessor. The counter only grows, so a
    // stamp from the old list does not turn up on a different task.
    for (quint64& stamp : stamps_)
        stamp = ++nextStamp_;
    rebuildIndexes();
    tasksTouched_ = true;
    tasksReplaced_ = true;
    // The reset covers earlier touches of this operation, and touch() adds no more until it is
    // published.
    touched_.clear();
    scheduleSave();
}

namespace {

// Keeps a sorted list of positions holding `position` exactly when `member`.
void place(QList<qsizetype>& list, qsizetype position, bool member) {
    // Binary search, so the list must be sorted already. With {2, 5, 9}, placing 7 as a member
    // stops at 9 and gives {2, 5, 7, 9}; placing 5 as a non-member gives {2, 9}. Repeating a call
    // changes nothing.
    const auto it = std::lower_bound(list.begin(), list.end(), position);
    const bool there = it != list.end() && *it == position;
    if (member && !there)
        list.insert(it, position);
    else if (!member && there)
        list.erase(it);
}

} // namespace

// Enough when a task changed in place or was appended. It leaves positions_ alone and cannot shift
// other positions, so a removal or a new id needs rebuildIndexes().
void Store::indexTaskAt(qsizetype position) {
    const JorvTask& t = tasks_.at(position);
    place(running_, position, t.isRunning());
    place(open_, position, !t.completedAt);
    place(recentlyDone_, position, t.completedAt && *t.completedAt >= recentCutoff_);
}

void Store::rebuildIndexes() {
    positions_.clear();
    positions_.reserve(tasks_.size());
    for (qsizetype i = 0; i < tasks_.size(); ++i) {
        if (!positions_.contains(tasks_.at(i).id))
            positions_.insert(tasks_.at(i).id, i);
    }
    running_.clear();
    open_.clear();
    recentlyDone_.clear();
    // Moves the cutoff to the start of the present day. Between rebuilds it may lag behind, which
    // leaves too many tasks in recentlyDone_ but never too few; todayTasks() filters again.
    recentCutoff_ = today();
    // Positions come in ascending order, so plain appending keeps the lists sorted as place()
    // requires.
    for (qsizetype i = 0; i < tasks_.size(); ++i) {
        const JorvTask& t = tasks_.at(i);
        if (t.isRunning())
            running_.append(i);
        if (!t.completedAt)
            open_.append(i);
        else if (*t.completedAt >= recentCutoff_)
            recentlyDone_.append(i);
    }
}

// Loading and saving.

Store::Loaded Store::load() {
    const QFileInfo info(dataFile_);
    if (!info.exists()) {
        categories_ = TaskCategory::defaults();
        return Loaded::fresh;
    }
    std::optional<QByteArray> read = namedFile::read(dataFile_, maxDataFileBytes);
    // The name carries the clock's seconds: at second 1000 it is jorv-unreadable-1000.json, beside
    // the data file. QFile's rename and copy both refuse an existing target, so an earlier copy is
    // not overwritten; a clash ends as untouched.
    const auto asideName = [&] {
        return QDir(info.absolutePath())
            .filePath(QStringLiteral("jorv-unreadable-%1.json").arg(clock_.now().toSecsSinceEpoch()));
    };
    // A folder at this path is not moved, nor is an ordinary file of allowed size that failed to
    // read, for example for lack of permission. Both fall through to the untouched case, as does a
    // failed rename.
    if (!read && !info.isDir() && (!info.isFile() || info.size() > maxDataFileBytes)) {
        // A FIFO, a device or a file past any history's size: never waited
        // on nor copied (that would read it), but moved aside whole, as a
        // damaged file is kept.
        const QString aside = asideName();
        if (QFile::rename(dataFile_, aside)) {
            categories_ = TaskCategory::defaults();
            emitEvent(setAsideMessage(aside));
            return Loaded::setAside;
        }
    }
    if (!read) {
        // Starting over here would overwrite the user's whole history.
        keepFileUntouched_ = true;
        categories_ = TaskCategory::defaults();
        emitEvent(QString::fromUtf8(keptFileMessage));
        return Loaded::untouched;
    }
    QByteArray bytes = std::move(*read);
    read.reset();
    try {
        // Decoding finishes before the store is changed, so a damaged file that throws here leaves
        // the task list empty rather than half filled.
        AppData data = datafile::decode(bytes, clock_.now());
        // Frees the file's text before the tasks are installed, so that both need not stay in
        // memory.
        bytes = {};
        replaceTasks(std::move(data.tasks));
        setCategories(std::move(data.categories));
        setSettings(std::move(data.settings));
        lastSeen_ = data.lastSeen;
        return Loaded::read;
    } catch (const std::exception&) {
    }
    categories_ = TaskCategory::defaults();
    const QString aside = asideName();
    // Copied, not moved: the damaged file stays in place until the constructor's saveNow()
    // replaces it. Without a copy nothing may be written, or the only version would be lost.
    if (!QFile::copy(dataFile_, aside)) {
        keepFileUntouched_ = true;
        emitEvent(QString::fromUtf8(keptFileMessage));
        return Loaded::untouched;
    }
    // The copy keeps the old file's mode, which an earlier run may have left open.
    privateFile::tighten(aside);
    emitEvent(setAsideMessage(aside));
    return Loaded::setAside;
}

bool Store::repairOpenEntries(const std::optional<QDateTime>& seen) {
    const QDateTime now = clock_.now();
    // With now at 10:00, a last sighting at 09:30 closes entries at 09:30. One at 11:00, possible
    // after the clock was set back, gives 10:00, and so does none at all.
    const QDateTime cutoff = std::min(now, seen.value_or(now));
    // An end before the start counts as short as well, and an open entry never does. 999 ms is
    // dropped, 1000 ms is kept.
    const auto isShort = [](const TimeEntry& e) { return e.end && e.start.msecsTo(*e.end) < 1000; };
    bool repaired = false;
    for (qsizetype i = 0; i < tasks_.size(); ++i) {
        // Read first: most tasks need nothing, and writing would copy them.
        const QList<TimeEntry>& entries = tasks_.at(i).entries;
        const bool needed = std::any_of(entries.begin(), entries.end(),
                                        [&](const TimeEntry& e) { return !e.end || isShort(e); });
        if (!needed)
            continue;
        // Closing comes before dropping. With a cutoff of 09:30, an entry started at 09:40 is
        // closed at its own start, has no length, and is then removed as short.
        changeTaskAt(i, [&](JorvTask& t) {
            for (TimeEntry& e : t.entries) {
                if (!e.end)
                    e.end = cutoff < e.start ? e.start : cutoff;
            }
            t.entries.removeIf(isShort);
        });
        repaired = true;
    }
    tasksTouched_ = true; // assigned even when nothing changed
    return repaired;
}

void Store::scheduleSave() {
    if (!loaded_)
        return;
    saveTimer_.schedule();
}

AppData Store::snapshot() const {
    AppData data;
    data.version = 1;
    data.tasks = tasks_;
    data.categories = categories_;
    data.settings = settings_;
    data.lastSeen = lastSeen_;
    return data;
}

// Every write of the store passes through here, so the flag test below is enough to protect an
// unreadable file. The timer is cancelled first because this write already includes what it was
// waiting to save.
void Store::saveInBackground() {
    saveTimer_.cancel();
    if (keepFileUntouched_)
        return;
    // Shared copies: the writer reads them while the store goes on changing its own.
    writer_->write(datafile::Snapshot{tasks_, stamps_, categories_, settings_, lastSeen_});
}

void Store::saveNow() {
    saveInBackground();
    waitForSave();
}

void Store::waitForSave() {
    writer_->wait();
}

// The operation stays open across saveNow(), so the write has finished before listeners hear of
// the closed entry.
void Store::prepareForQuit() {
    Operation op(*this);
    closeRunning(clock_.now());
    saveNow();
}

// Lookups.

std::optional<JorvTask> Store::task(const std::optional<QUuid>& id) const {
    if (!id)
        return std::nullopt;
    if (const auto position = index(*id))
        return tasks_.at(*position);
    return std::nullopt;
}

std::optional<TaskCategory> Store::category(const std::optional<QUuid>& id) const {
    if (!id)
        return std::nullopt;
    for (const TaskCategory& c : categories_) {
        if (c.id == *id)
            return c;
    }
    return std::nullopt;
}

std::optional<qsizetype> Store::index(const QUuid& id) const {
    const auto it = positions_.constFind(id);
    if (it == positions_.constEnd())
        return std::nullopt;
    return *it;
}

// Today and upcoming.

QDateTime Store::today() const {
    return trackedTime::today(cal_, clock_.now());
}

QDateTime Store::tomorrow() const {
    return trackedTime::tomorrow(cal_, clock_.now());
}

DateInterval Store::todayInterval() const {
    return trackedTime::todayInterval(cal_, clock_.now());
}

QList<JorvTask> Store::todayTasks() const {
    // Read once, so that both ends belong to the same day even when midnight passes during the
    // call.
    const QDateTime now = clock_.now();
    const QDateTime start = trackedTime::today(cal_, now);
    const QDateTime end = trackedTime::tomorrow(cal_, now);

    QList<JorvTask> open;
    // There is no lower bound: an open task planned for an earlier day stays in today's list until
    // it is done or moved.
    for (qsizetype i : open_) {
        if (tasks_.at(i).day < end)
            open.append(tasks_.at(i));
    }
    // Higher priority first, then the older task; the stable sort leaves full ties in stored
    // order.
    std::stable_sort(open.begin(), open.end(), [](const JorvTask& a, const JorvTask& b) {
        if (a.priority != b.priority)
            return priorityRaw(a.priority) > priorityRaw(b.priority);
        return a.createdAt < b.createdAt;
    });

    QList<JorvTask> done;
    const auto take = [&](const JorvTask& t) {
        if (t.completedAt && *t.completedAt >= start)
            done.append(t);
    };
    // The index holds everything done since the cutoff, so it suffices when today starts no
    // earlier. With a cutoff of Monday and today Tuesday, it may still hold Monday's tasks, and
    // take() leaves them out.
    if (start >= recentCutoff_) {
        for (qsizetype i : recentlyDone_)
            take(tasks_.at(i));
    } else {
        // The clock went back past the index's cutoff.
        for (const JorvTask& t : tasks_)
            take(t);
    }
    std::stable_sort(done.begin(), done.end(),
                     [](const JorvTask& a, const JorvTask& b) { return *a.completedAt < *b.completedAt; });
    return open + done;
}

QList<JorvTask> Store::upcomingTasks() const {
    const QDateTime end = tomorrow();
    QList<JorvTask> list;
    for (qsizetype i : open_) {
        // Uses the same border as todayTasks(): a day equal to the start of tomorrow belongs here.
        if (tasks_.at(i).day >= end)
            list.append(tasks_.at(i));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const JorvTask& a, const JorvTask& b) { return a.day < b.day; });
    return list;
}

std::optional<JorvTask> Store::runningTask() const {
    if (running_.isEmpty())
        return std::nullopt;
    // Should several tasks be running, the first in stored order is taken, here and in
    // runningEntry().
    return tasks_.at(running_.first());
}

std::optional<TimeEntry> Store::runningEntry() const {
    if (running_.isEmpty())
        return std::nullopt;
    // running_ holds tasks whose last entry is open, so the entry list is not empty here.
    return tasks_.at(running_.first()).entries.last();
}

bool Store::isLateNight(const QDateTime& date) const {
    return trackedTime::isLateNight(date, cal_);
}

bool Store::isLateNightTracking(const QDateTime& date) const {
    return !running_.isEmpty() && isLateNight(date);
}

// Statistics.

double Store::trackedSeconds(const DateInterval& interval, const QDateTime& now) const {
    // Here and in the other statistics that take `now`, the caller supplies the moment and can use
    // one for several figures; the rest read the clock themselves.
    return trackedTime::trackedSeconds(tasks_, interval, now);
}

QList<trackedTime::Slice> Store::slices(const DateInterval& interval) const {
    return trackedTime::slices(tasks_, categories_, interval, clock_.now());
}

double Store::lateNightSeconds(const DateInterval& interval, const QDateTime& now) const {
    return trackedTime::lateNightSeconds(tasks_, cal_, interval, now);
}

QList<trackedTime::TaskSeconds> Store::topTasks(const DateInterval& interval, int limit) const {
    return trackedTime::topTasks(tasks_, interval, limit, clock_.now());
}

QList<trackedTime::Session> Store::sessions(const DateInterval& interval, const QDateTime& now) const {
    return trackedTime::sessions(tasks_, categories_, interval, now);
}

QList<trackedTime::DayBar> Store::dayBars(const DateInterval& interval) const {
    return trackedTime::dayBars(tasks_, categories_, cal_, interval, clock_.now());
}
