#pragma once

#include "meetings/Meeting.h"

#include <QDateTime>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Clock;
class MeetingTranscriber;
class SpeechEngine;
class SpeechRecognizer;
struct SpeechHypothesis;

// One side's recogniser: audio from its capture thread is queued under a
// lock and decoded on the source's own thread, so capture never waits for
// the decoder; results come out on the main thread, stamped on the
// meeting's timeline.
class SpeechSource {
public:
    // `deliver` is called on the main thread (queued to `context`).
    SpeechSource(Speaker speaker, SpeechEngine& engine, const QString& language,
                 const QStringList& vocabulary, const QDateTime& origin, const Clock& clock, QObject* context,
                 std::function<void(Speaker, const SpeechHypothesis&)> deliver);
    ~SpeechSource();

    bool valid() const { return recognizer_ != nullptr; }
    Speaker speaker() const { return speaker_; }
    // From any one thread at a time.
    void feed(const float* samples, qsizetype count);
    // Ends the audio: what is queued is decoded and the last result
    // delivered (blocking; run off the main thread).
    void finish();
    // Results that come after this are dropped.
    void cancel();
    bool fed() const;

private:
    void deliverResult(const SpeechHypothesis& hypothesis);
    void decode();

    Speaker speaker_;
    QDateTime origin_;
    const Clock& clock_;
    QPointer<QObject> context_;
    std::function<void(Speaker, const SpeechHypothesis&)> deliver_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    // A buffer and the offset of meeting time over stream time it was fed with.
    struct Chunk {
        std::vector<float> samples;
        double offset;
    };
    std::deque<Chunk> queue_;
    std::unique_ptr<SpeechRecognizer> recognizer_;
    std::thread worker_;
    double streamSeconds_ = 0;  // audio fed so far
    double offset_ = 0;         // meeting time minus stream time
    double decodingOffset_ = 0; // the offset of the chunk being decoded (worker only)
    bool fed_ = false;
    bool cancelled_ = false;
    bool finished_ = false;
    bool ended_ = false; // the worker has decoded everything and stopped
};
