// The store over five years of history: about 10,000 tasks with 100,000
// time entries. Loading, saving, one ticker step, the Today lists and the
// statistics of a week and a year.

#include "model/Store.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/IdleTime.h"
#include "platform/LoginItem.h"
#include "platform/SleepWatcher.h"
#include "platform/Sounds.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

class BenchClock final : public Clock {
public:
    QDateTime now() const override { return now_; }
    QDateTime now_ = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
};

class NoIdle final : public IdleTime {
public:
    double idleSeconds() const override { return 0.0; }
};

class NoSounds final : public Sounds {
public:
    void play(const QString&) override {}
};

class NoLoginItem final : public LoginItem {
public:
    bool registerItem() override { return true; }
    bool unregisterItem() override { return true; }
    Status status() const override { return Status::notRegistered; }
};

class NoDialogs final : public Dialogs {
public:
    std::optional<QString> saveFile(const QString&, const FileType&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileType&) override { return std::nullopt; }
    bool confirm(const Confirmation&) override { return false; }
};

constexpr int years = 5;
constexpr int taskCount = 10000;
constexpr int entriesPerTask = 10;

struct History {
    QTemporaryDir dir;
    QString path;
    BenchClock clock;
    NoIdle idle;
    SleepWatcher sleep;
    NoSounds sounds;
    NoLoginItem login;
    NoDialogs dialogs;
    Calendar calendar{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom)};

    History() {
        path = dir.filePath("jorv.json");
        QRandomGenerator random(20260302);
        AppData data;
        for (int c = 0; c < 6; ++c)
            data.categories.append(
                TaskCategory::make(QStringLiteral("Category %1").arg(c), TaskCategory::palette().at(c)));
        const QDate first = calendar.date(clock.now()).addYears(-years);
        const int days = int(first.daysTo(calendar.date(clock.now())));
        for (int i = 0; i < taskCount; ++i) {
            const QDate date = first.addDays(qint64(i) * days / taskCount);
            const QDateTime day = calendar.startOfDay(date);
            JorvTask t = JorvTask::make(QStringLiteral("Task number %1 of the long history").arg(i), day,
                                        day.addSecs(8 * 3600));
            t.categoryID = data.categories.at(int(random.bounded(6))).id;
            t.priority = Priority(random.bounded(4));
            QDateTime at = day.addSecs(9 * 3600);
            for (int e = 0; e < entriesPerTask; ++e) {
                const int minutes = 5 + int(random.bounded(40));
                t.entries.append(TimeEntry::make(at, at.addSecs(minutes * 60)));
                at = at.addSecs((minutes + 3) * 60);
            }
            // The last weeks hold the open work; everything older is done.
            if (date.daysTo(calendar.date(clock.now())) > 14 || i % 3 != 0)
                t.completedAt = at;
            data.tasks.append(t);
        }
        // A few open tasks planned for the coming days.
        for (int i = 0; i < 20; ++i)
            data.tasks.append(JorvTask::make(
                QStringLiteral("Upcoming %1").arg(i),
                calendar.startOfDay(calendar.date(clock.now()).addDays(1 + i % 7)), clock.now()));
        data.lastSeen = clock.now();
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(json::encodeDocument(toJson(data)));
    }

    Store::Services services() {
        return Store::Services{
            .clock = clock,
            .calendar = calendar,
            .idleTime = idle,
            .sleepWatcher = sleep,
            .sounds = sounds,
            .loginItem = login,
            .dialogs = dialogs,
            .dataFile = path,
        };
    }
};

History& history() {
    static History h;
    return h;
}

// One store shared by the benchmarks that do not change it.
Store& loadedStore() {
    static std::unique_ptr<Store> store = [] {
        auto s = std::make_unique<Store>(history().services());
        s->start(s->todayTasks().first().id);
        return s;
    }();
    return *store;
}

DateInterval lastDays(int days) {
    const QDateTime end = loadedStore().tomorrow();
    return DateInterval{history().calendar.addDays(end, -days), end};
}

void BM_StartUp(benchmark::State& state) {
    // Reading, decoding and repairing the file, then the first write.
    for (auto _ : state) {
        Store store(history().services());
        benchmark::DoNotOptimize(store.tasks().size());
    }
    state.counters["tasks"] = double(loadedStore().tasks().size());
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

void BM_SaveNow(benchmark::State& state) {
    Store& store = loadedStore();
    for (auto _ : state)
        store.saveNow();
    state.counters["bytes"] = double(QFile(history().path).size());
}
BENCHMARK(BM_SaveNow)->Unit(benchmark::kMillisecond);

// Where a save's time goes: building the JSON tree, then turning it into text.
void BM_SaveBuildTree(benchmark::State& state) {
    Store& store = loadedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(toJson(store.snapshot()));
}
BENCHMARK(BM_SaveBuildTree)->Unit(benchmark::kMillisecond);

void BM_SaveEncodeText(benchmark::State& state) {
    const QJsonObject tree = toJson(loadedStore().snapshot());
    for (auto _ : state)
        benchmark::DoNotOptimize(json::encodeDocument(tree));
}
BENCHMARK(BM_SaveEncodeText)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
    Store& store = loadedStore();
    for (auto _ : state)
        store.tick();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_TodayTasks(benchmark::State& state) {
    Store& store = loadedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.todayTasks());
    state.counters["listed"] = double(store.todayTasks().size());
}
BENCHMARK(BM_TodayTasks)->Unit(benchmark::kMicrosecond);

void BM_UpcomingTasks(benchmark::State& state) {
    Store& store = loadedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.upcomingTasks());
    state.counters["listed"] = double(store.upcomingTasks().size());
}
BENCHMARK(BM_UpcomingTasks)->Unit(benchmark::kMicrosecond);

void BM_RunningTask(benchmark::State& state) {
    Store& store = loadedStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.runningTask());
}
BENCHMARK(BM_RunningTask)->Unit(benchmark::kMicrosecond);

void BM_TrackedSeconds(benchmark::State& state) {
    Store& store = loadedStore();
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.trackedSeconds(interval, history().clock.now()));
}
BENCHMARK(BM_TrackedSeconds)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_Slices(benchmark::State& state) {
    Store& store = loadedStore();
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.slices(interval));
}
BENCHMARK(BM_Slices)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_TopTasks(benchmark::State& state) {
    Store& store = loadedStore();
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.topTasks(interval, 4));
}
BENCHMARK(BM_TopTasks)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_Sessions(benchmark::State& state) {
    Store& store = loadedStore();
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.sessions(interval, history().clock.now()));
}
BENCHMARK(BM_Sessions)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_LateNightSeconds(benchmark::State& state) {
    Store& store = loadedStore();
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.lateNightSeconds(interval, history().clock.now()));
}
BENCHMARK(BM_LateNightSeconds)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

void BM_DayBars(benchmark::State& state) {
    Store& store = loadedStore();
    const DateInterval interval = lastDays(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.dayBars(interval));
}
BENCHMARK(BM_DayBars)->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the store's timers need an event loop's thread
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
