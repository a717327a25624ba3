/*
 * Plays synthesised and recorded layers through one output. set() sends a layer without a file to
 * the synth bank; one with a file is analysed and resampled on a pool thread, cached, and given a
 * player in one of a fixed number of slots. The main thread owns players and timers, while
 * render() reaches recorded voices only through the atomic slots. Voices taken out of a slot wait
 * in retired_ until the epoch counter lets them go. Gains count only after a successful start().
 */
#include "backdrop/BackdropAudio.h"

#include "platform/Clock.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThreadPool>

#include <algorithm>

BackdropAudio::BackdropAudio(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    // rampTick() assumes 0.05 s per step, so this interval and that constant must change together.
    rampTimer_.setInterval(50);
    connect(&rampTimer_, &QTimer::timeout, this, &BackdropAudio::rampTick);
}

BackdropAudio::~BackdropAudio() {
    stop();
}

QHash<QString, BackdropAudio::Loaded>& BackdropAudio::cache() {
    // Shared by all instances and kept across stop(). Only main-thread code touches it, so it has
    // no lock.
    static QHash<QString, Loaded> loaded;
    return loaded;
}

std::optional<RecordingAnalysis> BackdropAudio::cachedAnalysis(const QString& file) {
    const auto it = cache().constFind(file);
    if (it == cache().cend())
        return std::nullopt;
    return it->analysis;
}

bool BackdropAudio::running() const {
    return output_ && output_->running();
}

bool BackdropAudio::start(bool lowPower) {
    if (running())
        return true;
    // An output may exist but no longer run. Its players and bank were built for the old sample
    // rate and go first.
    stop();
    std::unique_ptr<AudioOutput> output = services_.output ? services_.output() : AudioOutput::make();
    double rate = output->deviceRate();
    // The negated test also catches NaN: 44100 stays, 0 or NaN becomes 48000.
    if (!(rate > 8000))
        rate = 48000;
    const int64_t seconds = services_.clock ? services_.clock->now().toSecsSinceEpoch() : 0;
    // Made before output->start(), because render() may be called as soon as the output runs.
    bank_ = std::make_unique<SynthBank>(float(rate), seconds);
    QPointer<BackdropAudio> self(this);
    // The handler is looked up when the change happens, so it can be assigned after start().
    output->onConfigurationChange = [self] {
        if (self && self->onConfigurationChange)
            self->onConfigurationChange();
    };
    QString error;
    if (!output->start(this, rate, lowPower ? 4096 : 2048, &error)) {
        systemLog(QString::fromLatin1(logPrefix) + error);
        bank_.reset();
        return false;
    }
    // Stored only on success, so running() stays false after a failure.
    output_ = std::move(output);
    return true;
}

void BackdropAudio::stop() {
    rampTimer_.stop();
    // The output ends first, since render() reads the bank and voices released below.
    if (output_)
        output_->stop();
    for (auto& player : players_)
        stopPlayer(*player);
    players_.clear();
    // A load still under way then finds no entry: it fills the cache but starts no player unless
    // set() asked again.
    pending_.clear();
    output_.reset();
    bank_.reset();
    // Nothing renders any more.
    retired_.clear();
}

void BackdropAudio::set(const QString& id, const QString& file, float gain, float ramp) {
    if (file.isEmpty()) {
        // Without a bank the gain is dropped, so synthesised gains must be set again after
        // start().
        if (const auto index = SynthBank::voiceIndex(id); index && bank_ && *index < bank_->count()) {
            bank_->setRamp(*index, std::max(ramp, 0.02f));
            bank_->setTarget(*index, gain);
        }
        return;
    }
    if (!running())
        return;
    // Only the goal changes here; rampTick() moves the volume. The 0.05 floor prevents a division
    // by zero there and makes the shortest fade a single step.
    if (const auto it = players_.constFind(id); it != players_.cend()) {
        (*it)->target = gain;
        (*it)->ramp = std::max(ramp, 0.05f);
        if (!rampTimer_.isActive())
            rampTimer_.start();
        return;
    }
    // Replaces the wish without a second load. A gain of 0 is kept too, and then no player starts
    // when the load ends.
    if (const auto it = pending_.find(id); it != pending_.end()) {
        *it = Pending{gain, ramp};
        return;
    }
    if (!(gain > 0))
        return;
    const auto cached = cache().constFind(file);
    // Cached samples fit one rate only: after a switch from 48000 to 44100 the recording is loaded
    // again.
    if (cached != cache().cend() && cached->audio && cached->audio->sampleRate == double(bank_->sampleRate())) {
        // A new player starts at volume 0, and the repeated set() finds it and begins the fade.
        // With no slot free, the gain is not kept.
        if (!startPlayer(id, *cached))
            return;
        set(id, file, gain, ramp);
        return;
    }
    pending_.insert(id, Pending{gain, ramp});
    load(id, file);
}

