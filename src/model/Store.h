#pragma once

#include "model/AppData.h"
#include "model/DataFile.h"
#include "model/HotKeyCombo.h"
#include "model/JorvTask.h"
#include "model/Preferences.h"
#include "model/TaskCategory.h"
#include "model/TrackedTime.h"
#include "platform/Calendar.h"
#include "platform/FrameClock.h"
#include "platform/SaveDebouncer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class Dialogs;
class IdleTime;
class LoginItem;
class SleepWatcher;
class Sounds;
struct QuickDraft;

// The central model: owns the tasks, categories and settings of the data
// file, the Pomodoro phase and the away question. Every change goes through
// it, is published by a signal and saved to the data file 0.6 s after the
// last change (2 s after the first unsaved one at the latest, so a stream of
// changes is saved too), on a thread of the store's own. Main thread only.
class Store : public QObject {
    Q_OBJECT
public:
    // Everything the store needs from outside, handed in so tests can play it.
    struct Services {
        Clock& clock;
        Calendar calendar; // kept for the whole run: today, tomorrow, day bars
        IdleTime& idleTime;
        SleepWatcher& sleepWatcher;
        Sounds& sounds;
        LoginItem& loginItem;
        Dialogs& dialogs;
        QString dataFile;
        // The label of a hot key ("⇧⌘Space"); the hot-key service supplies it.
        // When empty the store spells the modifiers itself and names only Space.
        std::function<QString(const HotKeyCombo&)> shortcutLabel = {};

        // The machine's services and defaultDataFile().
        static Services system();
    };

    // JORV_DATA when set, otherwise jorv.json in the user's data folder
    // (~/.local/share/Jorv). The Jorv folder is created in either case; the
    // folder of a JORV_DATA path is not.
    static QString defaultDataFile();
    // The same path, making no folder: for a command that only asks the
    // running copy.
    static QString dataFilePath();

    // The fields of a task typed on one line, as the quick-entry parser gives them.
    struct NewTask {
        QString title = {};                             // no task is added when empty
        std::optional<QString> category = std::nullopt; // a category name, found or created
        Priority priority = Priority::none;
        QDateTime day = {}; // start of the planned day
        std::optional<QDateTime> due = std::nullopt;
        std::optional<double> estimate = std::nullopt; // seconds
    };

    // The day a task is moved to.
    enum class Day { today, tomorrow };

    // A page's handle on one task: reads it afresh, writes the whole task back.
    struct TaskBinding {
        std::function<JorvTask()> get;
        std::function<void(const JorvTask&)> set;
    };

    // Loads the data file (setting a damaged one aside), repairs entries left
    // open, writes the file when it is new, replaced or repaired, starts the
    // ticker and may resume the last task.
    explicit Store(Services services, QObject* parent = nullptr);
    ~Store() override;

    // Published fields. Assigning tasks, categories or settings schedules a save.
    QList<JorvTask> tasks() const { return tasks_; }
    void setTasks(QList<JorvTask> tasks);
    QList<TaskCategory> categories() const { return categories_; }
    void setCategories(QList<TaskCategory> categories);
    Preferences settings() const { return settings_; }
    void setSettings(Preferences settings);
    // Changes settings in place; publishes and saves like an assignment.
    void updateSettings(const std::function<void(Preferences&)>& change);
    Pomodoro pomodoro() const { return pomodoro_; }
    void setPomodoro(const Pomodoro& pomodoro);
    std::optional<AwayPrompt> away() const { return away_; }
    void setAway(const std::optional<AwayPrompt>& away);
    std::optional<QDateTime> celebrateAt() const { return celebrateAt_; }
    void setCelebrateAt(const std::optional<QDateTime>& moment);

    // A short sentence for the user. A message raised while loading, before
    // the callback could be set, is handed over as soon as it is set.
    void setOnEvent(std::function<void(const QString&)> callback);
    // The store needs the user's answer (the away question).
    void setOnNeedsAttention(std::function<void()> callback);

    QString dataFile() const { return dataFile_; }
    QString dataFolder() const;
    // Ten years of a busy user's history is some tens of megabytes; a larger
    // data file, a FIFO or a device is moved aside unread.
    static constexpr qint64 maxDataFileBytes = qint64(256) << 20;
    std::optional<QDateTime> lastSeen() const { return lastSeen_; }
    const Calendar& calendar() const { return cal_; }
    // A hot key's label through the service's shortcutLabel, else spelled.
    QString shortcutLabel(const HotKeyCombo& combo) const;

