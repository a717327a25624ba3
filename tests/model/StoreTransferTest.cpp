/*
 * Covers what moves data into or out of the store, or wipes it: CSV and JSON export, import, clear
 * all, and the login item switch. The transfers and clear all ask through a dialog first; a test
 * queues the answer, makes the call, then checks files, store state and the messages collected in
 * events. Cancelling is silent, while a failure gives one message and leaves the data alone. The
 * last test separates question from answer, to show that the work waits and that a destroyed store
 * is not called back.
 */
#include "StoreFixture.h"
#include "support/FifoWriter.h"

#include <QDir>

TEST_F(StoreTest, ExportsTimeAsCSV) {
    open();
    const TaskCategory work = store->categories().first();
    // Quotes and a comma in the title make the export double each quote and wrap the field, so the
    // comma does not split the row.
    JorvTask quoted = makeTask(R"(Call "Ada", then write)");
    quoted.categoryID = work.id;
    // The second entry is still open. It is exported as ending now: from 9:15 to 10:00:30 is 45.5
    // minutes.
    quoted.entries = {TimeEntry::make(at(2, 8), at(2, 8, 30)), TimeEntry::make(at(2, 9, 15), std::nullopt)};
    JorvTask orphan = makeTask("No category");
    orphan.categoryID = QUuid::createUuid(); // names a deleted category
    orphan.entries = {TimeEntry::make(at(1, 10), at(1, 10, 0, 20))};
    // A row stands for an entry and not for a task, so the task without entries does not appear in
    // the file.
    store->setTasks({quoted, orphan, makeTask("Never tracked")});
    clock.set(at(2, 10, 0, 30));

    dialogs.answerSave(dir.file("time.csv"));
    store->exportCSV();

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].suggestedName, "jorv-time-2026-03-02.csv");
    EXPECT_EQ(dialogs.saveRequests[0].type.extension, "csv");
    // Times are written in UTC, an hour behind the local times used above, so 8:00 becomes 07:00Z.
    // A category id that matches nothing gives an empty name, and 20 s round to 0.3 minutes. No
    // line break follows the last row.
    EXPECT_EQ(QString::fromUtf8(dir.read("time.csv")),
              "task,category,start,end,minutes\n"
              R"("Call ""Ada"", then write","Work",2026-03-02T07:00:00Z,2026-03-02T07:30:00Z,30.0)"
              "\n"
              R"("Call ""Ada"", then write","Work",2026-03-02T08:15:00Z,2026-03-02T09:00:30Z,45.5)"
              "\n"
              R"("No category","",2026-03-01T09:00:00Z,2026-03-01T09:00:20Z,0.3)");
    EXPECT_EQ(events, QStringList{"Exported CSV"});
}

TEST_F(StoreTest, CSVOfNoTasksIsTheHeaderAlone) {
    open();
    dialogs.answerSave(dir.file("time.csv"));
    store->exportCSV();
    EXPECT_EQ(dir.read("time.csv"), "task,category,start,end,minutes");
}

TEST_F(StoreTest, ExportsTheWholeDocument) {
    open();
    const QUuid id = add(makeTask("Task"));
    store->start(id);
    dialogs.answerSave(dir.file("out/export.json"));
    // The folder has to exist before the export, which does not create it.
    QDir(dir.path()).mkdir("out");
    store->exportJSON();

    EXPECT_EQ(dialogs.saveRequests[0].suggestedName, "jorv-2026-03-02.json");
    // The export has the same encoding as the data file, so either can be read back by an import.
    EXPECT_EQ(dir.read("out/export.json"), json::encodeDocument(toJson(store->snapshot())));
    EXPECT_EQ(dir.read("out/export.json"), dir.read("jorv.json"))
        << "the data file is brought up to date first";
    EXPECT_EQ(events, QStringList{"Exported"});
}

TEST_F(StoreTest, ExportReportsAFailedWrite) {
    open();
    // The folder is missing, so both writes fail. Each export has its own message.
    const QString nowhere = dir.file("missing-folder/export");
    dialogs.answerSave(nowhere + ".json");
    store->exportJSON();
    dialogs.answerSave(nowhere + ".csv");
    store->exportCSV();
    EXPECT_EQ(events, (QStringList{"Couldn't export", "Couldn't export CSV"}));

    dialogs.answerSave(std::nullopt);
    store->exportJSON();
    dialogs.answerSave(std::nullopt);
    store->exportCSV();
    EXPECT_EQ(events.size(), 2) << "cancelling says nothing";
}

