/*
 * Measures recorded sounds and plays them as loops, phrases or single shots. The meter reduces a
 * file to one level per 50 ms block, and from those levels come the gain, the audible span and the
 * quiet cuts. For looping, the audible span can be written to a cache file whose end runs into its
 * own beginning. RecordingVoices combines decoded audio with the analysis and mixes its voices
 * into the output buffers. The main thread reaches the renderer through the atomic volume and a
 * small shot queue, so rendering takes no lock.
 */
#include "backdrop/Recording.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>

// An id outside the catalogue gets the same style as a catalogue sound without a case of its own.
// Thunder carries gaps of 25 to 75 seconds and two voices, so one shot can overlap another.
RecordingStyle RecordingStyle::of(const QString& id) {
    const auto sound = backdropSound(id);
    if (!sound)
        return loop(true, 1);
    switch (*sound) {
    case BackdropSound::thunder:
        return events(25, 75, 2, 0.6f, 0.04f);
    case BackdropSound::crickets:
        return events(0.3, 2.2, 3, 0.8f, 0.06f);
    case BackdropSound::fire:
        return loop(true, 2);
    case BackdropSound::clock:
        return loop(false, 1);
    case BackdropSound::keyboard:
        return phrases(1);
    default:
        return loop(true, 1);
    }
}

int64_t RecordingAnalysis::blockLength(double sampleRate) {
    return std::max<int64_t>(1, int64_t(sampleRate * 0.05));
}

void RecordingAnalysis::Meter::feed(const float* samples, int64_t frames) {
    if (frames <= 0 || channels_ <= 0)
        return;
    double sum = 0;
    const int64_t count = frames * channels_;
    for (int64_t i = 0; i < count; ++i) {
        const float s = samples[i];
        sum += double(s) * double(s);
        peak_ = std::max(peak_, std::abs(s));
    }
    // Dividing by the samples really fed keeps a short last block comparable with full ones. The
    // floor of -120 dB avoids log10(0), which would put minus infinity among the levels.
    const double meanSquare = sum / double(count);
    levels_.push_back(meanSquare <= 1e-12 ? -120.f : float(10 * std::log10(meanSquare)));
}

std::optional<RecordingAnalysis> RecordingAnalysis::Meter::finish(const QString& url, int64_t length) const {
    if (levels_.empty() || !(peak_ > 0))
        return std::nullopt;
    const int64_t B = blockLength(sampleRate_);
    std::vector<float> sorted = levels_;
    std::sort(sorted.begin(), sorted.end());
    const float loudest = sorted.back();
    const float median = sorted[sorted.size() / 2];
    const float p10 = sorted[sorted.size() / 10];

    // With a median of -30 dB and a loudest block of -20 dB this is max(-42, -65) = -42 dB. It
    // never exceeds the loudest block, so at least one block passes and first <= last holds below.
    const float t1 = std::max(median - 12, loudest - 45);
    size_t first = 0, last = 0;
    bool found = false;
    for (size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] >= t1) {
            if (!found)
                first = i;
            last = i;
            found = true;
        }
    }

    double power = 0;
    int counted = 0;
    for (size_t i = first; i <= last; ++i) {
        // Averages power, not decibels, and leaves out blocks 40 dB or more under the loudest so
        // that pauses don't drag the loudness down.
        if (levels_[i] > loudest - 40) {
            power += std::pow(10.0, double(levels_[i]) / 10);
            ++counted;
        }
    }
    const double mean = counted ? power / counted : 0;
    const double loudness = 10 * std::log10(std::max(mean, 1e-12));
    // Aims at -20 dB loudness but lets the peak rise to at most +8 dB. At a loudness of -35 dB and
    // a peak of 1.0 the choice is min(15, 8), so the gain is 8 dB.
    const double gain = std::min(-20 - loudness, (-20 * std::log10(double(peak_)) - 1) + 9);

    const float t2 = std::max(median - 8, p10 + 3);
    QList<int64_t> cuts;
    bool loud = true;
    size_t quietFrom = 0;
    for (size_t i = first; i <= last; ++i) {
        if (loud && levels_[i] <= t2) {
            quietFrom = i;
            loud = false;
        } else if (!loud && levels_[i] > t2) {
            // A cut is the middle of a quiet run that has ended. At 48 kHz a block is 2400 frames,
            // so quiet blocks 10 to 13 followed by a loud block 14 give 12 * 2400 + 1200 = 30000.
            // A run still quiet at the last audible block yields no cut.
            cuts << int64_t((quietFrom + i) / 2) * B + B / 2;
            loud = true;
        }
    }

    RecordingAnalysis a;
    a.url = url;
    a.length = length;
    a.sampleRate = sampleRate_;
    a.gain = float(std::clamp(gain, -24.0, 24.0));
    a.start = int64_t(first) * B;
    // The last block may be partial, so its nominal end can lie past the file.
    a.end = std::min(int64_t(last + 1) * B, length);
    a.cuts = cuts;
    return a;
}

