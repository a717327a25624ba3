#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One side of the sound server's audio, read as its own stream at 16 kHz
// mono: the default source (the microphone) or the monitor of the default
// sink (what the computer plays). Buffers arrive on a worker thread.
class AudioCapture {
public:
    enum class Side { microphone, output };
    static constexpr int sampleRate = 16000;
    // Called on the capture's worker thread; never after stop() returned.
    using Sink = std::function<void(const float* samples, qsizetype count)>;

    struct Result {
        bool ok = false;
        QString error;              // the failure to show when not ok
        bool echoCancelled = false; // the microphone went through the server's echo canceller
    };

    // Implementations stop when destroyed.
    virtual ~AudioCapture() = default;
    // Starts reading; blocks at most a few seconds for the server. With
    // `echoCancel` the microphone is read from an echo-cancelling source
    // when the server can load one (the result says whether it did).
    virtual Result start(Side side, bool echoCancel, Sink sink) = 0;
    // Ends the stream; the sink is not called once it returns. Safe to repeat.
    virtual void stop() = 0;
};

// A program recording from the sound server (one of its source outputs).
struct RecordingClient {
    qint64 pid = 0; // 0 when the client does not say
    QString binary; // the program's binary name, e.g. "firefox"
    bool operator==(const RecordingClient&) const = default;
};

// The sound server as a whole: captures and the programs recording now.
class SoundServer {
public:
    virtual ~SoundServer() = default;
    virtual std::unique_ptr<AudioCapture> makeCapture() = 0;
    // The programs recording audio input now, in the server's order; nothing
    // when the server cannot be asked.
    virtual std::optional<QList<RecordingClient>> recordingClients() = 0;

    // Over libpulse, loaded on first use.
    static SoundServer& system();
};