TEST_F(StoreTest, ImportReplacesTheDataAndClosesOpenEntriesAtItsOwnLastSeen) {
    open();
    add(makeTask("Current"));
    // Starts a focus phase that the import has to end, since the task it belongs to is replaced.
    store->startFocus();

    AppData incoming;
    JorvTask a = makeTask("Imported A");
    // Left open at 9:00 on day 1 in a file last seen at 11:00, so the import must close it as two
    // hours. Closing it at the present time would add the hours since then.
    a.entries = {TimeEntry::make(at(1, 9), std::nullopt)};
    incoming.tasks = {a, makeTask("Imported B")};
    incoming.categories = {TaskCategory::make("Garden", "#00FF00")};
    incoming.settings.focusMinutes = 45;
    incoming.settings.onboarded = false;
    incoming.lastSeen = at(1, 11);
    writeDocument(dir.file("backup.json"), incoming);

    dialogs.answerOpen(dir.file("backup.json"));
    store->importJSON();

    EXPECT_EQ(events, QStringList{"Imported 2 tasks"});
    ASSERT_EQ(store->tasks().size(), 2);
    EXPECT_EQ(store->tasks().first().title, "Imported A");
    EXPECT_EQ(store->tasks().first().entries.first().end, at(1, 11))
        << "the imported file was last alive then, not during this run";
    EXPECT_FALSE(store->runningTask());
    EXPECT_EQ(store->categories(), incoming.categories);
    EXPECT_TRUE(store->settings().onboarded);
    // The onboarded flag is forced on, as someone importing is already past that step. The other
    // settings come over as they are in the file.
    Preferences expected = incoming.settings;
    expected.onboarded = true;
    EXPECT_EQ(store->settings(), expected);
    EXPECT_TRUE(store->pomodoro().isIdle());
    EXPECT_TRUE(store->isSavePending());
}

