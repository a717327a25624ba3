#include "platform/linux/desktop/SphinxRecognizer.h"

#include "platform/AudioCapture.h"

#include <pocketsphinx.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// "en-us" on disk is "en-US" here.
QString languageOf(const QString& folder) {
    const QStringList parts = folder.split(u'-');
    if (parts.size() != 2)
        return folder;
    return parts[0].toLower() + u'-' + parts[1].toUpper();
}

struct ModelFiles {
    QString hmm, lm, dict;
};

std::optional<ModelFiles> filesOf(const QString& root, const QString& name) {
    const QDir dir(QDir(root).filePath(name));
    ModelFiles files{dir.filePath(name), dir.filePath(name + QStringLiteral(".lm.bin")),
                     dir.filePath(QStringLiteral("cmudict-") + name + QStringLiteral(".dict"))};
    if (!QFileInfo(files.dict).exists()) {
        const QStringList dicts = dir.entryList({QStringLiteral("*.dict")}, QDir::Files);
        if (dicts.isEmpty())
            return std::nullopt;
        files.dict = dir.filePath(dicts.first());
    }
    if (!QFileInfo(files.hmm).isDir() || !QFileInfo(files.lm).exists())
        return std::nullopt;
    return files;
}

// One decoder; an utterance starts when the decoder hears speech and ends
// with the silence after it.
class SphinxRecognizer final : public SpeechRecognizer {
public:
    SphinxRecognizer(ps_decoder_t* decoder, Results results)
        : decoder_(decoder), results_(std::move(results)) {
        ps_start_utt(decoder_);
    }
    ~SphinxRecognizer() override { ps_free(decoder_); }

