// One keystroke's work in the quick-capture bar: the three instant answers
// (calculator, units, time zones) and the task grammar, on the whole line.
// It must stay far below a frame (16 ms); the aim is well under a millisecond.

#include "platform/Calendar.h"
#include "model/Calculator.h"
#include "model/QuickDraft.h"
#include "model/TimeZones.h"
#include "model/UnitConverter.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <cstdio>

namespace {

const Calendar& calendar() {
    static const Calendar c(QTimeZone("Europe/London"), QLocale(QLocale::English, QLocale::UnitedKingdom));
    return c;
}

const QDateTime& now() {
    static const QDateTime t = calendar().moment(QDate(2026, 6, 10), QTime(14, 0));
    return t;
}

void keystroke(const QString& line) {
    benchmark::DoNotOptimize(Calculator::evaluate(line));
    benchmark::DoNotOptimize(UnitConverter::convert(line));
    benchmark::DoNotOptimize(TimeZones::answer(line, now(), calendar()));
    benchmark::DoNotOptimize(QuickDraft::parse(line, now(), calendar()));
}

const char* const kLines[] = {
    "gym sat 7am #health !high 45m",       // a typical task line
    "review PR fri ~1h30 !!! #work",       // every task tag at once
    "200+15%",                             // answered by the calculator
    "12 in in cm",                         // answered by the unit converter
    "3pm london to tokyo",                 // answered by the time zones
    "remind me tomorrow at 9 to call mum", // a reminder line
};

void BM_Keystroke(benchmark::State& state) {
    const QString line = QString::fromUtf8(kLines[state.range(0)]);
    state.SetLabel(kLines[state.range(0)]);
    for (auto _ : state)
        keystroke(line);
}
BENCHMARK(BM_Keystroke)->DenseRange(0, std::size(kLines) - 1)->Unit(benchmark::kMicrosecond);

// Typing the typical line one character at a time: the time per keystroke.
void BM_TypingTheTypicalLine(benchmark::State& state) {
    const QString line = QString::fromUtf8(kLines[0]);
    for (auto _ : state)
        for (qsizetype n = 1; n <= line.size(); ++n)
            keystroke(line.left(n));
    state.SetItemsProcessed(state.iterations() * line.size());
    state.SetLabel("items/s = keystrokes/s");
}
BENCHMARK(BM_TypingTheTypicalLine)->Unit(benchmark::kMicrosecond);

// A pasted line far longer than anyone types.
void BM_LongPastedLine(benchmark::State& state) {
    QString line;
    while (line.size() < 10'000)
        line += QString::fromUtf8(kLines[0]) + u' ';
    for (auto _ : state)
        keystroke(line);
}
BENCHMARK(BM_LongPastedLine)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The tables (units, places, the zone database's cities) are built on
    // first use; report that one-off cost separately from the steady state.
    QElapsedTimer first;
    first.start();
    keystroke(QStringLiteral("3pm tokyo to new york"));
    keystroke(QStringLiteral("5 km in mi"));
    std::fprintf(stderr, "first keystroke (tables built): %.3f ms\n", double(first.nsecsElapsed()) / 1e6);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
