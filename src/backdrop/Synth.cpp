/*
 * Generates noise, fan and beat sounds and mixes them into one stereo block. SynthBank owns one
 * voice per entry of its sound list, and the list position indexes the voice, its target, its ramp
 * and its current gain. For each block the bank moves the gain toward the target and passes the
 * start and end values to the voice, which adds its samples. The sum is then soft-clipped. Voices
 * keep filter and phase state between blocks, so consecutive blocks join without a break.
 */
#include "backdrop/Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

void SVF::setLowpass(float cutoff, float q, float sampleRate) {
    // tan() grows without bound toward half the sample rate, so the cutoff stops at 0.45 of it:
    // 21600 Hz at 48 kHz.
    const float f = std::min(cutoff, 0.45f * sampleRate);
    const float g = std::tan(pi * f / sampleRate);
    k = 1 / q;
    a1 = 1 / (1 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

uint32_t seedFor(int index, int64_t unixSeconds) {
    // Adding 1 keeps index 0 from dropping out of the product. The multiplier is odd, so different
    // indices give different seeds for the same second.
    return (uint32_t(index) + 1u) * 2654435769u ^ uint32_t(uint64_t(unixSeconds));
}

// Both generators are forced odd because xorshift never leaves zero. The second seed is derived
// from the first, giving left and right separate noise. Overrides call this first, since their
// coefficients depend on sr.
void Voice::init(uint32_t seed, float sampleRate) {
    sr = sampleRate;
    rng.s = seed | 1u;
    rng2.s = (seed * 747796405u + 2891336453u) | 1u;
}

void Voice::render(float*, float*, int, float, float) {}

std::unique_ptr<Voice> Voice::make(BackdropSound sound, int index, float sampleRate, int64_t unixSeconds) {
    std::unique_ptr<Voice> v;
    switch (sound) {
    case BackdropSound::white:
        v = std::make_unique<WhiteVoice>();
        break;
    case BackdropSound::fan:
        v = std::make_unique<FanVoice>();
        break;
    case BackdropSound::focusBeats:
        v = std::make_unique<BeatsVoice>(200.f, 16.f);
        break;
    case BackdropSound::calmBeats:
        v = std::make_unique<BeatsVoice>(180.f, 10.f);
        break;
    case BackdropSound::pink:
        v = std::make_unique<PinkVoice>();
        break;
    // Brown lands here, and so does any sound without a case above, so the result is never null.
    default:
        v = std::make_unique<BrownVoice>();
        break;
    }
    v->init(seedFor(index, unixSeconds), sampleRate);
    return v;
}

void WhiteVoice::init(uint32_t seed, float sampleRate) {
    Voice::init(seed, sampleRate);
    // The coefficient follows the sample rate so that the filter sounds alike at each rate; at 48
    // kHz it is about 0.69. The copy below gives the right channel its own state.
    f1 = OnePole{0, 1 - std::exp(-56548.664f / sr)};
    f2 = f1;
}

void WhiteVoice::render(float* left, float* right, int frames, float from, float to) {
    // The gain arrives at `to` one step after the last sample, just where the next block begins.
    // The division needs at least one frame, which the bank ensures.
    const float d = (to - from) / float(frames);
    float g = from;
    for (int i = 0; i < frames; ++i) {
        f1.y = f1.y + f1.a * (rng.next() - f1.y);
        f2.y = f2.y + f2.a * (rng2.next() - f2.y);
        left[i] += g * (0.25f * f1.y);
        right[i] += g * (0.25f * f2.y);
        g += d;
    }
}

void PinkVoice::render(float* left, float* right, int frames, float from, float to) {
    const float d = (to - from) / float(frames);
    float g = from;
    for (int i = 0; i < frames; ++i) {
        left[i] += g * (p1.step(rng.next()) * 0.25f * 0.3f);
        right[i] += g * (p2.step(rng2.next()) * 0.25f * 0.3f);
        g += d;
    }
}

void BrownVoice::render(float* left, float* right, int frames, float from, float to) {
    const float d = (to - from) / float(frames);
    float g = from;
    for (int i = 0; i < frames; ++i) {
        // Dividing by 1.02 leaks a little of the sum at each step. Without it the noise would
        // wander off; with input within ±1 the state stays within ±1.
        b1.y = (b1.y + 0.02f * rng.next()) / 1.02f;
        b2.y = (b2.y + 0.02f * rng2.next()) / 1.02f;
        left[i] += g * (3.5f * b1.y * 0.55f);
        right[i] += g * (3.5f * b2.y * 0.55f);
        g += d;
    }
}

void FanVoice::init(uint32_t seed, float sampleRate) {
    Voice::init(seed, sampleRate);
    f1.setLowpass(850, 0.6f, sr);
    f2 = f1;
}

void FanVoice::render(float* left, float* right, int frames, float from, float to) {
    const float d = (to - from) / float(frames);
    // Phase advance per sample in radians: the hum completes 100 turns a second and the blade 9.
    const float humStep = 628.31848f / sr;
    const float bladeStep = 56.548664f / sr;
    float g = from;
    for (int i = 0; i < frames; ++i) {
        const float lowL = f1.lowpass(p1.step(rng.next()) * 0.25f);
        const float lowR = f2.lowpass(p2.step(rng2.next()) * 0.25f);
        const float h = 0.012f * std::sin(hum);
        const float m = 1 + 0.06f * std::sin(blade);
        // The blade swings the noise level between 0.94 and 1.06, while the hum stays outside that
        // swing and is equal on both sides.
        left[i] += g * (h + m * (0.38f * lowL));
        right[i] += g * (h + m * (0.38f * lowR));
        hum += humStep;
        // A step is far below a full turn, so one subtraction is enough. Keeping the phase small
        // preserves float precision over long playback.
        if (hum > twoPi)
            hum -= twoPi;
        blade += bladeStep;
        if (blade > twoPi)
            blade -= twoPi;
        g += d;
    }
}

void BeatsVoice::init(uint32_t seed, float sampleRate) {
    Voice::init(seed, sampleRate);
    // Each side gets a single tone and the beat is only their difference: a carrier of 200 with a
    // beat of 16 plays 200 Hz left and 216 Hz right.
    incL = carrier_ * twoPi / sr;
    incR = (carrier_ + beat_) * twoPi / sr;
    pl = pr = 0;
}

void BeatsVoice::render(float* left, float* right, int frames, float from, float to) {
    const float d = (to - from) / float(frames);
    float g = from;
    for (int i = 0; i < frames; ++i) {
        left[i] += g * (0.12f * std::sin(pl));
        right[i] += g * (0.12f * std::sin(pr));
        pl += incL;
        if (pl > twoPi)
            pl -= twoPi;
        pr += incR;
        if (pr > twoPi)
            pr -= twoPi;
        g += d;
    }
}

} // namespace synth

const QList<BackdropSound>& SynthBank::synthesised() {
    // The order is the voice index and enters each seed, so reordering changes both.
    static const QList<BackdropSound> list{BackdropSound::brown, BackdropSound::pink,       BackdropSound::white,
                                           BackdropSound::fan,   BackdropSound::focusBeats, BackdropSound::calmBeats};
    return list;
}

std::optional<int> SynthBank::voiceIndex(const QString& raw) {
    const auto sound = backdropSound(raw);
    if (!sound)
        return std::nullopt;
    // A catalogue sound that isn't synthesised gives -1 here and so returns none.
    const qsizetype i = synthesised().indexOf(*sound);
    return i < 0 ? std::nullopt : std::optional<int>(int(i));
}

SynthBank::SynthBank(float sampleRate, int64_t unixSeconds)
    : sampleRate_(sampleRate), count_(int(synthesised().size())),
      voices_(std::make_unique<std::unique_ptr<synth::Voice>[]>(count_)),
      target_(std::make_unique<std::atomic<float>[]>(count_)), ramp_(std::make_unique<std::atomic<float>[]>(count_)),
      current_(std::make_unique<std::atomic<float>[]>(count_)) {
    for (int i = 0; i < count_; ++i) {
        voices_[i] = synth::Voice::make(synthesised()[i], i, sampleRate, unixSeconds);
        target_[i].store(0);
        // The ramp is a divisor in render(), so it starts at one second and not at zero.
        ramp_[i].store(1.0f);
        current_[i].store(0);
    }
}

void SynthBank::render(float* left, float* right, int frames) {
    // A zero-frame block is a no-op: a fading voice continues on the next one.
    if (frames <= 0)
        return;
    std::fill(left, left + frames, 0.f);
    std::fill(right, right + frames, 0.f);
    for (int i = 0; i < count_; ++i) {
        const float cur = current_[i].load(std::memory_order_relaxed);
        const float tgt = target_[i].load(std::memory_order_relaxed);
        if (cur == 0 && tgt == 0)
            continue;
        // The ramp is the time for a full change of 1: 480 frames at 48 kHz with a ramp of 1 s
        // move the gain by at most 0.01, so reaching 0.5 takes half a second.
        const float step = float(frames) / (ramp_[i].load(std::memory_order_relaxed) * sampleRate_);
        float next = cur + std::clamp(tgt - cur, -step, step);
        // Snapping the inaudible rest to exact zero lets the check above skip this voice from the
        // next block on.
        if (next < 0.0005f && tgt == 0)
            next = 0;
        voices_[i]->render(left, right, frames, cur, next);
        current_[i].store(next, std::memory_order_relaxed);
    }
    // Several voices can add up beyond 1; the clip bends the sum and holds it within ±1.
    for (int i = 0; i < frames; ++i) {
        left[i] = synth::softClip(left[i]);
        right[i] = synth::softClip(right[i]);
    }
}

bool SynthBank::isSilent() const {
    // Both values count: a target just set isn't in current yet, and a voice fading out still
    // sounds though its target is 0.
    for (int i = 0; i < count_; ++i)
        if (current_[i].load(std::memory_order_relaxed) != 0 || target_[i].load(std::memory_order_relaxed) != 0)
            return false;
    return true;
}
