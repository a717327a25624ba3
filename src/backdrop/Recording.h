#pragma once

#include "backdrop/BackdropCatalog.h"
#include "platform/AudioOutput.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// How a recorded layer plays.
struct RecordingStyle {
    enum class Kind { loop, events, phrases };
    Kind kind = Kind::loop;
    bool crossfade = true; // loop: build a prepared loop
    int voices = 1;
    double minGap = 0, maxGap = 0; // events, seconds
    float panSpread = 0, rateSpread = 0;

    static RecordingStyle loop(bool crossfade, int voices) { return {Kind::loop, crossfade, voices}; }
    static RecordingStyle events(double minGap, double maxGap, int voices, float pan, float rate) {
        return {Kind::events, false, voices, minGap, maxGap, pan, rate};
    }
    static RecordingStyle phrases(int voices) { return {Kind::phrases, false, voices}; }

    // The style of a layer id; pack sounds loop with a prepared loop.
    static RecordingStyle of(const QString& id);
};

// The measurement of one recording: loudness correction, audible span and
// quiet dips.
struct RecordingAnalysis {
    QString url;
    int64_t length = 0;
    double sampleRate = 0;
    float gain = 0; // dB, -24...+24
    int64_t start = 0, end = 0;
    QList<int64_t> cuts;

    // 50 ms of frames.
    static int64_t blockLength(double sampleRate);

    // Streams the file; none when it cannot be read or is digital silence.
    static std::optional<RecordingAnalysis> analyse(const QString& url, AudioFiles& files);

    // Measures blocks fed one by one (interleaved samples).
    class Meter {
    public:
        Meter(double sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}
        void feed(const float* samples, int64_t frames);
        std::optional<RecordingAnalysis> finish(const QString& url, int64_t length) const;

    private:
        double sampleRate_;
        int channels_;
        std::vector<float> levels_;
        float peak_ = 0;
    };

    // The file to loop: the source when `crossfade` is clear or no loop can
    // be built, else the prepared loop in `cacheDir` (built once).
    static QString preparedLoop(const RecordingAnalysis& analysis, bool crossfade, const QString& cacheDir,
                                AudioFiles& files);
    // The audible part with its tail folded onto its head; none when the
    // body would not exceed a second.
    static std::optional<AudioFiles::Audio> foldLoop(const AudioFiles::Audio& part);
};

// What the render thread plays of one recorded layer: the decoded audio at
// the output's rate and its voices. Built on the main thread, then touched
// by the render thread only, except `volume` and the shot queue.
class RecordingVoices {
public:
    RecordingVoices(AudioFiles::Audio audio, const RecordingAnalysis& analysis, RecordingStyle style,
                    uint32_t seed);

    // Adds this layer into the buffers. Render thread.
    void render(float* left, float* right, int frames) noexcept;

    // The fade level, ramped by the main thread.
    std::atomic<float> volume{0};

    // Main thread: queues one shot of the audible part (events style).
    bool fire(float pan, float gain, float rate);

    const RecordingStyle& style() const { return style_; }
    int voiceCount() const { return int(voices_.size()); }

    struct Voice {
        double pos = 0;
        int64_t from = 0, to = 0; // the segment playing now
        bool active = false;
        bool loops = false;
        float pan = 0, gain = 1, rate = 1;
    };
    const Voice& voice(int index) const { return voices_[size_t(index)]; }

private:
    void nextPhrase(Voice& v) noexcept;
    float randomUnit() noexcept;

    AudioFiles::Audio audio_;
    std::vector<int64_t> cuts_;
    int64_t start_, end_;
    float trim_;
    RecordingStyle style_;
    std::vector<Voice> voices_;
    uint32_t rand_;
    // Single producer (main), single consumer (render).
    struct Shot {
        float pan, gain, rate;
    };
    static constexpr int kShots = 8;
    Shot shots_[kShots]{};
    std::atomic<int> shotHead_{0}, shotTail_{0};
    int nextVoice_ = 0;
};