    void feed(const float* samples, qsizetype count) override {
        // Digital silence (an output that plays nothing) before an utterance
        // is left out, to the sample: it misleads the decoder's noise estimate
        // and its speech detection.
        if (!inSpeech_ && uttFed_ == 0 && pending_.empty()) {
            qsizetype first = 0;
            while (first < count && std::abs(samples[first]) < 0.0012f)
                ++first;
            fed_ += double(first) / AudioCapture::sampleRate;
            uttStart_ = fed_;
            samples += first;
            count -= first;
        }
        // The decoder then gets blocks of one size counted from where the
        // sound began, so the same sound is heard the same way however the
        // capture happened to cut it.
        pending_.insert(pending_.end(), samples, samples + count);
        std::size_t used = 0;
        while (pending_.size() - used >= block) {
            const bool restarted = feedBlock(pending_.data() + used);
            used += block;
            if (restarted) {
                // Back to silence: what follows is trimmed again.
                fed_ += double(pending_.size() - used) / AudioCapture::sampleRate;
                used = pending_.size();
                uttStart_ = fed_;
            }
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
    }

    void finish() override {
        // The last words may lie in a part block: completed with silence.
        if (!pending_.empty() && (inSpeech_ || uttFed_ > 0)) {
            pending_.resize(block, 0.0f);
            feedBlock(pending_.data());
        }
        pending_.clear();
        endUtterance(false);
    }

private:
    static constexpr std::size_t block = 1024; // 64 ms

    // One block; true when the utterance was restarted over silence.
    bool feedBlock(const float* samples) {
        const qsizetype count = qsizetype(block);
        if (!inSpeech_ && uttFed_ > 0) {
            float peak = 0;
            for (qsizetype i = 0; i < count; ++i)
                peak = std::max(peak, std::abs(samples[i]));
            if (peak < 0.0012f) {
                fed_ += double(count) / AudioCapture::sampleRate;
                ps_end_utt(decoder_);
                ps_start_utt(decoder_);
                uttFed_ = 0;
                uttStart_ = fed_;
                return true;
            }
        }
        uttFed_ += count;
        buffer_.resize(std::size_t(count));
        // A least-significant bit of noise: the decoder's features take the
        // logarithm of the frame energy, which exact silence inside speech breaks.
        for (qsizetype i = 0; i < count; ++i) {
            dither_ = dither_ * 1664525u + 1013904223u;
            const float noise = float(int(dither_ >> 30) - 1) * 0.5f;
            buffer_[std::size_t(i)] =
                int16(std::clamp(std::lround(samples[i] * 32767.0f + noise), -32768l, 32767l));
        }
        ps_process_raw(decoder_, buffer_.data(), buffer_.size(), FALSE, FALSE);
        fed_ += double(count) / AudioCapture::sampleRate;
        const bool speech = ps_get_in_speech(decoder_);
        if (speech && !inSpeech_)
            inSpeech_ = true;
        if (inSpeech_) {
            int32 score = 0;
            if (const char* hyp = ps_get_hyp(decoder_, &score); hyp && *hyp) {
                const QString text = QString::fromUtf8(hyp);
                if (text != lastPartial_) {
                    lastPartial_ = text;
                    results_({text, false, {}, uttStart_, fed_});
                }
            }
        }
        if (!speech && inSpeech_)
            endUtterance(true);
        return false;
    }

    void endUtterance(bool again) {
        ps_end_utt(decoder_);
        int32 score = 0;
        const char* hyp = ps_get_hyp(decoder_, &score);
        const QString text = hyp ? QString::fromUtf8(hyp) : QString();
        if (!text.trimmed().isEmpty() || inSpeech_) {
            SpeechHypothesis h{text, true, {}, uttStart_, fed_};
            // Where the words lie in the utterance, 100 frames a second.
            bool first = true;
            for (ps_seg_t* seg = ps_seg_iter(decoder_); seg; seg = ps_seg_next(seg)) {
                int sf = 0, ef = 0;
                ps_seg_frames(seg, &sf, &ef);
                const char* word = ps_seg_word(seg);
                if (!word || word[0] == '<' || word[0] == '[')
                    continue;
                if (first)
                    h.start = uttStart_ + sf / 100.0;
                first = false;
                h.end = uttStart_ + (ef + 1) / 100.0;
            }
            int n = 0;
            for (ps_nbest_t* nbest = ps_nbest(decoder_); nbest && n < 5; nbest = ps_nbest_next(nbest)) {
                int32 s = 0;
                const char* alt = ps_nbest_hyp(nbest, &s);
                if (!alt)
                    continue;
                const QString alternative = QString::fromUtf8(alt);
                if (alternative != text && !h.alternatives.contains(alternative)) {
                    h.alternatives.append(alternative);
                    ++n;
                }
            }
            results_(h);
        }
        inSpeech_ = false;
        lastPartial_.clear();
        uttStart_ = fed_;
        uttFed_ = 0;
        if (again)
            ps_start_utt(decoder_);
    }

    ps_decoder_t* decoder_;
    Results results_;
    std::vector<int16> buffer_;
    std::vector<float> pending_; // less than a block, waiting for the rest
    double fed_ = 0;
    double uttStart_ = 0;
    qsizetype uttFed_ = 0; // samples in the current utterance
    quint32 dither_ = 1;
    bool inSpeech_ = false;
    QString lastPartial_;
};

} // namespace

SphinxEngine::SphinxEngine(const QString& models)
    : folder_(models.isEmpty() ? QStringLiteral(MODELDIR) : models) {}

bool SphinxEngine::available() {
    return !languages().isEmpty();
}

QStringList SphinxEngine::languages() {
    QStringList out;
    for (const QString& name : QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (filesOf(folder_, name))
            out.append(languageOf(name));
    return out;
}

std::unique_ptr<SpeechRecognizer> SphinxEngine::make(const QString& language, const QStringList& vocabulary,
                                                     SpeechRecognizer::Results results) {
    // The decoder takes words only with their pronunciation: vocabulary that
    // its dictionary lacks cannot be added, and it has no keyword boost in
    // the n-gram search, so the vocabulary only serves the proofreading.
    Q_UNUSED(vocabulary);
    const auto files = filesOf(folder_, language.toLower());
    if (!files)
        return nullptr;
    const QByteArray hmm = files->hmm.toUtf8(), lm = files->lm.toUtf8(), dict = files->dict.toUtf8();
    cmd_ln_t* config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                    dict.constData(), "-logfn", "/dev/null", "-samprate", "16000", nullptr);
    if (!config)
        return nullptr;
    ps_decoder_t* decoder = ps_init(config);
    cmd_ln_free_r(config);
    if (!decoder)
        return nullptr;
    return std::make_unique<SphinxRecognizer>(decoder, std::move(results));
}

// Found by name once the program loads the media library.
extern "C" Q_DECL_EXPORT SpeechEngine* tallyo_desktop_speech_engine() {
    return new SphinxEngine();
}
