/*
 * Follows a generated recording from file to sound, with a fake output line and a hand-held clock
 * in place of a device and real time. Analysis finds the audible part and its gain, and the
 * prepared loop is written to a cache folder. The engine does this work when set() first asks for
 * a level above zero; its player appears once the event loop has run, and rampTick() then moves
 * the volume. The last test covers synthesised layers, which need no file and no ticks.
 */
#include "backdrop/BackdropAudio.h"
#include "support/FakeAudioOutput.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

// Recorded layers through the real sound-file library: a lossless file is
// written, analysed, folded into a prepared loop and played by the engine.
namespace {

// Two seconds of digital silence around four seconds of a 440 Hz tone.
AudioFiles::Audio recording(double rate) {
    AudioFiles::Audio a;
    a.sampleRate = rate;
    a.channels = 2;
    const int64_t frames = int64_t(8 * rate);
    for (int64_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // At 44100 Hz the tone fills frames 88200 up to, but not including, 264600. Its peak of
        // 0.1 gives an RMS of 0.1 / √2 = 0.0707, on which the expected gain rests.
        const float v = t >= 2 && t < 6 ? float(0.1 * std::sin(2 * M_PI * 440 * t)) : 0.f;
        // Pushed twice because samples are interleaved: one value for the left channel, one for
        // the right.
        a.samples.push_back(v);
        a.samples.push_back(v);
    }
    return a;
}

struct RecordedLayer : ::testing::Test {
    TempDir dir;
    ManualClock clock;
    // Shared by the test and the outputs the engine creates, so the test can pull sound and read
    // settings from outside.
    FakeAudioLine line;
    AudioFiles& files = AudioFiles::system();
    QString file = dir.file("rain.caf");

    // Done here rather than in the constructor because a skip in SetUp() keeps the test body from
    // running.
    void SetUp() override {
        if (!files.writeLossless(file, recording(44100)))
            GTEST_SKIP() << "no sound-file library";
    }
};

TEST_F(RecordedLayer, AnalysisTrimsTheSilenceAndThePreparedLoopIsMadeOnce) {
    const auto a = RecordingAnalysis::analyse(file, files);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->sampleRate, 44100);
    EXPECT_EQ(a->length, 8 * 44100);
    // 2205 frames are 0.05 s, so the edges lie at 40 × 0.05 = 2 s and 120 × 0.05 = 6 s, exactly
    // where the tone begins and ends.
    EXPECT_EQ(a->start, 40 * 2205);
    EXPECT_EQ(a->end, 120 * 2205);
    // RMS 0.0707 is -23 dB: +3 dB brings it to -20.
    EXPECT_NEAR(a->gain, 3.0f, 0.1f);

    const QString cache = dir.file("cache");
    const QString loop = RecordingAnalysis::preparedLoop(*a, true, cache, files);
    ASSERT_NE(loop, file);
    EXPECT_TRUE(loop.endsWith("-x1.caf"));
    EXPECT_TRUE(QFileInfo(loop).fileName().startsWith("rain-"));
    // The trimmed tone has 176400 frames; folding 26460 of them into the crossfade leaves 149940.
    AudioFiles::Info info;
    ASSERT_TRUE(files.info(loop, &info));
    // 4 s less its 15 % crossfade.
    EXPECT_EQ(info.frames, 4 * 44100 - 4 * 44100 * 15 / 100);
    // The same path, an unchanged time and a single file in the folder together show that the
    // second call reused the loop instead of writing it again.
    const QDateTime made = QFileInfo(loop).lastModified();
    EXPECT_EQ(RecordingAnalysis::preparedLoop(*a, true, cache, files), loop);
    EXPECT_EQ(QFileInfo(loop).lastModified(), made);
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 1);
}

