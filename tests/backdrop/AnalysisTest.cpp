/*
 * Tests the analysis of recordings, the folding of loops and the voices that play them, all on
 * generated audio. For the analysis, blocks() turns a list of levels into samples and analyse()
 * passes them through a Meter as a stream would. The folding and voice tests build their audio and
 * analysis directly with audio(), steady() and span(), so they do not depend on what the meter
 * finds. Expected positions are worked out from block indexes and frame counts.
 */
#include "backdrop/Recording.h"
#include "support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kRate = 44100;
// 50 ms at kRate: 44100 * 0.05 = 2205. It has to equal blockLength(44100), or the generated levels
// would straddle the blocks of the analysis.
constexpr int kBlock = 2205;

// A mono recording made of 50 ms blocks, each a sine at the given level in
// dBFS (-120: digital silence).
std::vector<float> blocks(const std::vector<double>& levels) {
    std::vector<float> out;
    for (const double db : levels) {
        // The level is meant as RMS, and a sine's peak is the square root of 2 times that: -20
        // gives an RMS of 0.1 and a peak of about 0.141. At -3.01 the peak reaches 1.0, full
        // scale.
        const double amp = db <= -120 ? 0 : std::sqrt(2.0) * std::pow(10.0, db / 20);
        for (int i = 0; i < kBlock; ++i)
            out.push_back(float(amp * std::sin(2 * M_PI * 441 * double(out.size()) / kRate)));
    }
    return out;
}

std::optional<RecordingAnalysis> analyse(const std::vector<float>& samples) {
    RecordingAnalysis::Meter meter(kRate, 1);
    // The last piece may be shorter than a block: 58535 samples are fed as 26 blocks and a rest of
    // 1205. With no samples the loop does not run and finish() gets a length of 0.
    for (size_t at = 0; at < samples.size(); at += kBlock)
        meter.feed(samples.data() + at, int64_t(std::min<size_t>(kBlock, samples.size() - at)));
    return meter.finish("rec.wav", int64_t(samples.size()));
}

std::vector<double> repeat(double level, int count) {
    return std::vector<double>(size_t(count), level);
}

std::vector<double> join(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(Analysis, BlockLengthIsFiftyMilliseconds) {
    EXPECT_EQ(RecordingAnalysis::blockLength(44100), 2205);
    EXPECT_EQ(RecordingAnalysis::blockLength(48000), 2400);
    // At 10 Hz, 50 ms is only half a sample; the block still has one, so it is not empty.
    EXPECT_EQ(RecordingAnalysis::blockLength(10), 1);
}

TEST(Analysis, SilenceOrNothingGivesNoAnalysis) {
    EXPECT_FALSE(analyse({}));
    EXPECT_FALSE(analyse(blocks(repeat(-120, 10))));
}

TEST(Analysis, LeadingAndTrailingSilenceIsTrimmedToBlocks) {
    std::vector<float> s = blocks(join({repeat(-120, 3), repeat(-20, 20), repeat(-120, 4)}));
    // A last block that is shorter: the end never passes the length.
    s.resize(s.size() - 1000);
    const auto a = analyse(s);
    ASSERT_TRUE(a);
    // Sound fills blocks 3 to 22, so the span is 6615 up to, but not including, 50715. The length
    // still counts the silence on both sides.
    EXPECT_EQ(a->start, 3 * kBlock);
    EXPECT_EQ(a->end, 23 * kBlock);
    EXPECT_EQ(a->length, int64_t(s.size()));
    EXPECT_TRUE(a->cuts.isEmpty()) << "steady sound has no dips";

    const auto loudToTheEnd = analyse(blocks(join({repeat(-120, 2), repeat(-20, 5)})));
    EXPECT_EQ(loudToTheEnd->end, loudToTheEnd->length);
}

TEST(Analysis, GainBringsLoudnessToMinusTwentyWithinThePeakCeilingAndLimits) {
    const struct {
        double level;
        float gain;
    } cases[] = {
        {-30, 10.0f},  // -30 → -20
        {-20, 0.0f},   // already there
        {-70, 24.0f},  // very quiet: capped at +24
        {-3.01, -16.99f},
    };
    // The limit works upwards for -70, which would need +50, while a loud recording is turned
    // down: -20 - (-3.01) = -16.99.
    for (const auto& c : cases) {
        const auto a = analyse(blocks(repeat(c.level, 20)));
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->gain, c.gain, 0.05) << c.level;
    }
}

TEST(Analysis, APeakAtFullScaleAllowsAtMostEightDecibels) {
    // Quiet noise-like bed with one full-scale click.
    std::vector<float> s = blocks(repeat(-40, 40));
    // By its level alone the bed would get close to +20 dB. The click puts the peak at 0 dBFS, and
    // that peak holds the gain to 8.
    s[5000] = 1.0f;
    const auto a = analyse(s);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->gain, 8.0f, 0.01);
}