std::optional<RecordingAnalysis> RecordingAnalysis::analyse(const QString& url, AudioFiles& files) {
    AudioFiles::Info info;
    if (!files.info(url, &info) || info.frames < 1 || info.channels <= 0)
        return std::nullopt;
    Meter meter(info.sampleRate, info.channels);
    // The scan must use the same block length as finish(), which turns block indices back into
    // frame positions.
    if (!files.scan(url, blockLength(info.sampleRate),
                    [&meter](const float* samples, qint64 frames) { meter.feed(samples, frames); }, &info))
        return std::nullopt;
    return meter.finish(url, info.frames);
}

std::optional<AudioFiles::Audio> RecordingAnalysis::foldLoop(const AudioFiles::Audio& part) {
    const int64_t n = part.frames();
    // The fold is 15% of the part, at most 3 seconds: 10 s folds 1.5 s and leaves 8.5 s, while 60
    // s folds 3 s and leaves 57 s.
    const int64_t x = std::min(n * 15 / 100, int64_t(part.sampleRate * 3));
    const int64_t k = n - x;
    if (k <= int64_t(part.sampleRate))
        return std::nullopt;
    const int ch = part.channels;
    AudioFiles::Audio out;
    out.sampleRate = part.sampleRate;
    out.channels = ch;
    out.samples.assign(part.samples.begin(), part.samples.begin() + k * ch);
    // The first output frame is wholly part[k], the frame that follows the loop's last one, so the
    // wrap has no jump. The sine and cosine weights keep the summed power steady while the head
    // takes over from the tail.
    for (int64_t i = 0; i < x; ++i) {
        const float t = (float(i) / float(x)) * 3.1415925f / 2;
        const float s = std::sin(t), c = std::cos(t);
        for (int j = 0; j < ch; ++j)
            out.samples[size_t(i * ch + j)] = part.samples[size_t(i * ch + j)] * s +
                                              part.samples[size_t((k + i) * ch + j)] * c;
    }
    return out;
}

QString RecordingAnalysis::preparedLoop(const RecordingAnalysis& a, bool crossfade, const QString& cacheDir,
                                        AudioFiles& files) {
    if (!crossfade)
        return a.url;
    const QFileInfo source(a.url);
    const qint64 size = source.exists() ? source.size() : 0;
    const qint64 mtime = source.exists() ? source.lastModified().toSecsSinceEpoch() : 0;
    // Size and modification time are in the name, so an edited source gets a new loop instead of
    // the stale one.
    const QString name = QStringLiteral("%1-%2-%3-x1.caf").arg(source.completeBaseName()).arg(size).arg(mtime);
    const QString final = QDir(cacheDir).filePath(name);
    if (QFileInfo::exists(final))
        return final;
    QDir().mkpath(cacheDir);
    AudioFiles::Audio part;
    const int64_t wanted = a.end - a.start;
    if (wanted <= 0 || !files.read(a.url, a.start, wanted, &part))
        return a.url;
    const auto loop = foldLoop(part);
    if (!loop)
        return a.url;
    // Written under a unique name and then renamed, so a half-written file never stands under the
    // final name. On failure the source itself is looped.
    const QString temp = QDir(cacheDir).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".caf");
    if (!files.writeLossless(temp, *loop)) {
        QFile::remove(temp);
        return a.url;
    }
    // A second writer may have won the race: its file serves as well.
    if (!QFile::rename(temp, final))
        QFile::remove(temp);
    return QFileInfo::exists(final) ? final : a.url;
}