TEST_F(StoreTest, ImportOfABadFileChangesNothing) {
    open();
    add(makeTask("Keep me"));
    // Valid JSON, but without one of the top-level keys. It has to be refused like a file that
    // does not parse, and not filled in with default settings.
    QJsonObject missingKey = toJson(AppData{});
    missingKey.remove("settings");
    dir.write("broken.json", "{ not json");
    dir.write("missing.json", json::encodeDocument(missingKey));

    for (const char* name : {"broken.json", "missing.json", "absent.json"}) {
        SCOPED_TRACE(name);
        events.clear();
        // Copies are taken before each import, so that a partly applied file would show up as a
        // difference.
        const QList<JorvTask> tasks = store->tasks();
        const QList<TaskCategory> categories = store->categories();
        const Preferences settings = store->settings();
        dialogs.answerOpen(dir.file(QString::fromUtf8(name)));
        store->importJSON();
        EXPECT_EQ(events, QStringList{"Couldn't read that file"});
        EXPECT_EQ(store->tasks(), tasks);
        EXPECT_EQ(store->categories(), categories);
        EXPECT_EQ(store->settings(), settings);
    }
    // A FIFO holding a good export is refused without waiting on it.
    {
        events.clear();
        // The content is a valid document, so the refusal can only come from the kind of file.
        // Opening a FIFO for reading can block until the other end is opened, which would freeze
        // the import.
        FifoWriter fifo(dir.file("pipe.json"), json::encodeDocument(toJson(AppData{})));
        ASSERT_TRUE(fifo.made());
        const QList<JorvTask> tasks = store->tasks();
        dialogs.answerOpen(dir.file("pipe.json"));
        store->importJSON();
        EXPECT_EQ(events, QStringList{"Couldn't read that file"});
        EXPECT_EQ(store->tasks(), tasks);
    }
    events.clear();
    // Closing the dialog without choosing a file is no error and gives no message.
    dialogs.answerOpen(std::nullopt);
    store->importJSON();
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(StoreTest, ClearAllAfterConfirmation) {
    open();
    add(makeTask("Task"));
    store->setCategories({TaskCategory::make("Mine", "#111111")});
    store->updateSettings([](Preferences& s) { s.focusMinutes = 40; });

    // Answering no must leave the tasks in place and give no message.
    dialogs.answerConfirm(false);
    store->clearAll();
    EXPECT_EQ(store->tasks().size(), 1);
    EXPECT_TRUE(events.isEmpty());

    ASSERT_EQ(dialogs.confirmations.size(), 1u);
    // A reference into the list of recorded questions. The second clearAll below adds to that
    // list, so all reads of it come before.
    const Dialogs::Confirmation& q = dialogs.confirmations[0];
    EXPECT_EQ(q.title, "Clear all tallyo data?");
    EXPECT_EQ(q.text, "Every task and tracked minute will be deleted. Export first if you want a copy.");
    EXPECT_EQ(q.confirmButton, "Clear Everything");
    EXPECT_EQ(q.cancelButton, "Cancel");
    EXPECT_TRUE(q.critical);

    store->startFocus();
    dialogs.answerConfirm(true);
    store->clearAll();
    EXPECT_TRUE(store->tasks().isEmpty());
    // Categories go back to the default set instead of being emptied, while settings such as the
    // focus length survive.
    EXPECT_EQ(store->categories(), TaskCategory::defaults());
    EXPECT_EQ(store->settings().focusMinutes, 40);
    EXPECT_TRUE(store->pomodoro().isIdle());
    EXPECT_EQ(events, QStringList{"All clear"});
}

TEST_F(StoreTest, LoginItemSwitchShowsTheRealState) {
    struct Case {
        const char* name;
        FakeLoginItem::Behaviour behaviour;
        bool on;
        bool expected;
        bool complains;
    };
    // The setting follows what the system reports and not what was asked for. Waiting for approval
    // leaves the switch off without a complaint; only a refusal gives a message.
    const Case cases[] = {
        {"accepted", FakeLoginItem::Behaviour::accept, true, true, false},
        {"waits for approval", FakeLoginItem::Behaviour::requireApproval, true, false, false},
        {"refused", FakeLoginItem::Behaviour::refuse, true, false, true},
        {"switched off", FakeLoginItem::Behaviour::accept, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        events.clear();
        loginItem.behaviour = c.behaviour;
        loginItem.current = LoginItem::Status::notRegistered;
        // Starts from the opposite of the expected value, so the check passes only if the call
        // really writes the setting.
        store->updateSettings([&](Preferences& s) { s.launchAtLogin = !c.expected; });
        store->setLaunchAtLogin(c.on);
        EXPECT_EQ(store->settings().launchAtLogin, c.expected);
        EXPECT_EQ(events, c.complains ? QStringList{"Couldn't update login item"} : QStringList{});
    }
}

TEST_F(StoreTest, CSVMinutesRoundAsPrintfDoes) {
    open();
    JorvTask t = makeTask("Short runs");
    // In minutes these are 0.25, 0.75, 1.25, 0.15 and 0.05. The first three are exact in binary
    // and go to the even digit: 0.2, 0.8, 1.2. As doubles 0.15 lies just below the tie and 0.05
    // just above it, so both give 0.1.
    for (const int seconds : {15, 45, 75, 9, 3})
        t.entries.append(TimeEntry::make(at(2, 8), at(2, 8).addSecs(seconds)));
    store->setTasks({t});
    dialogs.answerSave(dir.file("time.csv"));
    store->exportCSV();
    QStringList minutes;
    // Skips the header, then takes the text after the last comma, which is the minutes column.
    for (const QString& line : QString::fromUtf8(dir.read("time.csv")).split('\n').mid(1))
        minutes << line.section(',', -1);
    EXPECT_EQ(minutes, QStringList({"0.2", "0.8", "1.2", "0.1", "0.1"}));
}

// Each question's work waits for the answer, and a store gone by then (the
// program quitting under an open dialog) is never called back.
TEST_F(StoreTest, TransfersGoOnOnlyOnceAnsweredAndNeverForAStoreGoneMeanwhile) {
    AppData incoming;
    incoming.tasks = {makeTask("Imported")};
    writeDocument(dir.file("backup.json"), incoming);

    struct Case {
        const char* name;
        std::function<void(Store&)> ask;
        std::function<void()> answer;
        // What the answered question leaves behind (the store kept alive).
        std::function<bool()> done;
    };
    const QString json = dir.file("later.json");
    const QString csv = dir.file("later.csv");
    // An export is done when its file exists, and an import or clear when its message is the only
    // one. That is why files are removed and events cleared before each round.
    const std::vector<Case> cases{
        {"export JSON", &Store::exportJSON, [&] { dialogs.answerSave(json); },
         [&] { return QFile::exists(json); }},
        {"export CSV", &Store::exportCSV, [&] { dialogs.answerSave(csv); },
         [&] { return QFile::exists(csv); }},
        {"import", &Store::importJSON, [&] { dialogs.answerOpen(dir.file("backup.json")); },
         [&] { return events == QStringList{"Imported 1 tasks"}; }},
        {"clear", &Store::clearAll, [&] { dialogs.answerConfirm(true); },
         [&] { return events == QStringList{"All clear"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(json);
        QFile::remove(csv);
        open();
        add(makeTask("Task"));
        events.clear();
        // From here an answer is kept back until answerHeld, so the state between question and
        // answer can be checked.
        dialogs.holdAnswers = true;
        c.ask(*store);
        c.answer();
        EXPECT_FALSE(c.done()) << "went on before the answer";
        EXPECT_EQ(dialogs.heldCount(), 1u);
        dialogs.answerHeld();
        EXPECT_TRUE(c.done());

        QFile::remove(json);
        QFile::remove(csv);
        open();
        events.clear();
        c.ask(*store);
        c.answer();
        // The store goes away with its question still open. Delivering the answer then has to do
        // nothing, so the callback must check that the store is alive before using it.
        store.reset();
        dialogs.answerHeld();
        EXPECT_FALSE(c.done());
        EXPECT_TRUE(events.isEmpty());
        dialogs.holdAnswers = false;

        // Gone while the question is up, answered at once after.
        open();
        events.clear();
        // Destroys the store from inside its own call, while the question is showing. After
        // asking, that method must not touch its members again.
        dialogs.whileAsking = [this] { store.reset(); };
        // Answers are no longer held, so this one has to be queued before the question is asked.
        c.answer();
        c.ask(*store);
        // Cleared so that the next case's questions do not destroy the store as well.
        dialogs.whileAsking = nullptr;
        EXPECT_FALSE(c.done());
        EXPECT_TRUE(events.isEmpty());
    }
}
