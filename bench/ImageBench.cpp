// The image engine against the command-line tools on one 24-megapixel JPEG:
// WebP at quality 80 (the engine's libwebp against cwebp) and a JPEG of
// 2,000 pixels on its longest side (the engine's shrink-on-load against
// vips thumbnail). The tools run as child processes, so their times include
// a process start (a few milliseconds).
#include "platform/ImageEngine.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A photo-like picture: gradients with detail, so encoders have work to do.
const QString& photo() {
    // Declared before the path so that it exists when the picture is saved. Being static, it lasts
    // until the program exits and then removes the photo and the tools' output.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("photo-24mp.jpg"));
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 6000, 4000);
        g.setColorAt(0, QColor(30, 80, 150));
        g.setColorAt(0.5, QColor(220, 170, 90));
        g.setColorAt(1, QColor(60, 140, 70));
        p.fillRect(image.rect(), g);
        // A fixed seed repeats the same numbers on each run, which keeps times and byte counts
        // comparable.
        QRandomGenerator random(42);
        for (int i = 0; i < 4000; ++i) {
            p.setPen(QPen(QColor::fromHsv(int(random.bounded(360)), 160, 200), 1 + random.bounded(6)));
            p.drawEllipse(QPointF(random.bounded(6000), random.bounded(4000)), random.bounded(200),
                          random.bounded(200));
        }
        // Painting has to be finished before the image is read for saving.
        p.end();
        image.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

// Going through photo() makes sure that the folder exists before a tool writes to it.
QString out(const char* name) {
    return QDir(QFileInfo(photo()).path()).filePath(QString::fromLatin1(name));
}

void engine(benchmark::State& state, const ImageOptions& options) {
    // Fetched before the loop, so setting up the engine is not part of the timing.
    ImageEngine& e = ImageEngine::system();
    for (auto _ : state) {
        const ImageBytes bytes = e.convert(photo(), options);
        if (!bytes.ok())
            state.SkipWithError("the engine failed");
        state.counters["bytes"] = double(bytes.bytes.size());
    }
}

// The output path must name the file that the arguments make the program write, since the byte
// count is read from it. A run fails after two minutes or on a non-zero exit code.
void tool(benchmark::State& state, const QString& program, const QStringList& arguments,
          const QString& output) {
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError(qPrintable(program + QStringLiteral(" failed")));
        state.counters["bytes"] = double(QFileInfo(output).size());
    }
}

void EngineWebP80(benchmark::State& state) {
    // 0.8 here stands against cwebp's 80, and no size is given, so both encode the full picture.
    engine(state, {ImageFormat::webp, 0.8, std::nullopt, true});
}

void CwebpQ80(benchmark::State& state) {
    tool(state, QStringLiteral("cwebp"),
         {QStringLiteral("-quiet"), QStringLiteral("-q"), QStringLiteral("80"), photo(), QStringLiteral("-o"),
          out("cwebp.webp")},
         out("cwebp.webp"));
}

void EngineJpeg2000(benchmark::State& state) {
    engine(state, {ImageFormat::jpeg, 0.8, 2000, true});
}

void VipsThumbnail2000(benchmark::State& state) {
    // The bracketed part is read by vips as save options and is not in the file's name, so the
    // size is looked up without it. A 6000 × 4000 photo comes out at 2000 × 1333.
    tool(state, QStringLiteral("vips"),
         {QStringLiteral("thumbnail"), photo(), out("vips.jpg") + QStringLiteral("[Q=80,strip]"),
          QStringLiteral("2000")},
         out("vips.jpg"));
}

} // namespace

// Fixed counts keep the library from choosing its own number of rounds for such slow work.
BENCHMARK(EngineWebP80)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CwebpQ80)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EngineJpeg2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VipsThumbnail2000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform when constructed.
    // Offscreen needs no display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drawing and encoding the photo here keeps that cost out of the first benchmark.
    photo();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
