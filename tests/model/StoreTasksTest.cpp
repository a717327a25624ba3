/*
 * Drives a Store through its task, category, comment, hot key and tool list calls and reads the
 * result back through its getters. The fixture supplies the store and a clock that moves only when
 * a test moves it, so times can be compared exactly. Where a test must show that a call changed
 * nothing, it first calls saveNow to clear the pending save, then checks isSavePending or counts
 * tasksChanged signals. Lookups by id return something optional, so a missing task or category is
 * a normal result here.
 */
#include "StoreFixture.h"
#include "support/ToolTables.h"

namespace {

QStringList namesOf(const QList<TaskCategory>& categories) {
    QStringList names;
    for (const TaskCategory& c : categories)
        names << c.name;
    return names;
}

} // namespace

TEST_F(StoreTest, CategoryByNameFindsAPrefixOrMakesOne) {
    open();
    const QUuid work = store->categories().first().id;
    // The typed text has to be a prefix of the category's name, ignoring case: "WO" fits "Work".
    // An empty text is a prefix of every name, so the first category wins.
    EXPECT_EQ(store->categoryNamed("WO"), work);
    EXPECT_EQ(store->categoryNamed(""), work) << "an empty text matches the first category";
    EXPECT_EQ(store->categories().size(), 3);

    // The match does not run the other way: "workshop" starts with "Work" but is longer than it,
    // so a fourth category is appended.
    const QUuid workshop = store->categoryNamed("workshop");
    ASSERT_EQ(store->categories().size(), 4);
    EXPECT_EQ(store->categories().last().id, workshop);
    EXPECT_EQ(store->categories().last().name, "Workshop");
    EXPECT_EQ(store->categories().last().colorHex, "#F783AC");

    // Only the first letter is raised, accented letters included. The rest stays as typed, so
    // "design team" does not become "Design Team" and "QA" keeps both capitals.
    EXPECT_EQ(store->category(store->categoryNamed("émile"))->name, "Émile");
    EXPECT_EQ(store->category(store->categoryNamed("design team"))->name, "Design team");
    EXPECT_EQ(store->category(store->categoryNamed("QA"))->name, "QA");
    EXPECT_TRUE(store->isSavePending());
}

TEST_F(StoreTest, NewCategoryColourFollowsTheCountBeforeIt) {
    open();
    struct Case {
        int existing;
        const char* colour;
    };
    // The colour depends on how many categories exist before the new one. Counts 3 and 11 give the
    // same colour, as a cycle of eight does: 11 - 8 = 3.
    for (const Case c : {Case{0, "#4DABF7"}, Case{3, "#F783AC"}, Case{7, "#FF6B6B"}, Case{11, "#F783AC"},
                         Case{12, "#9775FA"}}) {
        SCOPED_TRACE(c.existing);
        QList<TaskCategory> list;
        // None of the names C0, C1 and so on starts with "new", so the lookup below has to create
        // a category in each round.
        for (int i = 0; i < c.existing; ++i)
            list << TaskCategory::make(QStringLiteral("C%1").arg(i), "#000000");
        store->setCategories(list);
        EXPECT_EQ(store->category(store->categoryNamed("new"))->colorHex, c.colour);
    }
}

TEST_F(StoreTest, QuickAddBuildsTheTask) {
    open();
    const QDateTime due = at(4, 15);
    // "release" matches no category, so the quick add creates one and links the task to it. The
    // last argument decides whether the timer starts; here it must not.
    const auto added = store->addQuickTask({.title = "Ship it",
                                            .category = QString("release"),
                                            .priority = Priority::high,
                                            .day = dayStart(3),
                                            .due = due,
                                            .estimate = 5400.0},
                                           false);
    ASSERT_TRUE(added);
    // The returned value equals the stored task, so a caller can use it without a second lookup.
    EXPECT_EQ(store->tasks(), QList<JorvTask>{*added});
    EXPECT_EQ(namesOf(store->categories()), (QStringList{"Work", "Personal", "Meetings", "Release"}));
    EXPECT_EQ(added->categoryID, store->categories().last().id);
    EXPECT_EQ(added->priority, Priority::high);
    EXPECT_EQ(added->day, dayStart(3));
    EXPECT_EQ(added->dueDate, due);
    EXPECT_EQ(added->dueHasTime, true);
    EXPECT_EQ(added->estimate, 5400.0);
    EXPECT_EQ(added->createdAt, clock.now());
    EXPECT_TRUE(added->details.isEmpty());
    EXPECT_FALSE(added->completedAt);
    EXPECT_FALSE(store->runningTask());

    // With no due date dueHasTime stays false, and with no category text the task gets no
    // category. A missing text differs from an empty one, which would match the first category.
    const auto plain = store->addQuickTask({.title = "Plain", .day = dayStart(2)}, true);
    EXPECT_FALSE(plain->dueDate);
    EXPECT_FALSE(plain->dueHasTime);
    EXPECT_FALSE(plain->categoryID);
    EXPECT_EQ(store->runningTask()->id, plain->id) << "the flag starts its timer";
}