RecordingVoices::RecordingVoices(AudioFiles::Audio audio, const RecordingAnalysis& analysis, RecordingStyle style,
                                 uint32_t seed)
    : audio_(std::move(audio)), start_(analysis.start), end_(analysis.end),
      trim_(float(std::pow(10.0, double(analysis.gain) / 20))), style_(style), rand_(seed | 1u) {
    // A recording analysed at 44.1 kHz and decoded at 48 kHz has its frame 44100 moved to 48000.
    // Clamping keeps rounded positions inside the decoded audio.
    const int64_t length = audio_.frames();
    // Positions of the analysis are at the recording's rate.
    const double scale = analysis.sampleRate > 0 ? audio_.sampleRate / analysis.sampleRate : 1;
    start_ = std::clamp<int64_t>(int64_t(double(start_) * scale), 0, length);
    end_ = std::clamp<int64_t>(int64_t(double(end_) * scale), start_, length);
    for (const int64_t c : analysis.cuts)
        cuts_.push_back(std::clamp<int64_t>(int64_t(double(c) * scale), 0, length));
    // Too few cuts would repeat the same phrases, so the whole audio loops instead. This also
    // guarantees nextPhrase() the two cuts it needs.
    if (style_.kind == RecordingStyle::Kind::phrases && cuts_.size() <= 3)
        style_ = RecordingStyle::loop(false, 1);
    const int count = std::max(style_.voices, 1);
    voices_.resize(size_t(count));
    switch (style_.kind) {
    case RecordingStyle::Kind::loop:
        for (int i = 0; i < count; ++i) {
            Voice& v = voices_[size_t(i)];
            v.from = 0;
            v.to = length;
            v.loops = true;
            v.active = length > 0;
            // Spreads the voices evenly over the loop so they don't sound in step: two voices on
            // 1000 frames start at 0 and 500.
            v.pos = double(length * i / count);
            v.pan = i == 0 ? 0.f : (i % 2 ? 0.25f : -0.25f);
        }
        break;
    case RecordingStyle::Kind::phrases:
        for (int i = 0; i < count; ++i) {
            Voice& v = voices_[size_t(i)];
            v.pan = count == 1 ? 0.f : float(i) / float(count - 1) * 0.6f - 0.3f;
            nextPhrase(v);
        }
        break;
    // These voices stay inactive until render() takes a shot from the queue.
    case RecordingStyle::Kind::events:
        break;
    }
}

// Xorshift would stay at zero forever, hence the odd seed. The upper 24 bits fit a float exactly,
// so the result is at least 0 and always below 1.
float RecordingVoices::randomUnit() noexcept {
    rand_ ^= rand_ << 13;
    rand_ ^= rand_ >> 17;
    rand_ ^= rand_ << 5;
    return float(rand_ >> 8) / float(1u << 24);
}

