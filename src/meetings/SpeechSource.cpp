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
}

SpeechSource::~SpeechSource() {
    std::lock_guard guard(lock_);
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
    if (estimate - (streamSeconds_ + offset_) > 1.0)
        offset_ = estimate - streamSeconds_;
    recognizer_->feed(samples, count);
    streamSeconds_ += duration;
    fed_ = true;
}

void SpeechSource::finish() {
    std::lock_guard guard(lock_);
    if (!recognizer_ || finished_)
        return;
    finished_ = true;
    if (fed_)
        recognizer_->finish();
}

void SpeechSource::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
}

bool SpeechSource::fed() const {
    std::lock_guard guard(lock_);
    return fed_;
}

// Runs under lock_ (inside feed or finish).
void SpeechSource::deliverResult(const SpeechHypothesis& hypothesis) {
    if (cancelled_ || !context_)
        return;
    SpeechHypothesis stamped = hypothesis;
    stamped.start += offset_;
    stamped.end += offset_;
    const Speaker speaker = speaker_;
    auto deliver = deliver_;
    QMetaObject::invokeMethod(
        context_.data(), [deliver, speaker, stamped] { deliver(speaker, stamped); }, Qt::QueuedConnection);
}
