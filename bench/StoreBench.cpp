// The store over a long history: 1, 5 and 20 years of 2,000 tasks a year with
// ten time entries each (five years: 10,000 tasks, 100,000 entries, 24 MB).
// Start-up, a save (its main-thread share and its whole CPU cost), the
// once-a-minute lastSeen save, one ticker step, the Today lists and the
// statistics of a week and a year. `--memory` prints the resident size of a
// process that loads each history and saves once.

#include "../tests/model/LongHistory.h"
#include "StoreMachine.h"

#include "model/Store.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

using Machine = StoreMachine;

Machine& machine() {
    static Machine m;
    return m;
}

// A data file of that many years (none: no file, a first run), written once.
struct History {
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;

    explicit History(int years) {
        path = dir.filePath("jorv.json");
        if (years == 0)
            return;
        const QByteArray text =
            datafile::encode(longHistory(years, machine().clock.now(), machine().calendar));
        bytes = text.size();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            std::abort();
    }
};

History& history(int years) {
    static std::map<int, std::unique_ptr<History>> made;
    auto& h = made[years];
    if (!h)
        h = std::make_unique<History>(years);
    return *h;
}

// One store per history shared by the benchmarks that change little, with
// a task running as it would while the user works.
Store& loadedStore(int years) {
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& s = stores[years];
    if (!s) {
        s = std::make_unique<Store>(machine().services(history(years).path));
        s->start(s->todayTasks().first().id);
        s->saveNow();
    }
    return *s;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_StartUp(benchmark::State& state) {
    // Reading, decoding and repairing the file (0 years: no file at all).
    const int years = int(state.range(0));
    History& h = history(years);
    for (auto _ : state) {
        if (years == 0)
            QFile::remove(h.path);
        Store store(machine().services(h.path));
        benchmark::DoNotOptimize(store.tasks().size());
    }
    state.counters["MB"] = double(h.bytes) / 1e6;
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// A change to one task, then a save: what the main thread spends (the
// change and handing the snapshot to the writer), and, in the second, the
// CPU time of the whole save on every thread, writing included.
void saveAfterOneChange(benchmark::State& state, bool wholeCpu, bool change) {
    const int years = int(state.range(0));
    Store& store = loadedStore(years);
    const QUuid id = store.todayTasks().last().id;
    int round = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        const double cpu = cpuSeconds();
        wall.start();
        if (change)
            store.updateTask(id, [&](JorvTask& t) { t.details = QString::number(++round); });
        store.saveInBackground();
        const qint64 mainThread = wall.nsecsElapsed();
        store.waitForSave();
        state.SetIterationTime(wholeCpu ? cpuSeconds() - cpu : double(mainThread) / 1e9);
    }
}

// Each iteration waits for its save, so the counts are fixed.
template <int iterations> void savesOf(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(5)->Arg(20)->Iterations(iterations)->UseManualTime();
}

void BM_SaveMainThread(benchmark::State& state) {
    saveAfterOneChange(state, false, true);
}
BENCHMARK(BM_SaveMainThread)->Apply(savesOf<200>)->Unit(benchmark::kMicrosecond);

void BM_SaveCpu(benchmark::State& state) {
    saveAfterOneChange(state, true, true);
}
BENCHMARK(BM_SaveCpu)->Apply(savesOf<20>)->Unit(benchmark::kMillisecond);

// The once-a-minute save while a timer runs: only lastSeen is new.
void BM_LastSeenSaveCpu(benchmark::State& state) {
    saveAfterOneChange(state, true, false);
}
BENCHMARK(BM_LastSeenSaveCpu)->Apply(savesOf<20>)->Unit(benchmark::kMillisecond);

// The first save after start-up, or after an import: every task encoded.
void BM_FirstSaveCpu(benchmark::State& state) {
    const int years = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<Store>(machine().services(history(years).path));
        state.ResumeTiming();
        const double cpu = cpuSeconds();
        store->saveNow();
        state.SetIterationTime(cpuSeconds() - cpu);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSaveCpu)->Apply(savesOf<3>)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
    Store& store = loadedStore(5);
    for (auto _ : state)
        store.tick();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_TodayTasks(benchmark::State& state) {
    Store& store = loadedStore(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.todayTasks());
    state.counters["listed"] = double(store.todayTasks().size());
}
BENCHMARK(BM_TodayTasks)->Unit(benchmark::kMicrosecond);

void BM_UpcomingTasks(benchmark::State& state) {
    Store& store = loadedStore(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.upcomingTasks());
    state.counters["listed"] = double(store.upcomingTasks().size());
}
BENCHMARK(BM_UpcomingTasks)->Unit(benchmark::kMicrosecond);

void BM_RunningTask(benchmark::State& state) {
    Store& store = loadedStore(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.runningTask());
}
BENCHMARK(BM_RunningTask)->Unit(benchmark::kMicrosecond);

DateInterval lastDays(int days) {
    const QDateTime end = loadedStore(5).tomorrow();
    return DateInterval{machine().calendar.addDays(end, -days), end};
}

template <class F> void statistic(benchmark::State& state, F&& f) {
    Store& store = loadedStore(5);
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f(store, interval));
}

