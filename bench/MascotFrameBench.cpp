// One frame of a resting cat in steady state: the part images are all made
// (a minute of moments is drawn once before timing, then the same moments
// come round again), so what is timed is what the program spends on each
// redraw at rest. The cat is 41 × 31 points, its size beside the notch.
//
// frame/<mood>_<ratio>: the frame image drawn as the sprite draws it (clear,
// painter, the sprite from its caches) and compared with the previous one;
// _cold: with the processor's caches emptied before each frame, as between
// the program's frames.
// sprite/<mood>: the sprite's own redraw step (not shown, so nothing is put
// on a window), at the screen's ratio of 1; _cold as above.
// presented/<mood>_<composited|cut>: the redraw step as the program takes it
// at rest: shown, filling its window, each frame composed by the display from
// its parts (a presenter that takes the layers and draws nothing), with a
// compositor or with the window cut to the cat; _cold as above.
// parts/<mood>_<walk|list>: the list of the frame's parts the server composes,
// found by the walk through the pose on the painter or from the poses'
// values alone (nothing blended); _cold as above.
// hour/<mood>: an hour of the mood's frames, once: how many differ, and how
// many a set of kept frames (1024, then starting over, as the sprite keeps
// them) would show by a copy.

#include "../tests/support/FakeCompositorPresence.h"
#include "../tests/support/ManualClock.h"

#include "mascot/JorvCharacter.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvSprite.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr QSize catSize(41, 31);
constexpr double start = 800000000.0;

// A minute of the mood's frame times.
std::vector<double> minuteOf(JorvMood mood) {
    const int rate = frameRate(mood, false);
    std::vector<double> moments;
    for (int i = 0; i < 60 * rate; ++i)
        moments.push_back(start + double(i) / rate);
    return moments;
}

// Between the program's frames a tenth of a second passes, and other work
// takes the processor's caches: a cold frame is timed after a sweep through
// more memory than the last-level cache holds.
void evictCaches() {
    static std::vector<char> memory(64 << 20, 1);
    static char sink = 0;
    for (std::size_t i = 0; i < memory.size(); i += 64)
        sink = char(sink + memory[i]++);
    benchmark::DoNotOptimize(sink);
}

// Times `draw`, each call after the caches are emptied when `cold`.
template <class Draw> void timeFrames(benchmark::State& state, bool cold, Draw draw) {
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            evictCaches();
            state.ResumeTiming();
        }
        draw();
    }
}

void frame(benchmark::State& state, JorvMood mood, qreal ratio, bool cold) {
    const JorvCoat coat = JorvCoat::named(QStringLiteral("tabby"));
    JorvCharacter::StillParts still;
    JorvCharacter::MovingParts moving;
    const QSize device(int(std::ceil(catSize.width() * ratio)), int(std::ceil(catSize.height() * ratio)));
    QImage images[2] = {QImage(device, QImage::Format_ARGB32_Premultiplied),
                        QImage(device, QImage::Format_ARGB32_Premultiplied)};
    for (QImage& image : images)
        image.setDevicePixelRatio(ratio);
    JorvCharacter::Frame f;
    f.mood = mood;
    f.look = QPointF(0.6, -0.3);
    const std::vector<double> moments = minuteOf(mood);
    std::size_t next = 0;
    int changed = 0;
    const auto draw = [&] {
        QImage& image = images[next % 2];
        const QImage& last = images[(next + 1) % 2];
        f.t = moments[next % moments.size()];
        ++next;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        JorvCharacter::drawSprite(painter, QRectF(QPointF(), QSizeF(catSize)), coat, f, &still, &moving);
        painter.end();
        changed += image == last ? 0 : 1;
    };
    for (std::size_t i = 0; i < 2 * moments.size(); ++i)
        draw();
    const int renders = moving.renders();
    changed = 0;
    timeFrames(state, cold, draw);
    state.counters["new images"] = double(moving.renders() - renders);
    state.counters["changed"] = benchmark::Counter(double(changed), benchmark::Counter::kAvgIterations);
}

// The sprite's redraw step through a minute of its mood's frame times,
// twice before timing (every part image is made by then), then the same
// moments again.
void timeSteps(benchmark::State& state, bool cold, ManualClock& clock, JorvSprite& cat, JorvMood mood) {
    const QDateTime origin = clock.now();
    const int rate = frameRate(mood, false);
    const int minute = 60 * rate;
    int next = 0;
    const auto draw = [&] {
        clock.set(origin.addMSecs(qint64(next % minute) * 1000 / rate));
        ++next;
        cat.advanceFrame();
    };
    for (int i = 0; i < 2 * minute; ++i)
        draw();
    const int renders = cat.movingParts().renders();
    timeFrames(state, cold, draw);
    state.counters["new images"] = double(cat.movingParts().renders() - renders);
}

void sprite(benchmark::State& state, JorvMood mood, bool cold) {
    ManualClock clock;
    JorvSprite cat(clock);
    cat.resize(catSize);
    cat.setMood(mood);
    cat.setLook([] { return QPointF(0.6, -0.3); });
    timeSteps(state, cold, clock, cat, mood);
}

// Takes every frame as layers of parts it keeps nothing of.
class ComposingPresenter final : public FramePresenter {
public:
    bool present(QWidget&, const QImage&, QPoint) override { return true; }
    Kept keep(QWidget&, const QImage&) override { return ++last_; }
    bool show(QWidget&, Kept, QPoint) override { return true; }
    bool composes(QWidget&) override { return true; }
    bool compose(QWidget&, QSize, std::span<const Layer> layers, QPoint) override {
        benchmark::DoNotOptimize(layers.data());
        return true;
    }

private:
    Kept last_ = 0;
};

