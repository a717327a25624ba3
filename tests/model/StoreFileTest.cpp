/*
 * Checks what the store does with its data file: how it is read, set aside, repaired or left alone
 * at start-up, and when and with which bytes and mode it is written. Most tests put a document
 * into the temporary folder, open a store on it and compare the store, the messages in `events`
 * and the file. A change first becomes a pending save; a timer or saveInBackground hands it to a
 * writer thread, while saveNow and prepareForQuit have written it when they return. After a
 * background write a test must therefore call waitForSave before it reads the file.
 */
#include "LongHistory.h"
#include "StoreFixture.h"
#include "model/DataFile.h"
#include "support/FifoWriter.h"
#include "support/FileMode.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Counts the times a file in a folder is replaced or created, from the
// kernel's own notifications, so two writes in quick succession still count
// twice.
class WriteCounter {
public:
    // Watches the folder and not the file, because a save that renames a new file into place would
    // leave a watch on the old one behind. IN_MOVED_TO reports such a rename and IN_CREATE a file
    // made directly under the name. Only what happens after construction is counted.
    WriteCounter(const QString& folder, const QString& name) : name_(name.toStdString()) {
        fd_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~WriteCounter() { close(fd_); }

    // Drains the queued events and adds them to the total, so the result is the number of writes
    // since construction, not since the last call.
    int count() {
        // Aligned because the bytes are read in place as inotify_event. The size holds at least
        // one event with the longest file name; read would fail on a buffer too small for the next
        // event.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            // The descriptor does not block, so an empty queue gives -1 and ends the loop instead
            // of waiting for the next write.
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event about the folder itself has no name and a len of 0. Otherwise the name
                // ends in a null byte, so it can be compared as a C string.
                if (event->len > 0 && name_ == event->name)
                    ++count_;
                // Events vary in length: a fixed header, then len bytes that hold the name and its
                // padding. Stepping by the header alone would land inside the name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};

} // namespace

TEST_F(StoreTest, FirstRunStartsWithStarterCategoriesAndWritesTheFile) {
    ASSERT_FALSE(QFile::exists(dataPath()));
    open();

    QStringList names;
    for (const TaskCategory& c : store->categories())
        names << c.name;
    EXPECT_EQ(names, (QStringList{"Work", "Personal", "Meetings"}));
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_EQ(store->settings().idleMinutes, 5);
    EXPECT_FALSE(store->settings().onboarded);
    EXPECT_FALSE(store->runningTask());
    EXPECT_TRUE(events.isEmpty());

    // On disk at once, without waiting for a debounced save.
    const AppData onDisk = readDocument();
    EXPECT_EQ(onDisk.version, 1);
    EXPECT_TRUE(onDisk.tasks.isEmpty());
    EXPECT_EQ(onDisk.categories, store->categories());
    EXPECT_EQ(store->dataFolder(), dir.path());
}

TEST_F(StoreTest, ReadsTheDocumentBack) {
    AppData data;
    JorvTask t = makeTask("Write report");
    // A closed entry with a real length, so the repair at start-up has no reason to touch it and
    // the task lists compare equal.
    t.entries.append(TimeEntry::make(at(1, 9), at(1, 10)));
    data.tasks = {t};
    data.categories = {TaskCategory::make("Home", "#123456")};
    data.settings.focusMinutes = 50;
    data.lastSeen = at(1, 22);
    openWith(data);

    EXPECT_EQ(store->tasks(), data.tasks);
    EXPECT_EQ(store->categories(), data.categories);
    EXPECT_EQ(store->settings().focusMinutes, 50);
    EXPECT_EQ(store->lastSeen(), at(1, 22));
}

TEST_F(StoreTest, DamagedFileIsSetAsideAndReplaced) {
    const QByteArray damaged = "{ \"version\": 1, \"tasks\": [ broken";
    dir.write("jorv.json", damaged);
    open();

    // The name of the copy carries the clock's time in seconds. The manual clock stands still, so
    // the test can work out the same name.
    const QString aside = QStringLiteral("jorv-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch());
    EXPECT_EQ(dir.read(aside), damaged);
    EXPECT_EQ(readDocument().categories, TaskCategory::defaults());
    EXPECT_EQ(store->categories(), TaskCategory::defaults());
    EXPECT_EQ(events, QStringList{"Couldn't read your data — a copy was kept at " + dir.file(aside)})
        << "the user is told once where the copy is";
}

// A year of history is read in runs on several threads; the store holds it
// as one pass read it: every task in order, today's running again.
TEST_F(StoreTest, ALongHistoryIsReadWholeAndTodaysTaskResumes) {
    AppData data = longHistory(1, clock.now(), Calendar::current());
    JorvTask today = makeTask("Today's task", dayStart(2), at(2, 8));
    today.entries.append(TimeEntry::make(at(2, 8), at(2, 9)));
    data.tasks.append(today);
    data.settings.resumeLastTask = true;
    data.settings.lastTaskID = today.id;
    data.lastSeen = clock.now();
    const QByteArray bytes = datafile::encode(data);
    // Guards the test itself: a history of a mebibyte or less would say little about reading a
    // long one.
    ASSERT_GT(bytes.size(), 1 << 20);
    dir.write("jorv.json", bytes);
    open();

    EXPECT_EQ(store->tasks().size(), data.tasks.size());
    // The last task is left out because resuming it changed it: it now has its stored entry from 8
    // to 9 and a second one opened at start-up.
    EXPECT_TRUE(store->tasks().mid(0, data.tasks.size() - 1) == data.tasks.mid(0, data.tasks.size() - 1));
    ASSERT_TRUE(store->runningTask());
    EXPECT_EQ(store->runningTask()->id, today.id);
    EXPECT_EQ(store->runningTask()->entries.size(), 2);
    EXPECT_EQ(store->settings(), data.settings);
    EXPECT_TRUE(events.isEmpty());
    store.reset();
}

TEST_F(StoreTest, ALongHistoryDamagedInItsLastTaskIsSetAsideWhole) {
    AppData data = longHistory(1, clock.now(), Calendar::current());
    QByteArray bytes = datafile::encode(data);
    ASSERT_GT(bytes.size(), 1 << 20);
    // The last task's priority out of range: the whole document is refused.
    const qsizetype last = bytes.lastIndexOf("\"priority\": ");
    ASSERT_GT(last, 0);
    // The text searched for is 12 characters long, and the 13th is the digit after it. Exactly
    // that digit becomes 9, so the document stays valid JSON of the same length.
    bytes.replace(last, 13, "\"priority\": 9");
    // Shows that decoding refuses the document, so that the copy found below is known to come from
    // this damage.
    ASSERT_THROW(datafile::decode(bytes, clock.now()), DecodeError);
    dir.write("jorv.json", bytes);
    open();

    const QString aside = QStringLiteral("jorv-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch());
    EXPECT_TRUE(dir.read(aside) == bytes);
    // The tasks before the damaged one were readable, yet none is taken over: a document counts
    // whole or not at all.
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_EQ(events, QStringList{"Couldn't read your data — a copy was kept at " + dir.file(aside)});
}

TEST_F(StoreTest, DocumentMissingARequiredKeyCountsAsDamaged) {
    QJsonObject o = toJson(AppData{});
    // The result is still well-formed JSON, so it is turning it into AppData that fails, and this
    // must end the same way as text that cannot be parsed.
    o.remove("categories");
    dir.write("jorv.json", json::encodeDocument(o));
    open();
    EXPECT_EQ(dir.entries().size(), 2); // the data file and its copy
    EXPECT_EQ(store->categories(), TaskCategory::defaults());
}

TEST_F(StoreTest, DamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
    const QByteArray damaged = "years of history, slightly damaged";
    dir.write("jorv.json", damaged);
    // Something already sits under the copy's name, so the copy fails.
    const QString aside = QStringLiteral("jorv-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch());
    ASSERT_TRUE(QDir(dir.path()).mkdir(aside));

    open();
    EXPECT_EQ(store->categories(), TaskCategory::defaults());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first(),
              "Couldn't load your data — the file was left untouched and changes won't be saved");

    // Neither the start, nor later changes, nor the quit replace it.
    store->addQuickTask({.title = "New", .day = dayStart(2)}, true);
    clock.advance(60);
    store->prepareForQuit();
    // Longer than the 0.6 s wait of a debounced save, so a timer still set would fire here;
    // waitForSave then covers a write on the writer thread.
    processEventsFor(700);
    store->waitForSave();
    EXPECT_EQ(dir.read("jorv.json"), damaged);
    EXPECT_EQ(events.size(), 1) << "the user is told once";
}

TEST_F(StoreTest, FileThatCannotBeReadIsNeverOverwritten) {
    // A folder under the data file's name: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkpath("jorv.json/inside"));
    open();
    store->addQuickTask({.title = "New", .day = dayStart(2)}, false);
    store->saveNow();
    EXPECT_TRUE(QFileInfo(dataPath()).isDir());
    EXPECT_TRUE(QFileInfo::exists(dir.file("jorv.json/inside")));
    EXPECT_EQ(
        events,
        QStringList{"Couldn't load your data — the file was left untouched and changes won't be saved"});
    EXPECT_EQ(dir.entries(), QStringList{"jorv.json"}) << "nothing is set aside either";
}

// A FIFO (a sync tool or a restore may leave one) or a file past any
// history's size at the data file: never waited on nor read, but moved
// aside whole as a damaged file is kept, and a fresh file begun.
TEST_F(StoreTest, AFifoOrAHugeFileIsMovedAsideUnread) {
    // What a reader of the FIFO would get. The task and the onboarded flag differ from a fresh
    // start, so either would give away that it was read.
    AppData held;
    held.tasks = {makeTask("Read from the FIFO")};
    held.settings.onboarded = true;
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a sparse file past the bound");
        events.clear();
        // The old store goes first, so that it cannot write into the folder while it is being
        // emptied.
        store.reset();
        // QDir::System is needed as well: QDir lists a FIFO as a system file, and with Files alone
        // the one from the first round would stay.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(dir.file(name));
        std::optional<FifoWriter> writer;
        if (fifo) {
            writer.emplace(dataPath(), json::encodeDocument(toJson(held)));
            ASSERT_TRUE(writer->made());
        } else {
            QFile f(dataPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("{\"version\": 1");
            // Growing the file with resize gives it one byte more than the bound without writing
            // all that data.
            ASSERT_TRUE(f.resize(Store::maxDataFileBytes + 1));
        }
        const QString aside =
            dir.file(QStringLiteral("jorv-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch()));
        if (writer)
            writer->movedTo(aside);
        open();

        EXPECT_TRUE(store->tasks().isEmpty()) << "nothing of it was read";
        EXPECT_FALSE(store->settings().onboarded);
        EXPECT_EQ(events, QStringList{"Couldn't read your data — a copy was kept at " + aside})
            << "the user is told once where it is";
        // stat looks at the file without opening it. Opening a FIFO to read could wait for a
        // writer.
        struct stat kept {};
        ASSERT_EQ(::stat(QFile::encodeName(aside).constData(), &kept), 0) << "kept whole";
        if (fifo)
            EXPECT_TRUE(S_ISFIFO(kept.st_mode));
        else
            EXPECT_EQ(kept.st_size, Store::maxDataFileBytes + 1);
        store->addQuickTask({.title = "New", .day = dayStart(2)}, false);
        store->saveNow();
        EXPECT_EQ(readDocument().tasks.size(), 1) << "the new data file is a file of its own";
        EXPECT_EQ(events.size(), 1);
    }
}

TEST_F(StoreTest, MessageRaisedWhileLoadingWaitsForTheCallback) {
    dir.write("jorv.json", "damaged");
    QDir(dir.path()).mkdir(QStringLiteral("jorv-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch()));
    // The folder made above blocks the copy's name, so this constructor raises its message before
    // a callback can be set.
    Store s(services());
    QStringList seen;
    s.setOnEvent([&](const QString& text) { seen << text; });
    EXPECT_EQ(seen.size(), 1);
    // The waiting message went to the first callback; setting another must not deliver it again.
    s.setOnEvent([&](const QString& text) { seen << text; });
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(StoreTest, RepairClosesEntriesLeftOpen) {
    const QDateTime now = clock.now();
    struct Case {
        const char* name;
        std::optional<QDateTime> lastSeen;
        QDateTime start;
        std::optional<QDateTime> end;         // in the file
        std::optional<QDateTime> repairedEnd; // none: the entry is dropped
    };
    // An open entry ends at lastSeen, or now if that is missing or in the future, and stays only
    // if this end is later than its start. Seen last at -600 s and started at -300 s, it would end
    // before it began and is dropped. A closed entry needs only some length, so one second is
    // enough.
    const Case cases[] = {
        {"open, ends at lastSeen", now.addSecs(-600), now.addSecs(-3600), std::nullopt, now.addSecs(-600)},
        {"open, no lastSeen: ends now", std::nullopt, now.addSecs(-3600), std::nullopt, now},
        {"lastSeen in the future: ends now", now.addSecs(600), now.addSecs(-3600), std::nullopt, now},
        {"starts after lastSeen: dropped", now.addSecs(-600), now.addSecs(-300), std::nullopt, std::nullopt},
        {"closed, no length: dropped", std::nullopt, now.addSecs(-60), now.addSecs(-60), std::nullopt},
        {"closed, one second: kept", std::nullopt, now.addSecs(-60), now.addSecs(-59), now.addSecs(-59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppData data;
        JorvTask t = makeTask("Task");
        t.entries.append(TimeEntry{QUuid::createUuid(), c.start, c.end});
        data.tasks = {t};
        data.lastSeen = c.lastSeen;
        const QJsonObject o = toJson(data);
        dir.write("jorv.json", json::encodeDocument(o));
        open();
        store->waitForSave(); // the repair is written in the background
        const QList<TimeEntry> entries = store->tasks().first().entries;
        if (c.repairedEnd) {
            ASSERT_EQ(entries.size(), 1);
            EXPECT_EQ(entries.first().end, c.repairedEnd);
        } else {
            EXPECT_TRUE(entries.isEmpty());
        }
        EXPECT_EQ(readDocument().tasks.first().entries.size(), entries.size()) << "the repair is saved";
    }
}

TEST_F(StoreTest, BurstOfChangesGivesOneWrite) {
    open();
    WriteCounter writes(dir.path(), "jorv.json");
    // Ten changes 50 ms apart: each comes within the 0.6 s wait of the one before, so they fold
    // into one write. The last sets 30 + 9 = 39, the value expected on disk at the end.
    for (int i = 0; i < 10; ++i) {
        store->updateSettings([&](Preferences& s) { s.focusMinutes = 30 + i; });
        processEventsFor(50);
    }
    EXPECT_TRUE(store->isSavePending());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(readDocument().settings.focusMinutes, 25);

    processEventsFor(400); // 450 ms after the last change: still waiting
    EXPECT_EQ(writes.count(), 0);
    // Now 850 ms after the last change, so the wait has run out.
    processEventsFor(400);
    store->waitForSave(); // the timer handed the write to the writer thread
    EXPECT_EQ(writes.count(), 1);
    EXPECT_FALSE(store->isSavePending());
    EXPECT_EQ(readDocument().settings.focusMinutes, 39);
}

// Changes that come faster than the 0.6 s wait (a phone adding tasks, a timer
// ticking): the file must not wait for them to stop, or a kill loses them all.
TEST_F(StoreTest, AStreamOfChangesReachesTheFileWhileItLasts) {
    open();
    QList<QUuid> ids;
    QTimer stream;
    stream.setInterval(100);
    QObject::connect(&stream, &QTimer::timeout,
                     [&] { ids << add(makeTask(QStringLiteral("Task %1").arg(ids.size()))); });
    stream.start();
    QElapsedTimer waited;
    waited.start();
    // Fifty changes at 100 ms take about five seconds. The two-minute bound only keeps a stalled
    // machine from looping here for good.
    while (ids.size() < 50 && waited.elapsed() < 120000) // five seconds of changes
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    stream.stop();
    ASSERT_EQ(ids.size(), 50);
    store->waitForSave(); // a write handed to the writer thread; no new one is started

    const AppData onDisk = readDocument();
    // Later tasks may rightly be missing, as their save can still be pending when the stream
    // stops. Only the first ten are required, in the order they were added.
    ASSERT_GE(onDisk.tasks.size(), 10) << "the changes of the first second are on disk";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(onDisk.tasks.at(i).id, ids.at(i));
}

// The file holds the user's tasks, notes and who may drive the phone remote.
TEST_F(StoreTest, TheDataFileIsTheOwnersAlone) {
    const ScopedUmask umask;
    open(); // a first run writes the file at once
    EXPECT_EQ(fileMode(dataPath()), 0600);

    setFileMode(dataPath(), 0644); // as an earlier run left it
    open();
    add(makeTask("Task"));
    store->saveNow();
    // The file was 0644 before this save, so the mode must not be carried over from the file that
    // is replaced.
    EXPECT_EQ(fileMode(dataPath()), 0600);
    EXPECT_EQ(readDocument().tasks.size(), 1);

    // Closes the store before the damaged text is put in place, so that it cannot save over it.
    store.reset();
    dir.write("jorv.json", "{ not json");
    setFileMode(dataPath(), 0644);
    open();
    const QStringList aside = QDir(dir.path()).entryList({"jorv-unreadable-*.json"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileMode(dir.file(aside.first())), 0600) << "the copy of a damaged file too";
    EXPECT_EQ(fileMode(dataPath()), 0600);
}

TEST_F(StoreTest, RunStateAloneIsNotSaved) {
    open();
    store->setPomodoro(Pomodoro::rest(clock.now(), clock.now().addSecs(300)));
    store->setAway(AwayPrompt{QUuid::createUuid(), clock.now(), clock.now(), false});
    store->setCelebrateAt(clock.now());
    EXPECT_FALSE(store->isSavePending());
    // The list is equal to the one already held and still marks a save as pending: setting a
    // stored part counts as a change even if nothing differs.
    store->setCategories(store->categories());
    EXPECT_TRUE(store->isSavePending());
}

TEST_F(StoreTest, ResumesTheLastTaskOnlyWhenItIsOpen) {
    JorvTask open1 = makeTask("Open");
    JorvTask done = makeTask("Done");
    done.completedAt = at(1, 12);
    struct Case {
        const char* name;
        bool resume;
        std::optional<QUuid> last;
        bool runs;
    };
    // Resuming takes all of these at once: the setting on, a last task recorded, that id found in
    // the document, and the task not done.
    const Case cases[] = {
        {"open task", true, open1.id, true},         {"switched off", false, open1.id, false},
        {"done task", true, done.id, false},         {"unknown id", true, QUuid::createUuid(), false},
        {"no last task", true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppData data;
        data.tasks = {open1, done};
        data.settings.resumeLastTask = c.resume;
        data.settings.lastTaskID = c.last;
        openWith(data);
        EXPECT_EQ(store->runningTask().has_value(), c.runs);
        if (c.runs) {
            EXPECT_EQ(store->runningTask()->id, open1.id);
        }
    }
}

TEST_F(StoreTest, QuitClosesTheRunningEntryAndWrites) {
    open();
    const QUuid id = add(makeTask("Long"));
    const QUuid brief = add(makeTask("Brief"));
    store->start(id);
    clock.advance(90);
    // The file is read right after this without waitForSave, so the write has to be finished when
    // the call returns.
    store->prepareForQuit();
    EXPECT_FALSE(store->isSavePending());
    const AppData onDisk = readDocument();
    ASSERT_EQ(onDisk.tasks.first().entries.size(), 1);
    EXPECT_EQ(onDisk.tasks.first().entries.first().end, clock.now());

    // The store stays usable after prepareForQuit, so the same one serves for the second run.
    store->start(brief);
    clock.advance(1);
    store->prepareForQuit();
    EXPECT_TRUE(readDocument().tasks.at(1).entries.isEmpty()) << "a run under 2 s leaves no entry";
}

TEST_F(StoreTest, DefaultDataFileHonoursJorvData) {
    TempDir home;
    // qgetenv gives an empty array both for an unset variable and for an empty one, so whether it
    // was set is kept separately for restoring it.
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const bool hadJorv = qEnvironmentVariableIsSet("JORV_DATA");
    const QByteArray oldJorv = qgetenv("JORV_DATA");
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());

    qunsetenv("JORV_DATA");
    {
        const ScopedUmask umask;
        EXPECT_EQ(Store::defaultDataFile(), home.file("Jorv/jorv.json"));
        EXPECT_EQ(fileMode(home.file("Jorv")), 0700) << "made for the owner alone";
        setFileMode(home.file("Jorv"), 0755);
        // Called only for its effect on the folder's mode.
        Store::defaultDataFile();
        EXPECT_EQ(fileMode(home.file("Jorv")), 0700) << "and closed when an earlier run left it open";
    }
    // Removed so that the check below proves the folder is made again while JORV_DATA is set.
    QDir(home.file("Jorv")).removeRecursively();

    qputenv("JORV_DATA", dir.file("elsewhere/data.json").toLocal8Bit());
    EXPECT_EQ(Store::defaultDataFile(), dir.file("elsewhere/data.json"));
    EXPECT_TRUE(QFileInfo(home.file("Jorv")).isDir()) << "the data folder is made in either case";
    EXPECT_FALSE(QFileInfo::exists(dir.file("elsewhere"))) << "the folder of JORV_DATA is not";

    // The environment belongs to the whole process, so it is put back for the tests that follow.
    // The checks above are EXPECTs, which do not return early, so a failed one does not skip this.
    if (hadData)
        qputenv("XDG_DATA_HOME", oldData);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadJorv)
        qputenv("JORV_DATA", oldJorv);
    else
        qunsetenv("JORV_DATA");
}

TEST_F(StoreTest, StartUpWritesOnlyANewAReplacedOrARepairedFile) {
    open(); // first run: the file is written before the constructor returns
    ASSERT_TRUE(QFileInfo::exists(dataPath()));
    store->addQuickTask({.title = "Kept", .day = dayStart(2)}, false);
    store->saveNow();
    const QByteArray clean = dir.read("jorv.json");

    {
        WriteCounter writes(dir.path(), "jorv.json");
        open();
        // Gives a write started in the background time to land, so that a count of zero really
        // means none was made.
        store->waitForSave();
        EXPECT_EQ(writes.count(), 0) << "a file read cleanly is not rewritten";
        EXPECT_EQ(dir.read("jorv.json"), clean);
    }

    // An entry left open by a crash: the repair is written.
    store->start(store->tasks().first().id);
    clock.advance(120);
    store->saveNow();
    // Ends the store without prepareForQuit, so the file keeps the entry open as it was just
    // saved.
    store.reset();
    // Made after that save, so it counts only what the next start-up writes.
    WriteCounter writes(dir.path(), "jorv.json");
    open();
    store->waitForSave();
    EXPECT_EQ(writes.count(), 1);
    EXPECT_FALSE(readDocument().tasks.first().entries.last().isRunning());
}

TEST_F(StoreTest, BackgroundSavesEndWithTheNewestState) {
    open();
    const QUuid id = add(makeTask("Task"));
    WriteCounter writes(dir.path(), "jorv.json");
    for (int i = 1; i <= 40; ++i) {
        store->updateTask(id, [&](JorvTask& t) { t.details = QString::number(i); });
        store->saveInBackground();
    }
    // Pending means not yet handed to the writer thread. A write may still be running at this
    // point, which is why waitForSave follows.
    EXPECT_FALSE(store->isSavePending());
    store->waitForSave();
    EXPECT_EQ(readDocument().tasks.first().details, "40");
    // How many of the 40 states get written depends on how fast the thread is. Only the last one
    // is certain to reach the file.
    const int count = writes.count();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 40) << "a state superseded while a write ran is never written";
}

TEST_F(StoreTest, TheFileHoldsExactlyWhatTheSmallFilesWriterWouldWrite) {
    open();
    // The quotes and the accented letter show that both encoders escape text alike.
    const QUuid a = add(makeTask("A \"quoted\" é"));
    const QUuid b = add(makeTask("B"));
    store->start(a);
    clock.advance(90);
    store->saveNow(); // every task encoded afresh
    EXPECT_EQ(dir.read("jorv.json"), json::encodeDocument(toJson(store->snapshot())));
    // Before the next save one task is changed, one deleted and one added, and a setting is
    // edited. A piece of text kept from the first save that no longer fits would break the
    // comparison, and so would a fractional estimate printed differently.
    store->start(b);
    store->addComment("note", b);
    store->deleteTask(a);
    store->addQuickTask({.title = "C", .day = dayStart(3), .estimate = 1234.5}, false);
    store->updateSettings([](Preferences& s) { s.userName = "Ada"; });
    store->saveNow(); // the unchanged tasks from the cache
    EXPECT_EQ(dir.read("jorv.json"), json::encodeDocument(toJson(store->snapshot())));
}
