#include "StoreFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

// A child process (this test program, running only the disabled case below)
// saves a large document over and over on the store's writer thread; the
// parent kills it with SIGKILL,
// either at a random moment or right as a file in the data folder is being
// written, and checks that the data file always reads back whole.

namespace {

constexpr char loopVariable[] = "TALLYO_STORE_SAVE_LOOP";
constexpr int taskCount = 500;
// One long note makes every write take long enough to be caught midway.
constexpr int noteLength = 24 * 1024 * 1024;

} // namespace

// Runs only in the child: the parent sets the variable and asks for it by name.
TEST(StoreCrashTest, DISABLED_SaveLoop) {
    const QString path = qEnvironmentVariable(loopVariable);
    if (path.isEmpty())
        return;
    ManualClock clock;
    FakeIdleTime idle;
    FakeSleepWatcher sleep;
    FakeSounds sounds;
    FakeLoginItem login;
    ScriptedDialogs dialogs;
    Store store(Store::Services{.clock = clock,
                                .calendar = Calendar::current(),
                                .idleTime = idle,
                                .sleepWatcher = sleep,
                                .sounds = sounds,
                                .loginItem = login,
                                .dialogs = dialogs,
                                .dataFile = path});
    if (store.tasks().size() != taskCount) {
        QList<JorvTask> tasks;
        for (int i = 0; i < taskCount; ++i) {
            JorvTask t = JorvTask::make(QStringLiteral("Task %1").arg(i), clock.now(), clock.now());
            if (i == taskCount - 1)
                t.details = QString(noteLength, QLatin1Char('n'));
            for (int e = 0; e < 5; ++e)
                t.entries.append(
                    TimeEntry::make(clock.now().addSecs(e * 60), clock.now().addSecs(e * 60 + 30)));
            tasks.append(t);
        }
        store.setTasks(tasks);
        store.saveNow();
    }
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    const QUuid first = store.tasks().first().id;
    for (int round = 0;; ++round) {
        store.updateTask(first, [&](JorvTask& t) { t.details = QString(round % 500, QLatin1Char('x')); });
        // Mostly handed to the writer thread while it still writes, as the
        // debounced saves do; now and then waited for, as the quit does.
        if (round % 8 == 0)
            store.saveNow();
        else
            store.saveInBackground();
    }
}

TEST(StoreCrashTest, KillDuringSaveNeverTruncatesTheDataFile) {
    TempDir dir;
    const QString path = dir.file("jorv.json");
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    inotify_add_watch(watch, dir.path().toLocal8Bit().constData(), IN_MODIFY | IN_CREATE | IN_MOVED_TO);
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(loopVariable, path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=StoreCrashTest.DISABLED_SaveLoop", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        while (!output.contains("saving\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(30000);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("saving\n")) << output.toStdString();

        char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
        if (round % 2 == 0) {
            pollfd ready{watch, POLLIN, 0};
            poll(&ready, 1, 10000);
            QThread::usleep(random.bounded(0, 4000));
        } else {
            QThread::msleep(random.bounded(20, 600));
        }
        child.kill(); // SIGKILL: no chance to finish the write
        ASSERT_TRUE(child.waitForFinished(10000));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        AppData data;
        ASSERT_NO_THROW(data = fromJson<AppData>(json::decodeDocument(bytes))) << bytes.size() << " bytes";
        EXPECT_EQ(data.tasks.size(), taskCount);
    }
    close(watch);
}