void BackdropAudio::load(const QString& id, const QString& file) {
    AudioFiles* files = services_.files ? services_.files : &AudioFiles::system();
    const QString cacheDir = services_.cacheDir;
    const RecordingStyle style = RecordingStyle::of(id);
    // Read here so that the worker never touches bank_, which stop() may delete meanwhile.
    const double rate = bank_->sampleRate();
    QPointer<BackdropAudio> self(this);
    QThreadPool::globalInstance()->start([self, files, cacheDir, style, rate, id, file] {
        std::optional<Loaded> loaded;
        if (auto analysis = RecordingAnalysis::analyse(file, *files)) {
            QString play = file;
            if (style.kind == RecordingStyle::Kind::loop)
                play = RecordingAnalysis::preparedLoop(*analysis, style.crossfade, cacheDir, *files);
            // Events and phrases cut the recording itself.
            const QString source = style.kind == RecordingStyle::Kind::loop ? play : file;
            AudioFiles::Audio audio;
            AudioFiles::Info info;
            if (files->info(source, &info) && files->read(source, 0, info.frames, &audio))
                loaded = Loaded{*analysis, play,
                                std::make_shared<const AudioFiles::Audio>(files->resample(audio, rate))};
        }
        // Posted to the application object, not to self, so the result reaches the cache even if
        // this object is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, loaded, id, file] {
                if (loaded)
                    cache().insert(file, *loaded);
                if (!self)
                    return;
                const auto it = self->pending_.constFind(id);
                if (it != self->pending_.cend()) {
                    const Pending p = *it;
                    // Erased before set(), which would otherwise take its pending branch and
                    // return without starting a player. After a failed load the wish is gone, and
                    // a later set() tries again.
                    self->pending_.erase(it);
                    if (loaded)
                        self->set(id, file, p.gain, p.ramp);
                }
                Q_EMIT self->recordingLoaded(id);
            },
            Qt::QueuedConnection);
    });
}

bool BackdropAudio::startPlayer(const QString& id, const Loaded& loaded) {
    reclaim();
    int slot = -1;
    for (int i = 0; i < kSlots; ++i)
        if (!slots_[size_t(i)].load()) {
            slot = i;
            break;
        }
    if (slot < 0)
        return false;
    const RecordingStyle style = RecordingStyle::of(id);
    // Events and phrases cut the recording: positions of the analysis; a
    // prepared loop starts at its first frame.
    RecordingAnalysis analysis = loaded.analysis;
    auto player = std::make_shared<Player>();
    player->voices = std::make_shared<RecordingVoices>(*loaded.audio, analysis, style,
                                                       QRandomGenerator::global()->generate());
    player->slot = slot;
    // Release pairs with the acquire in render(), so the audio thread sees fully built voices.
    slots_[size_t(slot)].store(player->voices.get(), std::memory_order_release);
    players_.insert(id, player);
    // Styles with gaps above 10 s wait 4 to 12 s for their first event, others 50 ms.
    if (player->voices->style().kind == RecordingStyle::Kind::events)
        scheduleEvent(id, style.maxGap > 10 ? QRandomGenerator::global()->bounded(8.0) + 4 : 0.05);
    return true;
}