    // Saving.
    void scheduleSave();
    bool isSavePending() const { return saveTimer_.isPending(); }
    // Hands the current state to the writer thread and returns at once.
    void saveInBackground();
    // Writes the current state and returns once it is on disk.
    void saveNow();
    // Returns once every state handed to the writer is on disk.
    void waitForSave();
    AppData snapshot() const;
    // Closes the running entry and writes the file, waiting for the write.
    void prepareForQuit();

    // Timers, focus and Pomodoro.
    void start(const QUuid& id);
    void toggleTimer(const QUuid& id);
    void closeRunning(const QDateTime& at);
    void startFocus(std::optional<QUuid> id = std::nullopt);
    void stopPomodoro();
    // One ticker step; the ticker calls it every second. With nothing
    // running, no Pomodoro phase and no absence watched, only every 60th
    // step has anything to do: the ticker then wakes once a minute, each
    // wake-up standing for that minute's steps.
    void tick();
    static constexpr int tickMs = 1000;
    static constexpr int restingTickMs = 60'000;
    int tickerIntervalMs() const { return ticker_.isActive() ? ticker_.interval() : 0; }

    // Away detection and sleep.
    void checkAway(const QDateTime& now);
    std::optional<double> awayThreshold() const; // seconds
    void willSleep();
    void didWake();
    void resolveAway(bool keep, bool stop);

    // Export, import, clearing, login item. The first four ask the user and
    // go on when the answer comes.
    void exportJSON();
    void exportCSV();
    void importJSON();
    void clearAll();
    void setLaunchAtLogin(bool on);
    QString fileDate() const;

    // Lookups.
    std::optional<JorvTask> task(const std::optional<QUuid>& id) const;
    std::optional<TaskCategory> category(const std::optional<QUuid>& id) const;
    std::optional<qsizetype> index(const QUuid& id) const;
    // The first category whose name starts with the text (ignoring case), or
    // a new one made from it.
    QUuid categoryNamed(const QString& name);

    // Task operations; an unknown id does nothing.
    std::optional<JorvTask> addQuickTask(const NewTask& draft, bool startNow);
    void toggleDone(const QUuid& id);
    void markDone(const QUuid& id);
    void reopen(const QUuid& id);
    void deleteTask(const QUuid& id);
    void addComment(const QString& text, const QUuid& id);
    void appendComment(const QString& text, const QUuid& id);
    void moveToToday(const QUuid& id);
    void moveToTomorrow(const QUuid& id);
    void setDay(const QUuid& id, Day day);
    void clearCategory(const QUuid& id);
    void setPriority(Priority priority, const QUuid& id);
    void updateTask(const QUuid& id, const std::function<void(JorvTask&)>& mutation);
    void stop(const QDateTime& at);
    std::optional<TaskBinding> binding(const QUuid& id);
    // Stops or starts tracking; returns the sentence to show.
    QString hotKeyToggle();
    // The task that tracking or focus takes when none is named: the running
    // task, else the task started last while it is still open, else the
    // first open task of today's list.
    std::optional<JorvTask> taskToTrack() const;

    // Today and upcoming.
    QDateTime today() const;
    QDateTime tomorrow() const;
    DateInterval todayInterval() const;
    QList<JorvTask> todayTasks() const;
    QList<JorvTask> upcomingTasks() const;
    std::optional<JorvTask> runningTask() const;
    std::optional<TimeEntry> runningEntry() const;
    // Hours 1 to 4 in the store's calendar.
    bool isLateNight(const QDateTime& date) const;
    bool isLateNightTracking(const QDateTime& date) const;

    // Tracked-time statistics over the store's tasks, categories and calendar.
    double trackedSeconds(const DateInterval& interval, const QDateTime& now) const;
    QList<trackedTime::Slice> slices(const DateInterval& interval) const;
    double lateNightSeconds(const DateInterval& interval, const QDateTime& now) const;
    QList<trackedTime::TaskSeconds> topTasks(const DateInterval& interval, int limit) const;
    QList<trackedTime::Session> sessions(const DateInterval& interval, const QDateTime& now) const;
    QList<trackedTime::DayBar> dayBars(const DateInterval& interval) const;

