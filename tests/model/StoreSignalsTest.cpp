/*
 * Records the signals a store sends during one operation and compares them, in order, with the
 * expected log; the later tests check that lists, lookups and the running task stay right after
 * tasks change in place. In the table test every case gets a new store holding A and B, is
 * prepared, and only then gets a recorder, so signals from the preparation stay out of the log. An
 * empty expected log means the operation must stay silent.
 */
#include "StoreFixture.h"

#include <functional>

// What each operation tells its observers: one signal per task it touched, by
// the task's title here, then one tasksChanged ("list").

namespace {

// Turns the signals of one store into lines of text, in the order they arrive. It is bound to the
// store it was built with, and since open() replaces the store, each case makes its own recorder.
class Recorder {
public:
    explicit Recorder(Store& store) : store_(store) {
        QObject::connect(&store, &Store::taskAdded, [this](const QUuid& id) { log << "added " + name(id); });
        QObject::connect(&store, &Store::taskChanged,
                         [this](const QUuid& id) { log << "changed " + name(id); });
        QObject::connect(&store, &Store::taskRemoved,
                         [this](const QUuid& id) { log << "removed " + name(id); });
        QObject::connect(&store, &Store::tasksReset, [this] { log << "reset"; });
        QObject::connect(&store, &Store::tasksChanged, [this] { log << "list"; });
    }

    QStringList log;
    // Filled in by the test after construction. It is looked up before the store, so a removed
    // task can be named without depending on whether the store still holds it.
    QHash<QUuid, QString> names;

private:
    QString name(const QUuid& id) const {
        if (names.contains(id))
            return names.value(id);
        // Reached for tasks the test could not name beforehand, such as the quick-added "New". The
        // expected "added New" therefore also requires that the task is already in the store when
        // taskAdded is sent.
        const auto t = store_.task(id);
        return t ? t->title : QStringLiteral("?");
    }

    Store& store_;
};

} // namespace

