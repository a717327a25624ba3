/*
 * Passes audio through a queue to a worker thread and posts the recognized text back to the
 * context's thread. feed stores each buffer with its time offset, decode hands it to the
 * recognizer with the lock released, and deliverResult adds that offset to the result. One mutex
 * guards the queue and flags, and one condition variable serves both directions: it wakes the
 * worker and tells finish that the worker has ended.
 */
#include "meetings/SpeechSource.h"

#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "platform/SpeechRecognizer.h"

#include <QMetaObject>

SpeechSource::SpeechSource(Speaker speaker, SpeechEngine& engine, const QString& language,
                           const QStringList& vocabulary, const QDateTime& origin, const Clock& clock,
                           QObject* context, std::function<void(Speaker, const SpeechHypothesis&)> deliver)
    : speaker_(speaker), origin_(origin), clock_(clock), context_(context), deliver_(std::move(deliver)) {
    recognizer_ = engine.make(language, vocabulary, [this](const SpeechHypothesis& h) { deliverResult(h); });
    // Without a recognizer no worker starts, and feed and finish return at once.
    if (recognizer_)
        worker_ = std::thread([this] { decode(); });
}

SpeechSource::~SpeechSource() {
    {
        std::lock_guard guard(lock_);
        // finished_ ends the worker's wait and cancelled_ makes it skip the final flush. The lock
        // is released before the join because the worker needs it to leave, and the recognizer
        // goes last because the worker uses it unlocked.
        finished_ = true;
        cancelled_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
    recognizer_.reset();
}

void SpeechSource::feed(const float* samples, qsizetype count) {
    if (count <= 0)
        return;
    std::lock_guard guard(lock_);
    if (!recognizer_ || finished_)
        return;
    const double duration = double(count) / AudioCapture::sampleRate;
    // Where this audio began by the wall clock; a stream that fell behind by
    // more than a second (paused, or silent for a while) is moved up to it.
    const double estimate = double(origin_.msecsTo(clock_.now())) / 1000.0 - duration;
    // For example, 10 s after the origin a 0.5 s buffer began at 9.5; with 4 s streamed and offset
    // 0 the gap is 5.5, so the offset becomes 5.5. It never moves back.
    if (estimate - (streamSeconds_ + offset_) > 1.0)
        offset_ = estimate - streamSeconds_;
    queue_.push_back({std::vector<float>(samples, samples + count), offset_});
    streamSeconds_ += duration;
    fed_ = true;
    wake_.notify_one();
}

void SpeechSource::decode() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return !queue_.empty() || finished_; });
        if (queue_.empty()) {
            // Everything fed is decoded: the last words come out.
            const bool flush = fed_ && !cancelled_;
            guard.unlock();
            if (flush)
                recognizer_->finish();
            guard.lock();
            ended_ = true;
            wake_.notify_all();
            return;
        }
        Chunk chunk = std::move(queue_.front());
        queue_.pop_front();
        // Released while decoding, since deliverResult takes the same non-recursive mutex on this
        // thread and feed must not wait for the decoder.
        guard.unlock();
        decodingOffset_ = chunk.offset;
        recognizer_->feed(chunk.samples.data(), qsizetype(chunk.samples.size()));
        guard.lock();
    }
}

void SpeechSource::finish() {
    std::unique_lock guard(lock_);
    if (!recognizer_)
        return;
    finished_ = true;
    wake_.notify_all();
    wake_.wait(guard, [this] { return ended_; });
}

void SpeechSource::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    queue_.clear();
    wake_.notify_all();
}

bool SpeechSource::fed() const {
    std::lock_guard guard(lock_);
    return fed_;
}

// On the worker, while it decodes.
void SpeechSource::deliverResult(const SpeechHypothesis& hypothesis) {
    {
        std::lock_guard guard(lock_);
        if (cancelled_)
            return;
    }
    if (!context_)
        return;
    SpeechHypothesis stamped = hypothesis;
    stamped.start += decodingOffset_;
    stamped.end += decodingOffset_;
    const Speaker speaker = speaker_;
    // The queued call holds copies and not this, so it can still run after the source is
    // destroyed.
    auto deliver = deliver_;
    QMetaObject::invokeMethod(
        context_.data(), [deliver, speaker, stamped] { deliver(speaker, stamped); }, Qt::QueuedConnection);
}
