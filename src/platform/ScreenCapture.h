#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What one stretch of a recording captures.
struct CaptureSettings {
    QRect area;         // in X root-window pixels; unused for a PipeWire stream
    QSize size;         // the encoded frame size, both sides even
    int framesPerSecond = 60;
    bool microphone = false;
    QString microphoneDevice; // empty: the default input
    bool systemAudio = false; // the monitor of the default output
    // A screen shared through the desktop portal (Wayland sessions): the
    // PipeWire remote and the stream's node; -1: the X screen instead.
    int pipewireFd = -1;
    quint32 pipewireNode = 0;
    // The audio tracks each segment file holds, microphone first.
    int audioTracks() const { return int(microphone) + int(systemAudio); }
    bool operator==(const CaptureSettings&) const = default;
};

// One segment file being written. Signals arrive on the main thread.
class CaptureSegment : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CaptureSegment() override = default;
    // Ends the file: the end of stream runs through and finished() follows
    // once the file is complete.
    virtual void finish() = 0;

Q_SIGNALS:
    // The capture is running: its first frame is kept in the file, taken
    // `secondsAgo` before this is told.
    void started(double secondsAgo = 0.0);
    // The file is complete (after finish(), or when the capture ended by
    // itself).
    void finished();
    // The capture could not start or broke off; the file may be incomplete.
    void failed(const QString& reason);
};

struct AudioInput {
    QString id;
    QString name;
    bool operator==(const AudioInput&) const = default;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Starts writing `path`; nothing (with `error` set) when the capture
    // cannot be built at all.
    virtual std::unique_ptr<CaptureSegment> record(const CaptureSettings& settings, const QString& path,
                                                   QString* error) = 0;
    // Joins the segments (each holding `audioTracks` audio tracks) into
    // `destination`: the video passed through, every audio track mixed into
    // one stereo AAC track. Runs off the main thread; `done` gets nothing on
    // success or the reason of the failure, on the main thread.
    virtual void assemble(const QStringList& segments, int audioTracks, const QString& destination,
                          std::function<void(std::optional<QString> error)> done) = 0;
    // The sound server's inputs, monitors of outputs left out.
    virtual QList<AudioInput> microphones() = 0;
    // Whether the computer's audio (the monitor of an output) can be
    // recorded now; false without a sound server. A back-end that cannot
    // tell says yes.
    virtual bool systemAudioAvailable() { return true; }

    // Over GStreamer, in the desktop services library.
    static ScreenCapture& system();
};
