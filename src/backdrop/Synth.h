#pragma once

#include "backdrop/BackdropCatalog.h"

#include <QList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

// The synthesised layers: a fixed bank of voices rendered on the audio thread.
// The main thread writes only per-voice targets and ramps; the render thread
// moves each voice's gain toward its target in straight lines, block by block.
namespace synth {

constexpr float twoPi = 6.283185f;
constexpr float pi = 3.1415925f;

struct Rand {
    uint32_t s = 1;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(int32_t(s)) * 4.656613e-10f;
    }
};

struct OnePole {
    float y = 0, a = 1;
};

struct Pink {
    float b0 = 0, b1 = 0, b2 = 0;
    float step(float w) {
        b0 = 0.99765f * b0 + 0.099046f * w;
        b1 = 0.963f * b1 + 0.2965164f * w;
        b2 = 0.57f * b2 + 1.0526913f * w;
        return (b2 + (b0 + b1)) + 0.1848f * w;
    }
};

struct Brown {
    float y = 0;
};

struct SVF {
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    void setLowpass(float cutoff, float q, float sampleRate);
    float lowpass(float x) {
        const float t3 = x - ic2;
        const float t1 = a1 * ic1 + a2 * t3;
        const float t2 = ic2 + a2 * ic1 + a3 * t3;
        ic1 = 2 * t1 - ic1;
        ic2 = 2 * t2 - ic2;
        return t2;
    }
};

// The cubic soft clip: slope 1 at 0, reaching ±1 at ±1.5 and staying there.
inline float softClip(float x) {
    const float c = x < -1.5f ? -1.5f : (x > 1.5f ? 1.5f : x);
    return c - c * (c * c) * 0.14814815f;
}

// Seed of the voice at `index` for the given seconds since 1970.
uint32_t seedFor(int index, int64_t unixSeconds);

class Voice {
public:
    virtual ~Voice() = default;
    virtual void init(uint32_t seed, float sampleRate);
    // Adds `frames` samples to each buffer with the gain moving linearly
    // from `from` to `to`.
    virtual void render(float* left, float* right, int frames, float from, float to);

    static std::unique_ptr<Voice> make(BackdropSound sound, int index, float sampleRate, int64_t unixSeconds);

    float sr = 48000;
    Rand rng, rng2;
};

class WhiteVoice final : public Voice {
public:
    void init(uint32_t seed, float sampleRate) override;
    void render(float* left, float* right, int frames, float from, float to) override;
    OnePole f1, f2;
};

class PinkVoice final : public Voice {
public:
    void render(float* left, float* right, int frames, float from, float to) override;
    Pink p1, p2;
};

class BrownVoice final : public Voice {
public:
    void render(float* left, float* right, int frames, float from, float to) override;
    Brown b1, b2;
};

class FanVoice final : public Voice {
public:
    void init(uint32_t seed, float sampleRate) override;
    void render(float* left, float* right, int frames, float from, float to) override;
    Pink p1, p2;
    SVF f1, f2;
    float hum = 0, blade = 0;
};

class BeatsVoice final : public Voice {
public:
    BeatsVoice(float carrier, float beat) : carrier_(carrier), beat_(beat) {}
    void init(uint32_t seed, float sampleRate) override;
    void render(float* left, float* right, int frames, float from, float to) override;
    float incL = 0, incR = 0, pl = 0, pr = 0;

private:
    float carrier_, beat_;
};

} // namespace synth

class SynthBank {
public:
    // The synthesised sounds, in voice order.
    static const QList<BackdropSound>& synthesised();
    // Raw value to voice position; none for any other id.
    static std::optional<int> voiceIndex(const QString& raw);

    // `unixSeconds` seeds the voices, so every start sounds fresh.
    SynthBank(float sampleRate, int64_t unixSeconds);

    // Overwrites both buffers with the mixed, clipped block. Render thread
    // only: no allocation, no lock.
    void render(float* left, float* right, int frames);

    // Main thread.
    void setTarget(int index, float gain) { target_[index].store(gain, std::memory_order_relaxed); }
    void setRamp(int index, float seconds) { ramp_[index].store(seconds, std::memory_order_relaxed); }
    float target(int index) const { return target_[index].load(std::memory_order_relaxed); }
    float ramp(int index) const { return ramp_[index].load(std::memory_order_relaxed); }
    float current(int index) const { return current_[index].load(std::memory_order_relaxed); }
    bool isSilent() const;

    int count() const { return count_; }
    float sampleRate() const { return sampleRate_; }
    synth::Voice& voice(int index) { return *voices_[index]; }

private:
    float sampleRate_;
    int count_;
    std::unique_ptr<std::unique_ptr<synth::Voice>[]> voices_;
    std::unique_ptr<std::atomic<float>[]> target_, ramp_, current_;
};