void BackdropAudio::scheduleEvent(const QString& id, double delay) {
    const auto it = players_.constFind(id);
    if (it == players_.cend())
        return;
    Player& player = **it;
    if (!player.events) {
        player.events = std::make_unique<QTimer>();
        player.events->setSingleShot(true);
        // The player owns the timer, so a shared_ptr in the handler would form a cycle and keep
        // both alive.
        std::weak_ptr<Player> weak = *it;
        connect(player.events.get(), &QTimer::timeout, this, [this, weak, id] {
            const auto p = weak.lock();
            if (!p)
                return;
            const RecordingStyle& s = p->voices->style();
            auto* random = QRandomGenerator::global();
            const float pan = float(random->bounded(2.0) - 1) * s.panSpread;
            const float gain = float(0.55 + random->bounded(0.45));
            const float rate = s.rateSpread > 0 ? 1 + float(random->bounded(2.0) - 1) * s.rateSpread : 1.f;
            p->voices->fire(pan, gain, rate);
            // Restarts the same single-shot timer. With gaps of 3 and 8 the next event comes after
            // 3 to 8 s; the 0.001 floor keeps a maximum below the minimum from shortening the
            // wait.
            scheduleEvent(id, s.minGap + random->bounded(std::max(s.maxGap - s.minGap, 0.001)));
        });
    }
    player.events->start(int(delay * 1000));
}

void BackdropAudio::stopPlayer(Player& player) {
    if (player.events)
        player.events->stop();
    if (player.slot >= 0) {
        // The slot is emptied before the epoch is noted; in the other order a block starting in
        // between could take voices already marked as unheld.
        slots_[size_t(player.slot)].store(nullptr, std::memory_order_release);
        retired_.push_back(Retired{player.voices, epoch_.load()});
        player.slot = -1;
    }
}

// The epoch is odd while render() runs: voices retired at 7 stay until it reaches 8, those retired
// at 6 go at once.
void BackdropAudio::reclaim() {
    const uint64_t now = epoch_.load();
    // Retired between blocks: no block holds it. Retired during one: free
    // once that block has ended.
    std::erase_if(retired_, [now](const Retired& r) { return r.epoch % 2 == 0 || now > r.epoch; });
}

void BackdropAudio::rampTick() {
    bool moving = false;
    for (auto it = players_.begin(); it != players_.end();) {
        Player& p = **it;
        // With ramp 2 a step is 0.025, so 0 to 0.5 takes 20 ticks, or 1 s. The clamp shortens the
        // last step to what remains.
        const float step = 0.05f / p.ramp;
        p.volume += std::clamp(p.target - p.volume, -step, step);
        p.voices->volume.store(p.volume, std::memory_order_relaxed);
        if (p.volume != p.target)
            moving = true;
        // A faded-out layer gives its slot back. Turning it up later makes a new player.
        if (p.volume == p.target && p.target == 0) {
            stopPlayer(p);
            it = players_.erase(it);
            continue;
        }
        ++it;
    }
    reclaim();
    if (!moving)
        rampTimer_.stop();
}

std::optional<BackdropAudio::PlayerState> BackdropAudio::player(const QString& id) const {
    const auto it = players_.constFind(id);
    if (it == players_.cend())
        return std::nullopt;
    return PlayerState{(*it)->volume, (*it)->target, (*it)->ramp};
}

// A player counts as sound even at volume 0, until rampTick() removes it; a pending load doesn't
// count.
bool BackdropAudio::isSilent() const {
    return (!bank_ || bank_->isSilent()) && players_.isEmpty();
}

bool BackdropAudio::onBuiltInSpeakers() const {
    return output_ && output_->onBuiltInSpeakers();
}

void BackdropAudio::render(float* left, float* right, int frames) noexcept {
    epoch_.fetch_add(1, std::memory_order_acq_rel);
    if (bank_) {
        bank_->render(left, right, frames);
    } else if (frames > 0) {
        // The voices add to what is in the buffers, so these must be cleared when no bank fills
        // them.
        std::fill_n(left, frames, 0.f);
        std::fill_n(right, frames, 0.f);
    }
    bool recorded = false;
    for (auto& slot : slots_)
        if (RecordingVoices* voices = slot.load(std::memory_order_acquire)) {
            voices->render(left, right, frames);
            recorded = true;
        }
    // Recorded layers on top of the bank can exceed full scale; the bank's output alone passes
    // unchanged.
    if (recorded)
        for (int i = 0; i < frames; ++i) {
            left[i] = synth::softClip(left[i]);
            right[i] = synth::softClip(right[i]);
        }
    epoch_.fetch_add(1, std::memory_order_acq_rel);
}