TEST(Analysis, QuietDipsBecomeCutsAtTheirMiddleBlock) {
    // Whole-number division picks the block and half a block is added to reach its middle: (10 +
    // 13) / 2 = 11 gives 11 * 2205 + 1102 = 25357, and (23 + 27) / 2 = 25 gives 56227.
    const auto a = analyse(blocks(join({repeat(-20, 10), repeat(-40, 3), repeat(-20, 10), repeat(-40, 4),
                                        repeat(-20, 10), repeat(-40, 2)})));
    ASSERT_TRUE(a);
    // Runs at blocks 10..12 and 23..26, cut at (10 + 13) / 2 and (23 + 27) / 2;
    // the dip that lasts to the end is no cut.
    EXPECT_EQ(a->cuts, (QList<int64_t>{11 * kBlock + kBlock / 2, 25 * kBlock + kBlock / 2}));
    for (const int64_t c : a->cuts) {
        EXPECT_GE(c, a->start);
        EXPECT_LT(c, a->end);
    }
}

// Samples are interleaved: channel c of frame i is at i * channels + c. In stereo, index 10 is
// therefore the left sample of frame 5.
AudioFiles::Audio audio(int64_t frames, int channels, const std::function<float(int64_t, int)>& at) {
    AudioFiles::Audio a;
    a.sampleRate = kRate;
    a.channels = channels;
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            a.samples.push_back(at(i, c));
    return a;
}

TEST(PreparedLoop, TheFoldedTailMakesTheWrapContinuous) {
    // A ramp makes every frame distinct.
    const int64_t n = 3 * int64_t(kRate);
    // The second channel lies 1 above the first, while the ramp stays below 0.14, so swapped
    // channels would show as well.
    const auto part = audio(n, 2, [](int64_t i, int c) { return float(i) / 1e6f + float(c); });
    const auto loop = RecordingAnalysis::foldLoop(part);
    ASSERT_TRUE(loop);
    // x is the crossfade, 15 % of the part: n = 132300 gives x = 19845 and k = 112455. The x
    // frames after k are faded into the start, so on wrapping, frame k - 1 is followed by source
    // frame k, just as in the recording.
    const int64_t x = n * 15 / 100;
    const int64_t k = n - x;
    ASSERT_EQ(loop->frames(), k);
    // The first frame is the one that followed the last frame kept.
    EXPECT_FLOAT_EQ(loop->samples[0], part.samples[size_t(k * 2)]);
    EXPECT_FLOAT_EQ(loop->samples[1], part.samples[size_t(k * 2 + 1)]);
    // After the crossfade the body is the source as it was.
    EXPECT_EQ(loop->samples[size_t(x * 2 + 10)], part.samples[size_t(x * 2 + 10)]);
    EXPECT_EQ(loop->samples[size_t((k - 1) * 2)], part.samples[size_t((k - 1) * 2)]);
}

TEST(PreparedLoop, CrossfadeIsCappedAtThreeSecondsAndShortPartsAreNotFolded) {
    // 15 % of 60 s would be 9 s; the cap of 3 s leaves 57 s.
    const auto sixty = RecordingAnalysis::foldLoop(audio(60 * int64_t(kRate), 1, [](int64_t, int) { return 0.1f; }));
    ASSERT_TRUE(sixty);
    EXPECT_EQ(sixty->frames(), 57 * int64_t(kRate));
    // 1.1 s: X = 7276, K = 41234 ≤ 44100.
    EXPECT_FALSE(RecordingAnalysis::foldLoop(audio(48510, 1, [](int64_t, int) { return 0.1f; })));
}

TEST(PreparedLoop, WithoutCrossfadeTheSourceIsPlayedAndNoFileIsMade) {
    RecordingAnalysis a;
    // The path need not exist: without a crossfade the url comes back as it was given, and not
    // even the cache directory is created.
    a.url = "/nowhere/clock.wav";
    TempDir dir;
    EXPECT_EQ(RecordingAnalysis::preparedLoop(a, false, dir.file("cache"), AudioFiles::none()), a.url);
    EXPECT_FALSE(QFileInfo::exists(dir.file("cache")));
}

TEST(RecordingStyles, TheTableOfStyles) {
    // The voice tests below build on these rows: fire for its two voices, keyboard for its phrases
    // and thunder for its single shots.
    const struct {
        const char* id;
        RecordingStyle::Kind kind;
        int voices;
        bool crossfade;
    } cases[] = {
        {"thunder", RecordingStyle::Kind::events, 2, false}, {"crickets", RecordingStyle::Kind::events, 3, false},
        {"fire", RecordingStyle::Kind::loop, 2, true},       {"clock", RecordingStyle::Kind::loop, 1, false},
        {"keyboard", RecordingStyle::Kind::phrases, 1, false}, {"rain", RecordingStyle::Kind::loop, 1, true},
        {"birds-from-a-pack", RecordingStyle::Kind::loop, 1, true},
    };
    for (const auto& c : cases) {
        const RecordingStyle s = RecordingStyle::of(c.id);
        EXPECT_EQ(s.kind, c.kind) << c.id;
        EXPECT_EQ(s.voices, c.voices) << c.id;
        EXPECT_EQ(s.crossfade, c.crossfade) << c.id;
    }
}