TEST_F(RecordedLayer, TheEngineLoadsOnceThenFadesTheLayerInAndOutInTwentyTicks) {
    BackdropAudio audio({.output = [this] { return std::make_unique<FakeAudioOutput>(line); },
                         .files = &files,
                         .clock = &clock,
                         .cacheDir = dir.file("cache")});
    ASSERT_TRUE(audio.start(false));
    audio.set("rain", file, 0, 1);
    EXPECT_FALSE(audio.hasPending("rain")) << "nothing silent is loaded";
    audio.set("rain", file, 0.5f, 1);
    // Arrives while the first load is still pending: it only replaces the level to reach, so the
    // player starts towards 1.0 and not 0.5.
    audio.set("rain", file, 1.0f, 1);
    EXPECT_TRUE(audio.hasPending("rain"));
    ASSERT_TRUE(widgettest::spinUntil([&] { return audio.hasPlayer("rain"); }, 10000));
    EXPECT_EQ(audio.player("rain")->target, 1.0f) << "the last level asked for";
    // A ramp of 1 s takes twenty ticks of 0.05 s, each adding 0.05: 0.95 after nineteen, 1.0 after
    // twenty. The test calls the ticks itself and never moves the clock.
    for (int i = 1; i <= 19; ++i)
        audio.rampTick();
    EXPECT_NEAR(audio.player("rain")->volume, 0.95f, 1e-5);
    audio.rampTick();
    EXPECT_NEAR(audio.player("rain")->volume, 1.0f, 1e-5);
    EXPECT_GT(line.pull(48000), 0.05f);

    audio.set("rain", file, 0, 0.01f);
    EXPECT_EQ(audio.player("rain")->ramp, 0.05f) << "at least 0.05 s";
    // Restores the 1 s ramp before any tick has run, so the fade out starts from full volume. The
    // player is dropped on the tick that reaches zero, not when the fade is asked for.
    audio.set("rain", file, 0, 1);
    for (int i = 1; i < 20; ++i)
        audio.rampTick();
    EXPECT_TRUE(audio.hasPlayer("rain"));
    audio.rampTick();
    EXPECT_FALSE(audio.hasPlayer("rain"));
    EXPECT_FALSE(audio.rampRunning());
    EXPECT_TRUE(audio.isSilent());
    EXPECT_EQ(line.pull(4800), 0);

    // Cached: a second start plays at once.
    audio.set("rain", file, 0.3f, 1);
    // Checked without turning the event loop, unlike the first time.
    EXPECT_TRUE(audio.hasPlayer("rain"));
}

TEST_F(RecordedLayer, StoppingDuringTheAnalysisStartsNoPlayerButFillsTheCache) {
    const QString other = dir.file("waves.caf");
    ASSERT_TRUE(files.writeLossless(other, recording(48000)));
    BackdropAudio audio({.output = [this] { return std::make_unique<FakeAudioOutput>(line); },
                         .files = &files,
                         .clock = &clock,
                         .cacheDir = dir.file("cache")});
    ASSERT_TRUE(audio.start(false));
    bool loaded = false;
    // Connected before the load is asked for, so the signal can't be missed.
    QObject::connect(&audio, &BackdropAudio::recordingLoaded, [&] { loaded = true; });
    audio.set("waves", other, 0.5f, 1);
    // Stops before the event loop runs again, so the finished analysis meets a stopped engine.
    audio.stop();
    ASSERT_TRUE(widgettest::spinUntil([&] { return loaded; }, 10000));
    EXPECT_FALSE(audio.hasPlayer("waves"));
    // Asked of the class, not of this engine: the result doesn't depend on the engine that loaded
    // it still running.
    EXPECT_TRUE(BackdropAudio::cachedAnalysis(other));
}

TEST(BackdropAudioEngine, SynthRampsHaveAFloorAndAStartOnA0HzDeviceRunsAt48k) {
    FakeAudioLine line;
    line.rate = 0;
    ManualClock clock;
    BackdropAudio audio({.output = [&] { return std::make_unique<FakeAudioOutput>(line); },
                         .files = nullptr,
                         .clock = &clock,
                         .cacheDir = {}});
    audio.set("brown", {}, 1, 1);
    EXPECT_EQ(audio.bank(), nullptr) << "stopped: ignored";
    ASSERT_TRUE(audio.start(false));
    EXPECT_EQ(audio.bank()->sampleRate(), 48000);
    EXPECT_EQ(line.bufferFrames, 2048);
    // The ramp asked for, 0.005 s, is raised to the floor of 0.02 s; the level is taken as given.
    audio.set("brown", {}, 0.5f, 0.005f);
    EXPECT_EQ(audio.bank()->ramp(0), 0.02f);
    EXPECT_EQ(audio.bank()->target(0), 0.5f);
    EXPECT_TRUE(audio.start(false));
    EXPECT_EQ(line.starts, 1) << "already running";
    EXPECT_FALSE(audio.rampRunning()) << "synthesised layers ramp on their own";
    // The engine has to stop first: while it runs, start() returns true without touching the line,
    // as the count above shows.
    line.failStart = true;
    audio.stop();
    EXPECT_FALSE(audio.start(false));
    EXPECT_FALSE(audio.running());
}

} // namespace