// Starts at a random cut and extends to later cuts until the span reaches a target of 2 to 6
// seconds, redrawn at each step. With cuts at 0, 1, 3 and 8 s and a start at 0, the 1 s span is
// too short, and 3 s is taken if the target is 3 or less; otherwise the phrase runs to 8 s.
void RecordingVoices::nextPhrase(Voice& v) noexcept {
    const int n = int(cuts_.size());
    const double r = audio_.sampleRate;
    int a = std::min(int(randomUnit() * float(n - 1)), n - 2);
    int b = a + 1;
    bool stopped = false;
    while (b < n - 1) {
        const double target = 2 + 4 * double(randomUnit());
        if (double(cuts_[size_t(b)] - cuts_[size_t(a)]) / r >= target) {
            stopped = true;
            break;
        }
        ++b;
    }
    if (!stopped)
        b = n - 1;
    // Near the last cut a phrase can be very short; the full range of cuts replaces it.
    if (double(cuts_[size_t(b)] - cuts_[size_t(a)]) / r < 0.5) {
        a = 0;
        b = n - 1;
    }
    v.from = cuts_[size_t(a)];
    v.to = cuts_[size_t(b)];
    v.pos = double(v.from);
    v.active = v.to > v.from;
}

bool RecordingVoices::fire(float pan, float gain, float rate) {
    const int head = shotHead_.load(std::memory_order_relaxed);
    const int next = (head + 1) % kShots;
    // One slot stays empty to tell full from empty, so 8 slots hold 7 shots. A full queue drops
    // the new shot and reports false.
    if (next == shotTail_.load(std::memory_order_acquire))
        return false;
    shots_[head] = Shot{pan, gain, rate};
    // The release store publishes the slot's contents together with the new head.
    shotHead_.store(next, std::memory_order_release);
    return true;
}

void RecordingVoices::render(float* left, float* right, int frames) noexcept {
    // Shots queued by the main thread start on the next voice in turn.
    for (int tail = shotTail_.load(std::memory_order_relaxed); tail != shotHead_.load(std::memory_order_acquire);
         tail = (tail + 1) % kShots) {
        const Shot& s = shots_[tail];
        Voice& v = voices_[size_t(nextVoice_)];
        nextVoice_ = (nextVoice_ + 1) % int(voices_.size());
        // Voices are taken in rotation, so a shot cuts off whatever its voice was still playing.
        v = Voice{double(start_), start_, end_, end_ > start_, false, s.pan, s.gain, s.rate};
        // The slot goes back to the producer only after its values were copied, since s refers
        // into the queue.
        shotTail_.store((tail + 1) % kShots, std::memory_order_release);
    }
    const float level = volume.load(std::memory_order_relaxed) * trim_;
    // Shots were drained first, so the queue doesn't fill up while the layer is silent. The voices
    // themselves hold their positions.
    if (level <= 0)
        return;
    const int ch = audio_.channels;
    const float* data = audio_.samples.data();
    const int second = ch > 1 ? 1 : 0;
    for (Voice& v : voices_) {
        if (!v.active)
            continue;
        // Panning only lowers the far side: a pan of 0.25 gives 0.75 left and 1 right.
        const float gl = level * v.gain * (1 - std::max(v.pan, 0.f));
        const float gr = level * v.gain * (1 + std::min(v.pan, 0.f));
        for (int i = 0; i < frames && v.active; ++i) {
            const int64_t at = int64_t(v.pos);
            const float frac = float(v.pos - double(at));
            // The interpolation partner of the segment's last frame is its first frame in a loop;
            // otherwise the last frame is repeated, so no read passes the segment.
            const int64_t after = at + 1 < v.to ? at + 1 : (v.loops ? v.from : at);
            const float* a = data + at * ch;
            const float* b = data + after * ch;
            left[i] += gl * (a[0] + frac * (b[0] - a[0]));
            right[i] += gr * (a[second] + frac * (b[second] - a[second]));
            v.pos += double(v.rate);
            if (v.pos >= double(v.to)) {
                // A loop keeps the fraction it overshot, so 100.4 in a segment of 0 to 100 becomes
                // 0.4 and the pitch stays even.
                if (v.loops)
                    v.pos = double(v.from) + (v.pos - double(v.to));
                else if (style_.kind == RecordingStyle::Kind::phrases)
                    nextPhrase(v);
                else
                    v.active = false;
            }
        }
    }
}
