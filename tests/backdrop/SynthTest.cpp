/*
 * Renders the synthesised sounds straight into memory, with no device or engine, and checks both
 * the samples and the inner state of voices and filters. A test sets a voice's target and ramp on
 * a bank, then calls render(), which is what moves the gains and overwrites both channel buffers.
 * Gains therefore advance with the number of frames rendered, not with time, and the results
 * repeat because the seeds are fixed.
 */
#include "backdrop/Synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One stereo buffer pair. A fill other than zero shows whether render() wrote to the buffers at
// all.
struct Block {
    std::vector<float> left, right;
    explicit Block(int frames, float fill = 0) : left(size_t(frames), fill), right(size_t(frames), fill) {}
    bool allZero() const {
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i] != 0 || right[i] != 0)
                return false;
        return true;
    }
};

// Only for synthesised sounds: the optional is dereferenced unchecked, and a sound such as rain
// has no index.
int index(BackdropSound s) {
    return *SynthBank::voiceIndex(rawValue(s));
}

TEST(Synth, IdleBankRendersExactZerosOverWhateverWasInTheBuffers) {
    SynthBank bank(48000, 1000);
    Block b(512, 0.7f);
    bank.render(b.left.data(), b.right.data(), 512);
    EXPECT_TRUE(b.allZero());
    EXPECT_TRUE(bank.isSilent());
}

TEST(Synth, ZeroFrameBlockLeavesBuffersAndGainsAloneAndTheFadeContinues) {
    SynthBank bank(48000, 1000);
    const int brown = index(BackdropSound::brown);
    bank.setTarget(brown, 1);
    bank.setRamp(brown, 1);
    Block b(512);
    bank.render(b.left.data(), b.right.data(), 512);
    const float reached = bank.current(brown);
    // Set before the empty block on purpose: a gain that moved with the call rather than with the
    // frames would already drop there.
    bank.setTarget(brown, 0);
    Block untouched(4, 0.25f);
    bank.render(untouched.left.data(), untouched.right.data(), 0);
    EXPECT_EQ(bank.current(brown), reached);
    EXPECT_EQ(untouched.left[0], 0.25f);
    // At a 1 s ramp the first block reached 512 / 48000 = 0.0107; these 256 frames take back about
    // half of it.
    bank.render(b.left.data(), b.right.data(), 256);
    EXPECT_LT(bank.current(brown), reached);
}

TEST(Synth, RampIsLinearPerBlockAndReachesItsTarget) {
    SynthBank bank(48000, 1000);
    const int pink = index(BackdropSound::pink);
    bank.setRamp(pink, 2.0f);
    bank.setTarget(pink, 1);
    Block b(512);
    bank.render(b.left.data(), b.right.data(), 512);
    // A ramp of 2 s spans 96000 frames, so a block of 512 adds 0.00533.
    EXPECT_NEAR(bank.current(pink), 512.0 / 96000.0, 1e-7);
    // Starts at 1 for the block already rendered. Full gain needs 96000 / 512 = 187.5 blocks,
    // hence 188, the last one cut off at the target. The limit of 1000 ends the loop if the gain
    // never arrives.
    int blocks = 1;
    while (bank.current(pink) < 1 && blocks < 1000) {
        bank.render(b.left.data(), b.right.data(), 512);
        ++blocks;
    }
    EXPECT_EQ(blocks, 188);
    EXPECT_FALSE(bank.isSilent());
}

TEST(Synth, FadedVoiceSnapsToZeroThenIsSkippedWithItsStateFrozen) {
    SynthBank bank(48000, 1000);
    const int white = index(BackdropSound::white);
    // A reference into the bank, not a copy, so later reads see what render() did to the voice.
    auto& voice = static_cast<synth::WhiteVoice&>(bank.voice(white));
    bank.setRamp(white, 0.02f);
    bank.setTarget(white, 0.01f);
    Block b(480);
    // One block of 480 frames is 0.01 s, half the ramp, so 0.01 is reached in the first; the rest
    // let the voice run at a steady gain.
    for (int i = 0; i < 4; ++i)
        bank.render(b.left.data(), b.right.data(), 480);
    bank.setTarget(white, 0);
    int fadingBlocks = 0;
    while (bank.current(white) != 0) {
        bank.render(b.left.data(), b.right.data(), 480);
        ++fadingBlocks;
    }
    // 0.01 falls by 0.5 per block at this ramp: one block, that still sounds.
    EXPECT_EQ(fadingBlocks, 1);
    EXPECT_FALSE(b.allZero());
    // Taken after the fade has ended. The next block must be silent and leave generator and filter
    // as they are: a silent voice costs no work and later carries on from where it stopped.
    const uint32_t state = voice.rng.s;
    const float filter = voice.f1.y;
    bank.render(b.left.data(), b.right.data(), 480);
    EXPECT_TRUE(b.allZero());
    EXPECT_EQ(voice.rng.s, state);
    EXPECT_EQ(voice.f1.y, filter);
    EXPECT_TRUE(bank.isSilent());
    bank.setTarget(white, 0.5f);
    bank.render(b.left.data(), b.right.data(), 480);
    EXPECT_NE(voice.rng.s, state);
}