TEST_F(StoreTest, QuickAddWithoutTitleAddsNothing) {
    open();
    // Clears any save still pending from opening, so the last check speaks for the refused add
    // alone.
    store->saveNow();
    // The title is tested before the category is looked up. In the other order "brand new" would
    // be left behind as a fourth category.
    EXPECT_FALSE(
        store->addQuickTask({.title = "", .category = QString("brand new"), .day = dayStart(2)}, true));
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_EQ(store->categories().size(), 3);
    EXPECT_FALSE(store->isSavePending());
}

TEST_F(StoreTest, CompletingARunningTaskAndReopeningIt) {
    open();
    const QUuid id = add(makeTask("Report", dayStart(5), at(1, 8)));
    store->start(id);
    // Two minutes is well above the two seconds below which a run leaves no entry, so there is an
    // entry whose end can be checked.
    clock.advance(120);
    store->toggleDone(id);

    const JorvTask done = *store->task(id);
    EXPECT_FALSE(done.isRunning());
    EXPECT_EQ(done.entries.last().end, clock.now());
    EXPECT_EQ(done.completedAt, clock.now());
    EXPECT_EQ(store->celebrateAt(), clock.now());
    EXPECT_EQ(sounds.played, QStringList{"Pop"});

    // On day 3 "tomorrow" is day 4. Setting the day leaves the task done, so the second toggle
    // reopens it and pulls it back to day 3. Only completing plays a sound, hence the count stays
    // at one.
    clock.set(at(3, 9));
    store->setDay(id, Store::Day::tomorrow);
    store->toggleDone(id);
    EXPECT_FALSE(store->task(id)->completedAt);
    EXPECT_EQ(store->task(id)->day, dayStart(3)) << "a reopened task comes back to today";
    EXPECT_EQ(sounds.played.size(), 1);
}

TEST_F(StoreTest, DeletingTheRunningTaskStopsItFirst) {
    open();
    const QUuid keep = add(makeTask("Keep"));
    const QUuid gone = add(makeTask("Gone"));
    // startFocus starts both the task's timer and a focus phase, and deleting the task has to end
    // both.
    store->startFocus(gone);
    clock.advance(60);
    int published = 0;
    QObject::connect(store.get(), &Store::tasksChanged, [&] { ++published; });
    store->deleteTask(gone);
    EXPECT_EQ(store->tasks().size(), 1);
    EXPECT_EQ(store->tasks().first().id, keep);
    EXPECT_FALSE(store->runningTask());
    EXPECT_TRUE(store->pomodoro().isIdle());
    EXPECT_EQ(store->settings().lastTaskID, gone) << "the last task is not touched";

    published = 0;
    // An unknown id still emits tasksChanged once, so listeners must not take the signal as proof
    // that the list differs.
    store->deleteTask(QUuid::createUuid());
    EXPECT_EQ(published, 1) << "the list is assigned even when nothing was removed";
}

TEST_F(StoreTest, MovingBetweenDays) {
    open();
    // The task is planned for day 1 and the fixture's clock stands on day 2, so moving it to today
    // is a real change of day.
    const QUuid id = add(makeTask("Task", dayStart(1), at(1, 8)));
    store->start(id);
    clock.advance(30);
    store->moveToToday(id);
    EXPECT_EQ(store->task(id)->day, dayStart(2));
    EXPECT_TRUE(store->runningTask()) << "moving to today leaves it running";

    store->moveToTomorrow(id);
    EXPECT_EQ(store->task(id)->day, dayStart(3));
    EXPECT_FALSE(store->runningTask()) << "moving to tomorrow stops it";
}