// Frames are advanced by hand.
class HandTicker final : public JorvSprite::Ticker {
public:
    void start(double, std::function<void()>) override { active_ = true; }
    void stop() override { active_ = false; }
    bool active() const override { return active_; }

private:
    bool active_ = false;
};

void presented(benchmark::State& state, JorvMood mood, bool composited, bool cold) {
    FakeCompositorPresence presence(composited);
    ManualClock clock;
    ComposingPresenter presenter;
    // The mascot's own window, which the sprite fills.
    JorvWindow window;
    auto* sprite = new JorvSprite(clock, std::make_unique<HandTicker>(), &window);
    JorvSprite& cat = *sprite;
    window.setSprite(sprite);
    cat.setFramePresenter(presenter);
    window.resize(catSize);
    cat.setMood(mood);
    cat.setLook([] { return QPointF(0.6, -0.3); });
    window.show();
    QApplication::processEvents();
    timeSteps(state, cold, clock, cat, mood);
}

void parts(benchmark::State& state, JorvMood mood, bool walk, bool cold) {
    const JorvCoat coat = JorvCoat::named(QStringLiteral("tabby"));
    JorvCharacter::StillParts still;
    JorvCharacter::MovingParts moving;
    QImage image(catSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The sprite keeps its painter on the frame image from frame to frame.
    QPainter painter(&image);
    JorvCharacter::Composition composition;
    JorvCharacter::Frame f;
    f.mood = mood;
    f.look = QPointF(0.6, -0.3);
    const std::vector<double> moments = minuteOf(mood);
    std::size_t next = 0;
    const QRectF bounds{QPointF(), QSizeF(catSize)};
    const auto list = [&] {
        f.t = moments[next++ % moments.size()];
        if (walk || !JorvCharacter::listParts(painter, bounds, coat, f, still, moving, composition, false))
            JorvCharacter::drawSprite(painter, bounds, coat, f, &still, &moving, &composition, false);
        benchmark::DoNotOptimize(composition.parts.data());
    };
    for (std::size_t i = 0; i < 2 * moments.size(); ++i)
        list();
    const int renders = moving.renders();
    timeFrames(state, cold, list);
    state.counters["new images"] = double(moving.renders() - renders);
    state.counters["parts"] = double(composition.parts.size());
}

void hour(benchmark::State& state, JorvMood mood) {
    const JorvCoat coat = JorvCoat::named(QStringLiteral("tabby"));
    const int rate = frameRate(mood, false);
    for (auto _ : state) {
        JorvCharacter::StillParts still;
        JorvCharacter::MovingParts moving;
        QImage image(catSize, QImage::Format_ARGB32_Premultiplied);
        JorvCharacter::Frame f;
        f.mood = mood;
        QSet<QByteArray> seen;
        QSet<QByteArray> kept;
        QByteArray last;
        int frames = 0;
        int copies = 0;
        for (int i = 0; i < 3600 * rate; ++i) {
            f.t = start + double(i) / rate;
            image.fill(Qt::transparent);
            QPainter painter(&image);
            JorvCharacter::drawSprite(painter, QRectF(QPointF(), QSizeF(catSize)), coat, f, &still, &moving);
            painter.end();
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            if (pixels == last)
                continue; // not shown again
            last = pixels;
            ++frames;
            seen.insert(pixels);
            if (kept.contains(pixels)) {
                ++copies;
                continue;
            }
            if (kept.size() >= 1024)
                kept.clear();
            kept.insert(pixels);
        }
        state.counters["frames"] = frames;
        state.counters["different"] = double(seen.size());
        state.counters["copied %"] = 100.0 * copies / std::max(frames, 1);
    }
}

} // namespace

BENCHMARK_CAPTURE(frame, typing_1x, JorvMood::typing, 1.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, typing_2x, JorvMood::typing, 2.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, sleeping_1x, JorvMood::sleeping, 1.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, sleeping_2x, JorvMood::sleeping, 2.0, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, typing_1x_cold, JorvMood::typing, 1.0, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK_CAPTURE(frame, sleeping_1x_cold, JorvMood::sleeping, 1.0, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK_CAPTURE(sprite, typing, JorvMood::typing, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sprite, sleeping, JorvMood::sleeping, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sprite, typing_cold, JorvMood::typing, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK_CAPTURE(sprite, sleeping_cold, JorvMood::sleeping, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

BENCHMARK_CAPTURE(presented, typing_composited, JorvMood::typing, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presented, sleeping_composited, JorvMood::sleeping, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presented, typing_cut, JorvMood::typing, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presented, sleeping_cut, JorvMood::sleeping, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presented, typing_composited_cold, JorvMood::typing, true, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK_CAPTURE(presented, sleeping_composited_cold, JorvMood::sleeping, true, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
BENCHMARK_CAPTURE(parts, typing_walk, JorvMood::typing, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parts, typing_list, JorvMood::typing, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parts, sleeping_walk, JorvMood::sleeping, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parts, sleeping_list, JorvMood::sleeping, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(parts, typing_walk_cold, JorvMood::typing, true, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK_CAPTURE(parts, typing_list_cold, JorvMood::typing, false, true)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

BENCHMARK_CAPTURE(hour, sleeping, JorvMood::sleeping)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(hour, peeking, JorvMood::peeking)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(hour, typing, JorvMood::typing)->Unit(benchmark::kMillisecond)->Iterations(1);