TEST_F(StoreTest, EachOperationTellsWhichTasksItTouched) {
    struct Case {
        const char* name;
        std::function<void(const QUuid& a, const QUuid& b)> prepare;
        std::function<void(const QUuid& a, const QUuid& b)> operation;
        QStringList expected;
    };
    const auto none = [](const QUuid&, const QUuid&) {};
    // Leaves A running for 60 seconds on the manual clock before the operation under test.
    const auto startA = [this](const QUuid& a, const QUuid&) {
        store->start(a);
        clock.advance(60);
    };
    const QUuid unknown = QUuid::createUuid();
    // Some neighbouring cases differ on purpose. Starting an unknown task still stops A, so A is
    // reported; deleting an unknown task sends only the list signal, and editing one sends
    // nothing. Starting B while A runs reports the stopped task before the started one. Replacing
    // or clearing the whole list sends one reset in place of a signal per task.
    const Case cases[] = {
        {"start B while A runs",
         startA,
         [this](auto&, auto& b) { store->start(b); },
         {"changed A", "changed B", "list"}},
        {"start with nothing running",
         none,
         [this](auto&, auto& b) { store->start(b); },
         {"changed B", "list"}},
        {"start an unknown task while A runs",
         startA,
         [&](auto&, auto&) { store->start(unknown); },
         {"changed A", "list"}},
        {"toggle the running task",
         startA,
         [this](auto& a, auto&) { store->toggleTimer(a); },
         {"changed A", "list"}},
        {"stop with nothing running", none, [this](auto&, auto&) { store->stop(clock.now()); }, {}},
        {"quick add started at once while A runs",
         startA,
         [this](auto&, auto&) { store->addQuickTask({.title = "New", .day = dayStart(2)}, true); },
         {"added New", "changed A", "list"}},
        {"quick add without a title", none, [this](auto&, auto&) { store->addQuickTask({}, true); }, {}},
        {"complete the running task",
         startA,
         [this](auto& a, auto&) { store->toggleDone(a); },
         {"changed A", "list"}},
        {"delete the running task",
         startA,
         [this](auto& a, auto&) { store->deleteTask(a); },
         {"removed A", "list"}},
        {"delete an unknown task", none, [&](auto&, auto&) { store->deleteTask(unknown); }, {"list"}},
        {"edit an unknown task",
         none,
         [&](auto&, auto&) { store->setPriority(Priority::high, unknown); },
         {}},
        {"move the running task to tomorrow",
         startA,
         [this](auto& a, auto&) { store->moveToTomorrow(a); },
         {"changed A", "list"}},
        {"comment", none, [this](auto&, auto& b) { store->addComment("note", b); }, {"changed B", "list"}},
        {"write through a binding",
         none,
         [this](auto& a, auto&) {
             const auto binding = store->binding(a);
             // This is a copy; the store takes over the edit only when set() hands it back, which
             // gives one change signal.
             JorvTask edited = binding->get();
             edited.details = "notes";
             binding->set(edited);
         },
         {"changed A", "list"}},
        {"focus picks and starts the first open task",
         none,
         [this](auto&, auto&) { store->startFocus(); },
         {"changed A", "list"}},
        {"focus on the running task", startA, [this](auto& a, auto&) { store->startFocus(a); }, {}},
        {"focus ends on a tick",
         [this](auto& a, auto&) {
             store->startFocus(a);
             // 25 minutes, 1500 s, is enough for the focus to have run out; the tick in the
             // operation then has to end it and report A.
             clock.advance(25 * 60);
         },
         [this](auto&, auto&) { store->tick(); },
         {"changed A", "list"}},
        {"hot key stops the running task",
         startA,
         [this](auto&, auto&) { store->hotKeyToggle(); },
         {"changed A", "list"}},
        {"quit while A runs",
         startA,
         [this](auto&, auto&) { store->prepareForQuit(); },
         {"changed A", "list"}},
        {"assign the whole list",
         none,
         [this](auto&, auto&) { store->setTasks({makeTask("Other")}); },
         {"reset", "list"}},
        {"clear everything",
         startA,
         [this](auto&, auto&) {
             // The answer has to be in place before clearAll() asks for confirmation.
             dialogs.answerConfirm(true);
             store->clearAll();
         },
         {"reset", "list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        JorvTask a = makeTask("A");
        JorvTask b = makeTask("B", dayStart(2), at(2, 9));
        store->setTasks({a, b});
        c.prepare(a.id, b.id);
        // Created after prepare, so the start of A in startA is not logged.
        Recorder recorder(*store);
        recorder.names = {{a.id, "A"}, {b.id, "B"}};
        c.operation(a.id, b.id);
        EXPECT_EQ(recorder.log, c.expected);
    }
}

TEST_F(StoreTest, ListsAndRunningTaskFollowInPlaceChanges) {
    open();
    JorvTask a = makeTask("A");
    JorvTask b = makeTask("B", dayStart(2), at(2, 9));
    JorvTask later = makeTask("Later", dayStart(5), at(2, 9));
    store->setTasks({a, b, later});
    store->start(b.id);
    ASSERT_EQ(store->runningTask()->id, b.id);
    // Starting A takes over from B, so the deletion of A further down leaves nothing running.
    store->start(a.id);
    EXPECT_EQ(store->runningTask()->id, a.id);
    store->markDone(b.id);
    store->deleteTask(a.id);
    EXPECT_FALSE(store->runningTask());
    const QList<JorvTask> today = store->todayTasks();
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today.first().id, b.id) << "done today";
    EXPECT_EQ(store->upcomingTasks().first().id, later.id);
    store->start(later.id);
    EXPECT_EQ(store->runningTask()->id, later.id);
    EXPECT_TRUE(store->upcomingTasks().isEmpty()) << "a started task moves to today";
    // The started task is open and so comes ahead of B, which is done.
    EXPECT_EQ(store->todayTasks().first().id, later.id);
}

TEST_F(StoreTest, CalendarIsTheOneTheStoreWasMadeWith) {
    open();
    // The user's zone changes after start-up; the store keeps Berlin.
    ScopedCalendar tokyo("Asia/Tokyo", QStringLiteral("ja_JP"));
    EXPECT_TRUE(store->isLateNight(at(2, 2)));
    EXPECT_FALSE(store->isLateNight(at(2, 20))) << "20:00 in Berlin is 04:00 in Tokyo";
    clock.set(at(2, 23));
    // 23:00 in Berlin is already 07:00 on 3 March in Tokyo, so the wrong zone would give the next
    // date.
    EXPECT_EQ(store->fileDate(), "2026-03-02");
}

TEST_F(StoreTest, TaskToTrackPrefersTheRunningThenTheLastThenTodaysFirst) {
    open();
    EXPECT_FALSE(store->taskToTrack());
    JorvTask a = makeTask("A");
    JorvTask b = makeTask("B", dayStart(2), at(2, 9));
    store->setTasks({a, b});
    EXPECT_EQ(store->taskToTrack()->id, a.id) << "the first open task of today";
    store->start(b.id);
    EXPECT_EQ(store->taskToTrack()->id, b.id) << "the running task";
    store->stop(clock.now());
    // Nothing runs now, so the last tracked task wins over A, which is first in today's list.
    EXPECT_EQ(store->taskToTrack()->id, b.id) << "the last task";
    store->markDone(b.id);
    EXPECT_EQ(store->taskToTrack()->id, a.id) << "the last task is done";
}

TEST_F(StoreTest, LookupsFindTheFirstTaskWithAnIdAfterEveryKindOfChange) {
    open();
    const JorvTask a = makeTask("A");
    JorvTask twin = a;
    twin.title = "Twin";
    const JorvTask b = makeTask("B");
    // Two tasks share an id on purpose. Lookups must return the first, while the twin still takes
    // up a position, which puts B at index 2.
    store->setTasks({a, twin, b});
    EXPECT_EQ(store->task(a.id)->title, "A");
    EXPECT_EQ(store->index(b.id), 2);

    // Written back under another id through the binding.
    const auto binding = store->binding(b.id);
    JorvTask renamed = binding->get();
    // Changing the id through the binding must make the old id unknown and the new one findable,
    // so a lookup by id may not rely on earlier positions alone.
    renamed.id = QUuid::createUuid();
    binding->set(renamed);
    EXPECT_FALSE(store->task(b.id));
    EXPECT_EQ(store->task(renamed.id)->title, "B");

    const auto added = store->addQuickTask({.title = "C", .day = dayStart(2)}, false);
    EXPECT_EQ(store->index(added->id), 3);
    store->deleteTask(a.id); // both tasks with that id go
    EXPECT_FALSE(store->task(a.id));
    // With both twins gone, the remaining tasks move up by two: from 2 to 0 and from 3 to 1.
    EXPECT_EQ(store->index(renamed.id), 0);
    EXPECT_EQ(store->index(added->id), 1);
}