TEST(Synth, SoftClipTable) {
    const struct {
        float in, out;
    } cases[] = {{2.0f, 1.0f}, {-1.5f, -1.0f}, {0.5f, 0.48148148f}, {0, 0}, {-7, -1}, {1.5f, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(synth::softClip(c.in), c.out, 1e-6) << c.in;
}

TEST(Synth, LoudVoicesNeverLeaveTheUnitRange) {
    SynthBank bank(44100, 77);
    for (int i = 0; i < bank.count(); ++i) {
        bank.setRamp(i, 0.02f);
        // Eight times full level on all voices at once, to drive the mix hard against its limit.
        bank.setTarget(i, 8);
    }
    Block b(1024);
    for (int n = 0; n < 50; ++n) {
        bank.render(b.left.data(), b.right.data(), 1024);
        for (size_t i = 0; i < b.left.size(); ++i) {
            // ASSERT rather than EXPECT: it ends the test at the first bad sample instead of
            // reporting up to 102400 of them.
            ASSERT_LE(std::abs(b.left[i]), 1.0f);
            ASSERT_LE(std::abs(b.right[i]), 1.0f);
        }
    }
}

TEST(Synth, BeatsPlayTheirCarrierOnTheLeftAndCarrierPlusBeatOnTheRight) {
    const struct {
        BackdropSound sound;
        double left, right;
    } cases[] = {{BackdropSound::focusBeats, 200, 216}, {BackdropSound::calmBeats, 180, 190}};
    for (const auto& c : cases) {
        const float rate = 48000;
        SynthBank bank(rate, 5);
        const int i = index(c.sound);
        bank.setRamp(i, 0.02f);
        bank.setTarget(i, 1);
        // These 0.1 s outlast the 0.02 s ramp, so counting starts at full gain.
        Block warm(4800);
        bank.render(warm.left.data(), warm.right.data(), 4800);
        // Count upward zero crossings over ten seconds.
        auto count = [](const std::vector<float>& s, float& last) {
            int n = 0;
            for (float x : s) {
                if (last < 0 && x >= 0)
                    ++n;
                last = x;
            }
            return n;
        };
        // The last sample of each channel is carried from block to block, so a crossing on a block
        // boundary is counted. Starting at 0, which is not below zero, keeps the first sample from
        // counting as one.
        float lastL = 0, lastR = 0;
        int left = 0, right = 0;
        Block b(48000);
        for (int s = 0; s < 10; ++s) {
            bank.render(b.left.data(), b.right.data(), 48000);
            left += count(b.left, lastL);
            right += count(b.right, lastR);
        }
        // Ten seconds of 200 Hz give about 2000 crossings; the tolerance of 0.3 Hz allows three
        // too many or too few.
        EXPECT_NEAR(left / 10.0, c.left, 0.3) << rawValue(c.sound).toStdString();
        EXPECT_NEAR(right / 10.0, c.right, 0.3) << rawValue(c.sound).toStdString();
    }
}

TEST(Synth, WhiteCoefficientFollowsTheRate) {
    // A lower rate needs a larger coefficient, so a constant would change the sound's colour
    // between devices. Both filters of the voice share the value.
    const struct {
        float rate;
        float a;
    } cases[] = {{48000, 0.692f}, {44100, 0.723f}};
    for (const auto& c : cases) {
        SynthBank bank(c.rate, 1);
        auto& white = static_cast<synth::WhiteVoice&>(bank.voice(index(BackdropSound::white)));
        EXPECT_NEAR(white.f1.a, c.a, 0.001);
        EXPECT_EQ(white.f2.a, white.f1.a);
    }
}

TEST(Synth, VoiceIndexHoldsTheSixSynthesisedSoundsOnly) {
    int found = 0;
    for (const BackdropSound s : allBackdropSounds())
        if (const auto i = SynthBank::voiceIndex(rawValue(s))) {
            // The index must point at the same sound in the list, since it is also what addresses
            // voices in a bank.
            EXPECT_EQ(SynthBank::synthesised()[*i], s);
            ++found;
        }
    EXPECT_EQ(found, 6);
    // Names are matched by exact case, and a recorded sound is known to the app but has no voice.
    EXPECT_FALSE(SynthBank::voiceIndex("Brown"));
    EXPECT_FALSE(SynthBank::voiceIndex("rain"));
}

TEST(Synth, SeedsDifferByVoiceAndByStartAndChannelsCarryDifferentNoise) {
    // The starts differ by 2, not 1: the lowest bit of a seed is forced to 1, so 1000 and 1001
    // would give voice 0 the same one. That bit also keeps a seed from being zero.
    SynthBank a(48000, 1000), b(48000, 1002);
    EXPECT_NE(a.voice(0).rng.s, a.voice(1).rng.s);
    EXPECT_NE(a.voice(0).rng.s, b.voice(0).rng.s);
    EXPECT_EQ(a.voice(0).rng.s, (2654435769u ^ 1000u) | 1u);
    EXPECT_NE(a.voice(0).rng.s, a.voice(0).rng2.s);
    a.setRamp(0, 0.02f);
    a.setTarget(0, 1);
    Block blk(256);
    a.render(blk.left.data(), blk.right.data(), 256);
    EXPECT_NE(blk.left, blk.right);
}

TEST(Synth, SvfLowpassPassesLowAndDampsHigh) {
    auto gainAt = [](float hz) {
        synth::SVF f;
        f.setLowpass(850, 0.6f, 48000);
        float peak = 0;
        for (int i = 0; i < 48000; ++i) {
            const float y = f.lowpass(std::sin(synth::twoPi * hz * float(i) / 48000));
            // Skips the first half second, in which the filter still settles and could overshoot
            // the steady peak.
            if (i > 24000)
                peak = std::max(peak, std::abs(y));
        }
        return peak;
    };
    EXPECT_NEAR(gainAt(50), 1.0f, 0.05f);
    // Far above the cutoff a two-pole filter falls with the square of the frequency: (850 / 8000)²
    // is about 0.011, under the limit.
    EXPECT_LT(gainAt(8000), 0.02f);
}

} // namespace