void BM_TrackedSeconds(benchmark::State& state) {
    statistic(state,
              [](Store& s, const DateInterval& i) { return s.trackedSeconds(i, machine().clock.now()); });
}
BENCHMARK(BM_TrackedSeconds)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_Slices(benchmark::State& state) {
    statistic(state, [](Store& s, const DateInterval& i) { return s.slices(i); });
}
BENCHMARK(BM_Slices)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_TopTasks(benchmark::State& state) {
    statistic(state, [](Store& s, const DateInterval& i) { return s.topTasks(i, 4); });
}
BENCHMARK(BM_TopTasks)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_Sessions(benchmark::State& state) {
    statistic(state, [](Store& s, const DateInterval& i) { return s.sessions(i, machine().clock.now()); });
}
BENCHMARK(BM_Sessions)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_LateNightSeconds(benchmark::State& state) {
    statistic(state,
              [](Store& s, const DateInterval& i) { return s.lateNightSeconds(i, machine().clock.now()); });
}
BENCHMARK(BM_LateNightSeconds)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_DayBars(benchmark::State& state) {
    statistic(state, [](Store& s, const DateInterval& i) { return s.dayBars(i); });
}
BENCHMARK(BM_DayBars)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

// MARK: resident memory

qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// In a process of its own: load the file, change a task, save, report.
int measureOne(const QString& path) {
    {
        Store store(machine().services(path));
        const qint64 loaded = statusKb("VmRSS:");
        if (!store.tasks().isEmpty())
            store.updateTask(store.tasks().first().id, [](JorvTask& t) { t.details = QStringLiteral("x"); });
        store.saveNow();
        std::printf("%lld %lld %lld\n", static_cast<long long>(loaded),
                    static_cast<long long>(statusKb("VmRSS:")), static_cast<long long>(statusKb("VmHWM:")));
    }
    return 0;
}

int measureMemory(const QString& self) {
    std::printf("%-8s %12s %14s %10s\n", "history", "after load", "after a save", "peak");
    for (const int years : {0, 1, 5, 20}) {
        QProcess child;
        child.start(self, {QStringLiteral("--memory-of"), history(years).path});
        child.waitForFinished(-1);
        const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
        if (kb.size() != 3)
            return 1;
        std::printf("%-8s %9.1f MB %11.1f MB %7.1f MB\n",
                    years == 0 ? "none" : qPrintable(QString("%1 y").arg(years)), kb[0].toDouble() / 1024,
                    kb[1].toDouble() / 1024, kb[2].toDouble() / 1024);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the store's timers need an event loop's thread
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--memory-of"))
        return measureOne(args[2]);
    if (args.contains(QStringLiteral("--memory")))
        return measureMemory(app.applicationFilePath());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
