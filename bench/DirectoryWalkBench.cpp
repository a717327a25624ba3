// The file search's walk of a folder the index does not answer for, over a
// tree of 100,000 files (100 folders of 10 folders of 100 files; one name in
// a thousand holds "report"). Goal: the first 50 hits within the walk's
// budget of 1.5 s, and the whole tree seen within it too.

#include "capture_bar/DirectoryWalk.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString& tree() {
    static QTemporaryDir dir(QDir::tempPath() + "/tallyo-walk-bench.XXXXXX");
    static const bool made = [] {
        int n = 0;
        for (int a = 0; a < 100; ++a) {
            for (int b = 0; b < 10; ++b) {
                const QString folder = QString("%1/d%2/e%3").arg(dir.path()).arg(a).arg(b);
                QDir().mkpath(folder);
                for (int c = 0; c < 100; ++c, ++n) {
                    const QString name =
                        n % 1000 == 500 ? QString("report-%1.pdf").arg(n) : QString("file-%1.txt").arg(n);
                    QFile file(folder + "/" + name);
                    if (!file.open(QIODevice::WriteOnly))
                        return false;
                }
            }
        }
        return true;
    }();
    static const QString path = dir.path();
    if (!made)
        std::fprintf(stderr, "could not build the tree in %s\n", qPrintable(path));
    return path;
}

FileQuery words(QStringList w) {
    FileQuery q;
    q.words = std::move(w);
    return q;
}

void run(benchmark::State& state, const FileQuery& query, int hits) {
    const QString& root = tree();
    DirectoryWalk::Budget budget;
    budget.hits = hits;
    budget.time = std::chrono::hours(1); // measure the whole work, not the cut-off
    std::atomic_bool cancelled = false;
    qsizetype found = 0;
    for (auto _ : state) {
        const auto result = DirectoryWalk::walk(root, query, cancelled, budget);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["hits"] = double(found);
}

// 50 of the 100 matching names: half the tree.
void BM_First50Reports(benchmark::State& state) {
    run(state, words({"report"}), 50);
}
// Nothing matches: every entry is looked at.
void BM_WholeTreeNoMatch(benchmark::State& state) {
    run(state, words({"nothing-like-this"}), 200);
}
// The first 50 entries of any kind: what an empty query in a folder asks.
void BM_First50Any(benchmark::State& state) {
    run(state, FileQuery{}, 50);
}
// By type: the content type of every ".pdf" name is read.
void BM_First50PdfsByType(benchmark::State& state) {
    FileQuery q;
    q.types = {"com.adobe.pdf"};
    run(state, q, 50);
}

} // namespace

BENCHMARK(BM_First50Reports)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTreeNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_First50Any)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_First50PdfsByType)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
