// The app-activity sample that runs once a minute for the whole run, over
// this machine's real /proc: the first sample (every process's executable
// read once) and the steady ones after it (only /stat of processes that
// belong to no application, /stat, /io and /statm of those that do).
// Goal: a steady sample well under 5 ms with a few hundred processes.

#include "apps/AppActivity.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Every program below /usr counts as an application: far more than a desktop has.
QString everyProgram(const QString& executable, const QString& flatpak) {
    if (!flatpak.isEmpty())
        return QStringLiteral("flatpak:") + flatpak;
    return executable.startsWith(QLatin1String("/usr/")) ? executable : QString();
}

void firstSample(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        AppActivity activity(dir.path(), Clock::system());
        activity.keyFor = &everyProgram;
        activity.sample();
    }
}
BENCHMARK(firstSample)->Unit(benchmark::kMillisecond);

void steadySample(benchmark::State& state) {
    QTemporaryDir dir;
    AppActivity activity(dir.path(), Clock::system());
    activity.keyFor = &everyProgram;
    activity.sample();
    for (auto _ : state)
        activity.sample();
}
BENCHMARK(steadySample)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