TEST_F(StoreTest, CommentsAreTrimmedAndEmptyOnesIgnored) {
    open();
    const QUuid id = add(makeTask("Task"));
    store->addComment(" \n  ", id);
    EXPECT_TRUE(store->task(id)->comments.isEmpty());
    store->addComment("  ok  ", id);
    // appendComment stores the text untouched, while addComment trims it first and drops what is
    // then empty.
    store->appendComment("  as typed ", id);
    const QList<TaskComment> comments = store->task(id)->comments;
    ASSERT_EQ(comments.size(), 2);
    EXPECT_EQ(comments[0].text, "ok");
    EXPECT_EQ(comments[0].date, clock.now());
    EXPECT_EQ(comments[1].text, "  as typed ");
}

TEST_F(StoreTest, EditsByIdChangeOnlyThatTask) {
    open();
    JorvTask a = makeTask("A");
    a.categoryID = store->categories().first().id;
    const QUuid idA = add(a);
    const QUuid idB = add(makeTask("B"));
    store->clearCategory(idA);
    store->setPriority(Priority::medium, idA);
    store->updateTask(idA, [](JorvTask& t) { t.details = "notes"; });
    const JorvTask changed = *store->task(idA);
    EXPECT_FALSE(changed.categoryID);
    EXPECT_EQ(changed.priority, Priority::medium);
    EXPECT_EQ(changed.details, "notes");
    EXPECT_EQ(store->task(idB)->priority, Priority::none);

    // With the earlier edits saved, a pending save after the calls below could only come from
    // them. An unknown id must neither emit tasksChanged nor ask for a save, unlike deleteTask,
    // which assigns the list regardless.
    store->saveNow();
    int published = 0;
    QObject::connect(store.get(), &Store::tasksChanged, [&] { ++published; });
    const QUuid unknown = QUuid::createUuid();
    store->markDone(unknown);
    store->reopen(unknown);
    store->setPriority(Priority::high, unknown);
    store->moveToTomorrow(unknown);
    store->toggleDone(unknown);
    store->addComment("hi", unknown);
    EXPECT_EQ(published, 0);
    EXPECT_FALSE(store->isSavePending());
}

TEST_F(StoreTest, BindingReadsAfreshAndWritesBack) {
    open();
    EXPECT_FALSE(store->binding(QUuid::createUuid()));
    const QUuid id = add(makeTask("Draft"));
    const auto binding = store->binding(id);
    ASSERT_TRUE(binding);

    // This change comes after the binding was made. The binding sees it because get looks the task
    // up by id on each call.
    store->setPriority(Priority::low, id);
    EXPECT_EQ(binding->get().priority, Priority::low);
    JorvTask edited = binding->get();
    edited.title = "Final";
    binding->set(edited);
    EXPECT_EQ(store->task(id)->title, "Final");

    // Once the task is gone, get falls back to the copy from when the binding was made, so the
    // title is "Draft" and not "Final". set is dropped, or it would bring a deleted task back.
    store->deleteTask(id);
    EXPECT_EQ(binding->get().title, "Draft") << "the copy taken when the binding was made";
    binding->set(edited);
    EXPECT_TRUE(store->tasks().isEmpty());

    // The binding may outlive the store, so it has to notice that the store is gone before reading
    // or writing through it.
    store.reset();
    EXPECT_EQ(binding->get().title, "Draft");
    binding->set(edited);
}

