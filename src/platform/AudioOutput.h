#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Fills one block of the output on the audio thread. It must neither
// allocate, lock nor block.
class AudioRenderer {
public:
    virtual ~AudioRenderer() = default;
    // Overwrites `frames` samples of each of the two channel buffers.
    virtual void render(float* left, float* right, int frames) noexcept = 0;
};

// A stereo 32-bit float stream to the default output device.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // The device's rate in Hz; 0 when it is not known.
    virtual double deviceRate() const = 0;
    // Opens the stream at `sampleRate` with blocks of about `bufferFrames`
    // and starts calling the renderer, which must outlive the stream. False
    // with the reason in `error` when it cannot.
    virtual bool start(AudioRenderer* renderer, double sampleRate, int bufferFrames, QString* error) = 0;
    // Closes the stream; the renderer is not called afterwards.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // The sound goes to the computer's own speakers (not headphones, not an
    // external device).
    virtual bool onBuiltInSpeakers() const = 0;

    // The output device changed; delivered on the main thread.
    std::function<void()> onConfigurationChange;

    // The sound server's stream (loaded on first use); one that fails to
    // start when the server cannot be reached.
    static std::unique_ptr<AudioOutput> make();
};

// Sound files and rate conversion for the recorded layers.
class AudioFiles {
public:
    virtual ~AudioFiles() = default;

    struct Audio {
        double sampleRate = 0;
        int channels = 0;
        std::vector<float> samples; // interleaved
        qint64 frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    };

    // The whole file, decoded to float; frames counted before decoding.
    struct Info {
        double sampleRate = 0;
        int channels = 0;
        qint64 frames = 0;
    };
    virtual bool info(const QString& path, Info* info) = 0;
    // Reads `count` frames from `start` (fewer at the end); false when the
    // file cannot be opened.
    virtual bool read(const QString& path, qint64 start, qint64 count, Audio* out) = 0;
    // Streams the file through `block` frames at a time.
    virtual bool scan(const QString& path, qint64 block,
                      const std::function<void(const float* samples, qint64 frames)>& each, Info* info) = 0;
    // Writes a lossless loop file (Core Audio Format, Apple Lossless 16 bit).
    virtual bool writeLossless(const QString& path, const Audio& audio) = 0;
    // Converts to another rate; the input unchanged when the rates match.
    virtual Audio resample(const Audio& audio, double rate) = 0;

    // The files library (loaded on first use); none() when it is missing.
    static AudioFiles& system();
    // Files that read nothing and write nothing.
    static AudioFiles& none();
};
