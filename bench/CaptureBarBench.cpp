// One keystroke of the quick-capture bar: the engine builds the whole row
// list for the text, with 500 installed applications and 5,000 clippings.
// The goal is under 2 ms per keystroke.

#include "../tests/support/FakePasteboard.h"
#include "StoreMachine.h"

#include "capture_bar/AppIndex.h"
#include "capture_bar/FileSearch.h"
#include "capture_bar/PowerEngine.h"
#include "services/ClipboardMonitor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

struct Bar {
    StoreMachine machine;
    ManualClock& clock = machine.clock;
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    FakePasteboard pasteboard;
    ClipboardMonitor history{pasteboard, clock};
    CaptureSources sources;
    AppIndex apps{nullptr};
    FileSearch files;
    std::unique_ptr<PowerEngine> engine;

    Bar() {
        store = std::make_unique<Store>(machine.services(dir.filePath("jorv.json")));
        const QStringList words{"mail", "notes", "studio", "player", "office", "photo", "code", "terminal",
                                "music", "calendar", "files", "chat", "map", "draw", "sync", "backup"};
        QList<AppIndex::Entry> list;
        for (int i = 0; i < 500; ++i) {
            const QString name = words[i % words.size()] + QStringLiteral(" ") + words[(i / 16) % words.size()] +
                                 QStringLiteral(" %1").arg(i);
            list << AppIndex::Entry{name, QStringLiteral("/usr/share/applications/app%1.desktop").arg(i), {}};
        }
        apps.setApps(list);
        // The real history, filled as if the user had copied 5,000 texts.
        history.limit = [] { return qint64(5000); };
        for (int i = 0; i < 5000; ++i) {
            pasteboard.offerText(QStringLiteral("clipping %1 about %2 and the %3 plan")
                                     .arg(i)
                                     .arg(words[i % 16], words[(i / 7) % 16]));
            history.poll();
        }
        sources.clips = [this](const QString& query) { return history.filtered(query); };
        engine = std::make_unique<PowerEngine>(*store, sources, apps, files, clock);
    }
};

Bar& bar() {
    static Bar b;
    return b;
}

const char* const kTexts[] = {
    "c",                           // one character: clippings and the task only
    "call anna tomorrow #work !!", // a task line
    "studio",                      // an app name, name-search files
    "128*1.18",                    // an answer
    "plan",                        // matches every clipping
};

void BM_Keystroke(benchmark::State& state) {
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    state.SetLabel(kTexts[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(bar().engine->items(text));
}
BENCHMARK(BM_Keystroke)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bar(); // the history fills once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