TEST_F(StoreTest, HotKeyToggle) {
    open();
    EXPECT_EQ(store->hotKeyToggle(), "Nothing to track — Shift+Super+Space adds a task");

    store->updateSettings([](Preferences& s) {
        s.shortcuts.insert("quickTask", HotKeyCombo{40, HotKeyCombo::control + HotKeyCombo::option});
    });
    // The message follows the configured shortcut. Key code 40 is shown by its number, and control
    // plus option read as Ctrl+Alt.
    EXPECT_EQ(store->hotKeyToggle(), "Nothing to track — Ctrl+Alt+#40 adds a task");

    JorvTask done = makeTask("Done before");
    done.completedAt = at(2, 8);
    const QUuid doneID = add(done);
    const QUuid openID = add(makeTask("Open one"));
    // The last task is done and so cannot be resumed; the toggle goes on to the open task instead.
    store->updateSettings([&](Preferences& s) { s.lastTaskID = doneID; });
    EXPECT_EQ(store->hotKeyToggle(), "Tracking · Open one");
    EXPECT_EQ(store->runningTask()->id, openID);

    clock.advance(10);
    EXPECT_EQ(store->hotKeyToggle(), "Stopped · Open one");
    EXPECT_FALSE(store->runningTask());
    EXPECT_EQ(store->hotKeyToggle(), "Tracking · Open one") << "the last task now";
}

TEST_F(StoreTest, HotKeyLabelComesFromTheHotKeyService) {
    Store::Services s = services();
    // The label made by this function goes into the message unchanged. The default shortcut has
    // modifiers 768 and key code 49, which gives "<768/49>".
    s.shortcutLabel = [](const HotKeyCombo& c) {
        return QStringLiteral("<%1/%2>").arg(c.modifiers).arg(c.keyCode);
    };
    Store custom(s);
    EXPECT_EQ(custom.hotKeyToggle(), "Nothing to track — <768/49> adds a task");
}

TEST_F(StoreTest, PinningAndHidingTools) {
    open();
    // Reads both lists together, so each check also covers the list that the call was not meant to
    // change.
    const auto lists = [&] {
        return std::pair{store->settings().pinnedTools, store->settings().hiddenTools};
    };
    using Lists = std::pair<QStringList, QStringList>;

    store->togglePin("media");
    store->togglePin("ai");
    EXPECT_EQ(lists(), (Lists{{"media", "ai"}, {}}));

    store->setHidden("notes", true);
    store->togglePin("notes");
    EXPECT_EQ(lists(), (Lists{{"media", "ai", "notes"}, {}})) << "pinning a hidden tool shows it";

    store->togglePin("ai");
    EXPECT_EQ(lists(), (Lists{{"media", "notes"}, {}}));

    store->setHidden("media", true);
    EXPECT_EQ(lists(), (Lists{{"notes"}, {"media"}})) << "hiding unpins";

    store->setHidden("notes", false);
    EXPECT_EQ(lists(), (Lists{{"notes"}, {"media"}})) << "showing leaves the pin";

    // Hiding removes an existing entry and then appends: media, then media and disk, then disk and
    // media.
    store->setHidden("disk", true);
    store->setHidden("media", true);
    EXPECT_EQ(lists(), (Lists{{"notes"}, {"disk", "media"}})) << "hiding again moves it to the end";
}

TEST_F(StoreTest, DuplicatedToolEntries) {
    open();
    // Written directly into the settings, because togglePin and setHidden would not produce
    // duplicates.
    store->updateSettings([](Preferences& s) {
        s.pinnedTools = {"media", "ai", "media"};
        s.hiddenTools = {"disk", "unknown-tab", "disk"};
    });
    // Only the first copy is removed, so "media" is still pinned after one toggle.
    store->togglePin("media");
    EXPECT_EQ(store->settings().pinnedTools, (QStringList{"ai", "media"})) << "one copy per unpin";
    // Unlike unpinning, showing a tool removes each copy. The id "unknown-tab" is left in place.
    store->setHidden("disk", false);
    EXPECT_EQ(store->settings().hiddenTools, QStringList{"unknown-tab"}) << "both copies go";
}

TEST_F(StoreTest, ToolChangesInQuickSuccessionGiveOneWrite) {
    open();
    const QByteArray before = dir.read("jorv.json");
    store->togglePin("media");
    store->setHidden("ai", true);
    store->setHidden("ai", false);
    EXPECT_TRUE(store->isSavePending());
    EXPECT_EQ(dir.read("jorv.json"), before);
    // Changes only mark a save as pending; the file stays as it was until a short delay has
    // passed, and 700 ms is long enough for that.
    processEventsFor(700);
    EXPECT_FALSE(store->isSavePending());
    store->waitForSave(); // the timer handed the write to the writer thread
    EXPECT_EQ(readDocument().settings.pinnedTools, QStringList{"media"});
}
