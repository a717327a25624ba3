// The Stats page's figures over five years of history: what one redraw asks
// of the store for each range (total, late night, categories, top tasks, and
// the sessions or the day bars).

#include "model/Store.h"
#include "services/StatsRanges.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

// Times the store queries behind a statistics page against one generated history. Both benchmarks
// fetch the same store through fixture(), which builds it on the first call, before any timed loop
// starts, so that cost stays out of the results. BM_Figures times all the figures of a range
// together, and BM_Operation splits the work into single store calls. The timed loops only query
// the store, so the runs can share it in any order.
constexpr int years = 5;
constexpr int tasksPerDay = 6;
constexpr int entriesPerTask = 9;

const Calendar& london() {
    static const Calendar cal(QTimeZone("Europe/London"), QLocale(QLocale::English, QLocale::UnitedKingdom));
    return cal;
}

// About 11,000 tasks with 99,000 entries ending today, a few of them late at
// night, and one timer running now.
QList<JorvTask> history(const QList<TaskCategory>& categories, const QDateTime& now) {
    // The fixed seed repeats the same draws of categories and durations on each run, while the
    // dates still move with today.
    QRandomGenerator random(20261227);
    const QDate today = london().date(now);
    QList<JorvTask> tasks;
    // Both ends are included: five years are about 1,827 days, and six tasks a day give 10,962.
    for (QDate date = today.addYears(-years); date <= today; date = date.addDays(1)) {
        const QDateTime day = london().startOfDay(date);
        for (int i = 0; i < tasksPerDay; ++i) {
            JorvTask t =
                JorvTask::make(QStringLiteral("Task %1 of %2").arg(i).arg(date.toString(Qt::ISODate)), day,
                               day.addSecs(7 * 3600));
            t.categoryID = categories.at(int(random.bounded(categories.size()))).id;
            // Every tenth task starts after midnight, the others in the working day.
            QDateTime at =
                london().moment(date, i == 0 && date.day() % 10 == 0 ? QTime(0, 30) : QTime(8 + i, 0));
            for (int e = 0; e < entriesPerTask; ++e) {
                // Gives 5 to 44 minutes. Even nine of the longest, with gaps, take a 13:00 task
                // only to 20:00, so no entry crosses midnight.
                const int minutes = 5 + int(random.bounded(40));
                const QDateTime end = at.addSecs(minutes * 60);
                // Only today's tasks can get here; those that have not begun yet stay without
                // entries.
                if (end > now)
                    break;
                t.entries.append(TimeEntry::make(at, end));
                at = end.addSecs(3 * 60);
            }
            if (date < today)
                t.completedAt = at;
            tasks.append(t);
        }
    }
    // The loop includes today, so last() is today's task 5, which has no completedAt. Its entry
    // gets a start ten minutes ago and no end.
    tasks.last().entries.append(TimeEntry::make(now.addSecs(-600)));
    return tasks;
}

struct Fixture {
    // Declared before the store so that it is destroyed after it: the folder outlasts its user.
    QTemporaryDir dir;
    std::unique_ptr<Store> store;

    Fixture() {
        // Nothing of the user's own data folder is touched.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        Store::Services services = Store::Services::system();
        services.calendar = london();
        services.dataFile = dir.filePath("jorv.json");
        store = std::make_unique<Store>(services);
        QList<TaskCategory> categories;
        for (int c = 0; c < 6; ++c)
            categories.append(
                TaskCategory::make(QStringLiteral("Category %1").arg(c), TaskCategory::palette().at(c)));
        // Set before the tasks, whose categoryID values refer to these ids.
        store->setCategories(categories);
        store->setTasks(history(categories, QDateTime::currentDateTimeUtc()));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Figures(benchmark::State& state) {
    const auto range = stats::allRanges.at(size_t(state.range(0)));
    Store& store = *fixture().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::figures(store, range, QDateTime::currentDateTimeUtc(), london()));
    // Computed once more outside the timed loop, just for the counters; total is in seconds.
    const auto f = stats::figures(store, range, QDateTime::currentDateTimeUtc(), london());
    state.SetLabel(stats::rawValue(range).toStdString());
    state.counters["tasks"] = double(store.tasks().size());
    state.counters["hours"] = f.total / 3600;
}
BENCHMARK(BM_Figures)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Where one redraw's time goes: each store operation alone, over 30 days.
void BM_Operation(benchmark::State& state) {
    Store& store = *fixture().store;
    const DateInterval month = stats::interval(stats::Range::month, store, london());
    // Read once, so the running entry has the same length in every iteration.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    switch (state.range(0)) {
    case 0:
        state.SetLabel("trackedSeconds");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.trackedSeconds(month, now));
        break;
    case 1:
        state.SetLabel("lateNightSeconds");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.lateNightSeconds(month, now));
        break;
    case 2:
        state.SetLabel("slices");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.slices(month));
        break;
    case 3:
        state.SetLabel("topTasks");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.topTasks(month, stats::topTaskLimit));
        break;
    case 4:
        state.SetLabel("sessions");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.sessions(month, now));
        break;
    default:
        state.SetLabel("dayBars");
        for (auto _ : state)
            benchmark::DoNotOptimize(store.dayBars(month));
        break;
    }
}
// Both bounds are included, and 5 falls to default. A new case needs a higher bound here to be
// run.
BENCHMARK(BM_Operation)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, because the first of them creates the store.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