    // Side-rail tools, named by their tab's raw value ("media", "n2n", ...).
    void togglePin(const QString& tool);
    void setHidden(const QString& tool, bool hidden);

Q_SIGNALS:
    // Each operation that touches tasks tells which ones, one signal per task
    // (an added task that changes in the same operation is only added), then
    // emits tasksChanged() once.
    void taskAdded(const QUuid& id);
    void taskChanged(const QUuid& id);
    void taskRemoved(const QUuid& id);
    // The whole list was replaced (loading, import, clearing, setTasks): read
    // it again. Comes instead of the per-task signals of that operation.
    void tasksReset();
    void tasksChanged();
    void categoriesChanged();
    void settingsChanged();
    void pomodoroChanged();
    void awayChanged();
    void celebrateAtChanged();
    // A new day began: day-dependent lists must be read again.
    void dayChanged();

private:
    // What importJSON and clearAll do once the user has answered.
    void importFrom(const QString& path);
    void clearEverything();
    // Holds back the task signals until the outermost operation ends, so
    // that each operation publishes its changes once.
    class Operation {
    public:
        explicit Operation(Store& store);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        Store& store_;
    };
    enum class Touch { added, changed, removed };
    void touch(const QUuid& id, Touch how);
    void publishTasks();
    // The primitives every task change goes through: each keeps the indexes
    // current, records what it touched and schedules a save.
    void changeTaskAt(qsizetype position, const std::function<void(JorvTask&)>& change);
    void appendTask(JorvTask task);
    void removeTasks(const QUuid& id);
    void replaceTasks(QList<JorvTask> tasks);
    void indexTaskAt(qsizetype position);

    enum class Loaded { fresh, read, setAside, untouched };
    Loaded load();
    // Closes entries left open by an earlier run at the earlier of now and
    // `seen`, and drops entries shorter than a second. True when it changed
    // anything.
    bool repairOpenEntries(const std::optional<QDateTime>& seen);
    void emitEvent(const QString& text);
    void rebuildIndexes();
    bool editTask(const QUuid& id, const std::function<void(JorvTask&)>& change);
    void focusFinished(const QDateTime& now);
    // `minutes` from now, or the default length when that end lies beyond
    // what a date can hold.
    QDateTime phaseEnd(const QDateTime& now, qint64& minutes, qint64 defaultMinutes) const;
    void userReturned(const QUuid& taskID, const QDateTime& since, const QDateTime& returned);
    QString timeCSV() const;

    Clock& clock_;
    Calendar cal_;
    IdleTime& idleTime_;
    Sounds& sounds_;
    LoginItem& loginItem_;
    Dialogs& dialogs_;
    std::function<QString(const HotKeyCombo&)> shortcutLabel_;
    QString dataFile_;

    QList<JorvTask> tasks_;
    QList<TaskCategory> categories_;
    Preferences settings_;
    Pomodoro pomodoro_;
    std::optional<AwayPrompt> away_;
    std::optional<QDateTime> celebrateAt_;
    std::function<void(const QString&)> onEvent_;
    std::function<void()> onNeedsAttention_;
    QList<QString> pendingEvents_;

    std::optional<QDateTime> lastSeen_;
    bool loaded_ = false;
    // The data file exists but could not be read or set aside: it is never
    // overwritten in this run.
    bool keepFileUntouched_ = false;
    SaveDebouncer saveTimer_{600, 2000};
    std::unique_ptr<datafile::Writer> writer_;
    // One per task: a new value whenever the task changes, so the writer
    // encodes only the tasks that changed since the last save.
    QList<quint64> stamps_;
    quint64 nextStamp_ = 0;
    FrameClock::Timer ticker_{tickMs, 200, [this] { tickerFired(); }};
    qint64 ticks_ = 0;
    void tickerFired();
    // The ticker's pace: every second while a timer runs, a phase is under
    // way or an absence is being watched; otherwise once a minute.
    void pace();
    QDateTime renderedDay_;

    std::optional<QDateTime> awayStart_;
    std::optional<QUuid> awayTaskID_;
    // The last reading of the idle time and when it was taken.
    double readIdle(const QDateTime& now);
    double idleRead_ = 0;
    std::optional<QDateTime> idleReadAt_;
    bool autoStopped_ = false;
    std::optional<QDateTime> sleepStart_;

    // Indexes into tasks_, kept current at every change so that lookups, the
    // ticker and the Today lists do not walk years of finished tasks.
    QHash<QUuid, qsizetype> positions_; // the first task with each id
    QList<qsizetype> running_;          // tasks whose last entry is open, stored order
    QList<qsizetype> open_;             // tasks not done, stored order
    QList<qsizetype> recentlyDone_;     // done at or after recentCutoff_, stored order
    QDateTime recentCutoff_;

    int operationDepth_ = 0;
    bool tasksTouched_ = false; // the list was assigned in this operation
    bool tasksReplaced_ = false;
    QList<std::pair<QUuid, Touch>> touched_; // in order of first touch
};

// The store's form of a parsed quick-entry line.
Store::NewTask newTaskFrom(const QuickDraft& draft);