// An analysis of a recording at `rate` with this audible span and cuts.
RecordingAnalysis span(double rate, int64_t start, int64_t end, QList<int64_t> cuts = {}) {
    // The gain is left at its default, and the tests that compare rendered samples count on it not
    // changing the level.
    RecordingAnalysis a;
    a.sampleRate = rate;
    a.start = start;
    a.end = end;
    a.cuts = cuts;
    return a;
}

AudioFiles::Audio steady(int64_t frames, float level, double rate = kRate) {
    // With a constant signal, a rendered sample shows directly what volume and pan did to it,
    // wherever the voice is reading.
    AudioFiles::Audio a = audio(frames, 1, [level](int64_t, int) { return level; });
    a.sampleRate = rate;
    return a;
}

TEST(RecordingVoicesTest, FireHasASecondVoiceHalfwayPannedRight) {
    // Two voices share the span of 1000 frames evenly, so the second starts at 1000 / 2 = 500.
    RecordingVoices v(steady(1000, 0.5f), span(kRate, 0, 1000), RecordingStyle::of("fire"), 1);
    ASSERT_EQ(v.voiceCount(), 2);
    EXPECT_EQ(v.voice(0).pos, 0);
    EXPECT_EQ(v.voice(0).pan, 0);
    EXPECT_EQ(v.voice(1).pos, 500);
    EXPECT_EQ(v.voice(1).pan, 0.25f);
}

TEST(RecordingVoicesTest, KeyboardWithFewCutsLoopsPlainlyAndSilentVolumeAddsNothing) {
    // Three cuts are too few for phrases, so the voices' own style changes from phrases to loop,
    // though the one passed in was keyboard.
    RecordingVoices v(steady(1000, 0.5f), span(kRate, 0, 1000, {100, 200, 300}), RecordingStyle::of("keyboard"), 1);
    EXPECT_EQ(v.style().kind, RecordingStyle::Kind::loop);
    EXPECT_TRUE(v.voice(0).loops);
    std::vector<float> l(64, 0), r(64, 0);
    // The volume has not been set yet, so this adds nothing and the buffers are still zero for the
    // second call.
    v.render(l.data(), r.data(), 64);
    EXPECT_EQ(l[10], 0);
    v.volume = 1;
    v.render(l.data(), r.data(), 64);
    EXPECT_NEAR(l[10], 0.5f, 1e-6);
}

TEST(RecordingVoicesTest, PhrasesStayBetweenCutsAndShortOnesWidenToTheWholeSpan) {
    // Cuts 0.1 s apart: every phrase is under 0.5 s, so the span is 100...400.
    RecordingVoices v(steady(10000, 0.5f, 1000), span(1000, 0, 10000, {100, 200, 300, 400}),
                      RecordingStyle::of("keyboard"), 7);
    // At 1000 Hz the cuts are 100 frames apart, and even 100 to 400 lasts only 0.3 s. The voice
    // gets everything between the first and last cut, but not the audio outside them.
    EXPECT_EQ(v.voice(0).from, 100);
    EXPECT_EQ(v.voice(0).to, 400);
}

TEST(RecordingVoicesTest, ShotsPlayTheAudiblePartOnceOnTheNextVoice) {
    RecordingVoices v(steady(1000, 1.0f), span(kRate, 100, 200), RecordingStyle::of("thunder"), 1);
    v.volume = 1;
    std::vector<float> l(300, 0), r(300, 0);
    v.render(l.data(), r.data(), 300);
    EXPECT_EQ(l[0], 0) << "no shot yet";
    // A pan of -0.5 lowers only the right side: the left gets 1.0 * 0.8 = 0.8 and the right 0.8 *
    // 0.5 = 0.4.
    ASSERT_TRUE(v.fire(-0.5f, 0.8f, 1));
    std::fill(l.begin(), l.end(), 0.f);
    std::fill(r.begin(), r.end(), 0.f);
    v.render(l.data(), r.data(), 300);
    EXPECT_NEAR(l[50], 0.8f, 1e-6);
    EXPECT_NEAR(r[50], 0.4f, 1e-6);
    // The audible part is 100 frames long, from 100 to 200, so sample 50 lies inside the shot and
    // sample 150 after its end.
    EXPECT_EQ(l[150], 0) << "a shot plays once";
    EXPECT_TRUE(v.voice(0).from == 100 && !v.voice(0).active);
}

} // namespace
