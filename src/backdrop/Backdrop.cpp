/*
 * Plays a mix of background sounds and decides when and how loudly they are heard. The mix,
 * volume, presets and rules live in the store's settings and are read afresh through prefs(),
 * while this object holds the running state: playing, ducking, sleep deadline and who started the
 * sound. Changes are written to the settings first, and applyLevels() then turns them into a gain
 * per sound for the audio engine. While playing, a 4 s timer checks the sleep deadline, calls,
 * music and the time of day. A pause fades first, and a second timer stops the engine once it is
 * silent.
 */
#include "backdrop/Backdrop.h"

#include "backdrop/BackdropPacks.h"
#include "model/Json.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

double clampUnit(double v) {
    // NaN needs its own test: it is not less than 0, and std::min(v, 1.0) would return it
    // unchanged.
    if (std::isnan(v) || v < 0)
        return 0;
    return std::min(v, 1.0);
}

// Strips spaces and tabs only, so other white space such as a line break stays. For a blank text a
// reaches b, the second loop does not run and the result is empty.
QString trimmed(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t'))
        ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t'))
        --b;
    return text.mid(a, b - a);
}

} // namespace

Backdrop::Backdrop(QObject* parent) : QObject(parent) {
    watchTimer_.setInterval(4000);
    connect(&watchTimer_, &QTimer::timeout, this, &Backdrop::timerTick);
    stopTimer_.setInterval(500);
    connect(&stopTimer_, &QTimer::timeout, this, &Backdrop::stopPollTick);
    // Fills in every default and creates audio_, which the other methods use without a null check.
    configure({});
}

Backdrop::~Backdrop() = default;

// Replaces the services, filling each empty field with a default. The clock comes first because
// the audio's clock falls back on it. References from recordings() or packs() do not survive this
// call, since both are dropped and built again from the new folders on next use.
void Backdrop::configure(Services services) {
    services_ = std::move(services);
    if (!services_.clock)
        services_.clock = &Clock::system();
    if (!services_.audio.clock)
        services_.audio.clock = services_.clock;
    if (services_.audio.cacheDir.isEmpty())
        services_.audio.cacheDir =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tallyo/Backdrop");
    if (services_.resourceFolder.isEmpty())
        services_.resourceFolder = Bundle::resourceFolder() + QStringLiteral("/Backdrop");
    if (services_.packsFolder.isEmpty())
        services_.packsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                QStringLiteral("/Jorv/Backdrop");
    if (services_.packServer.isEmpty())
        services_.packServer = QStringLiteral("https://packs.tallyo.app");
    // The old engine is stopped before its replacement is built, so the two never run side by
    // side.
    if (audio_)
        audio_->stop();
    audio_ = std::make_unique<BackdropAudio>(services_.audio);
    audio_->onConfigurationChange = [this] { audioConfigurationChanged(); };
    packs_.reset();
    recordings_.reset();
}

QDateTime Backdrop::now() const {
    return services_.clock->now();
}

bool Backdrop::lowPower() const {
    return services_.lowPowerMode && services_.lowPowerMode();
}

const QMap<QString, QString>& Backdrop::recordings() const {
    if (!recordings_)
        recordings_ = BackdropLayer::recordingsIn(services_.resourceFolder);
    return *recordings_;
}

// Created on first use, and its changed signal is passed on as this object's own. The const_cast
// is there because connect() needs a non-const receiver while this method is const.
BackdropPacks& Backdrop::packs() const {
    if (!packs_) {
        packs_ = std::make_unique<BackdropPacks>(services_.packsFolder, QUrl(services_.packServer));
        connect(packs_.get(), &BackdropPacks::changed, const_cast<Backdrop*>(this), &Backdrop::changed);
    }
    return *packs_;
}

// Moves to another store, or to none when given null. The old connections are cut first, so a
// store that was left behind no longer drives this object. Preferences are migrated before the
// timer watch takes its baseline.
void Backdrop::attach(Store* store) {
    for (auto& c : storeWatch_)
        disconnect(c);
    store_ = store;
    if (!store_)
        return;
    storeWatch_[2] = watchSettings(*store_, this, backdropSettings, [this] { Q_EMIT changed(); });
    migratePreferences();
    watchStore();
}

// Returns a copy, so a caller's value does not follow later writes and has to be fetched again
// after one. Without a store it holds the defaults.
Preferences Backdrop::prefs() const {
    return store_ ? store_->settings() : Preferences();
}

void Backdrop::write(const std::function<void(Preferences&)>& change) {
    if (store_)
        store_->updateSettings(change);
}

QList<BackdropLayer> Backdrop::allLayers() const {
    // Built-in layers come before those of packs. Lookups take the first match, so a built-in
    // layer wins if a pack uses the same id.
    QList<BackdropLayer> layers = BackdropLayer::builtIn(recordings());
    layers << packs().layers();
    return layers;
}

std::optional<BackdropLayer> Backdrop::layer(const QString& id) const {
    for (const BackdropLayer& l : allLayers())
        if (l.id == id)
            return l;
    return std::nullopt;
}

double Backdrop::level(const QString& id) const {
    return prefs().backdropMix.value(id, 0);
}

// The audible layers, loudest first; mixSummary(), updateScene() and the low power limit rely on
// this order. Entries at or below the silent level are left out, and so are ids with no layer at
// present, though these stay in the stored mix. The stable sort keeps equal levels in the mix's
// own order.
QList<BackdropLayer> Backdrop::mixLayers() const {
    const BackdropMix mix = prefs().backdropMix;
    QList<QPair<QString, double>> entries;
    for (auto it = mix.cbegin(); it != mix.cend(); ++it)
        if (it.value() > backdrop_mix::silentLevel)
            entries.append({it.key(), it.value()});
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const QList<BackdropLayer> all = allLayers();
    QList<BackdropLayer> layers;
    for (const auto& [id, level] : entries) {
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const BackdropLayer& l) { return l.id == id; });
        if (it != all.cend())
            layers << *it;
    }
    return layers;
}

QString Backdrop::mixSummary() const {
    const QList<BackdropLayer> layers = mixLayers();
    if (layers.isEmpty())
        return QStringLiteral("Nothing in the mix");
    QStringList titles;
    // At most the three loudest: a mix of five layers still reads as three titles.
    for (qsizetype i = 0; i < layers.size() && i < 3; ++i)
        titles << layers[i].title;
    return titles.join(QStringLiteral(" + "));
}

bool Backdrop::showsInNotch() const {
    return playing_ && duck_ != Duck::call && prefs().backdropInNotch;
}

// Only presets whose layers are all present, so a preset that uses a removed pack is held back but
// stays in the settings.
QList<BackdropPreset> Backdrop::availablePresets() const {
    QSet<QString> ids;
    for (const BackdropLayer& l : allLayers())
        ids.insert(l.id);
    QList<BackdropPreset> out;
    for (const BackdropPreset& p : prefs().backdropPresets) {
        const QList<QString> keys = p.mix.keys();
        if (std::all_of(keys.cbegin(), keys.cend(), [&](const QString& k) { return ids.contains(k); }))
            out << p;
    }
    return out;
}

std::optional<BackdropPreset> Backdrop::activePreset() const {
    const BackdropMix mix = prefs().backdropMix;
    for (const BackdropPreset& p : availablePresets())
        if (backdrop_mix::matches(p.mix, mix))
            return p;
    return std::nullopt;
}

// Searches every stored preset, including those that availablePresets() holds back.
std::optional<BackdropPreset> Backdrop::preset(const std::optional<QUuid>& id) const {
    if (!id)
        return std::nullopt;
    for (const BackdropPreset& p : prefs().backdropPresets)
        if (p.id == *id)
            return p;
    return std::nullopt;
}

void Backdrop::toggle() {
    if (playing_)
        pause(2.0f);
    else
        play(2.5f);
}

void Backdrop::play(float fade) {
    if (store_) {
        QSet<QString> ids;
        for (const BackdropLayer& l : allLayers())
            ids.insert(l.id);
        const BackdropMix mix = prefs().backdropMix;
        bool audible = false;
        for (auto it = mix.cbegin(); it != mix.cend(); ++it)
            if (it.value() > backdrop_mix::silentLevel && ids.contains(it.key()))
                audible = true;
        // Starting with nothing to hear would look broken, so a silent mix is replaced in the
        // settings: by the default mix cut down to the layers present or, if none of those is, by
        // the fallback mix.
        if (!audible) {
            BackdropMix replacement;
            const BackdropMix& fallback = backdrop_mix::defaultMix();
            for (auto it = fallback.cbegin(); it != fallback.cend(); ++it)
                if (ids.contains(it.key()))
                    replacement.insert(it.key(), it.value());
            if (replacement.isEmpty())
                replacement = backdrop_mix::fallbackMix();
            write([&](Preferences& p) { p.backdropMix = replacement; });
        }
    }
    // Any start ends the away pause, so a later return does not start the sound again. The pending
    // engine stop is cancelled as well.
    pausedForAway_ = false;
    stopTimer_.stop();
    playing_ = true;
    // Must come before the engine starts. During a call the engine stays off while playing_ is
    // true, and timerTick() starts it when the call ends.
    updateDuck();
    if (duck_ != Duck::call) {
        if (!audio_->start(lowPower())) {
            playing_ = false;
            notices_->post(QStringLiteral("Couldn't start sound output"));
            Q_EMIT changed();
            return;
        }
    }
    // The output is asked where the sound goes once it runs.
    for (const BackdropLayer& l : mixLayers())
        if (l.headphones) {
            headphoneHint();
            break;
        }
    // Records the current part of the day as seen, so starting by hand keeps the chosen mix until
    // the next part begins.
    lastDaypart_ = currentDaypart(now());
    applyLevels(fade);
    updateWatchTimer();
    Q_EMIT changed();
}

// Also clears the sleep deadline and the mark that a timer started the sound; setAway() has to
// save both around this call.
void Backdrop::pause(float fade) {
    if (!playing_)
        return;
    playing_ = false;
    followStarted_ = false;
    sleepUntil_.reset();
    // With playing_ false every gain comes out as 0, so this is the fade-out. The engine must keep
    // running until it ends, hence the delayed stop.
    applyLevels(fade);
    scheduleEngineStop();
    updateWatchTimer();
    Q_EMIT changed();
}

void Backdrop::setVolume(double volume) {
    const double v = clampUnit(volume);
    write([&](Preferences& p) { p.backdropVolume = v; });
    if (playing_)
        applyLevels(0.15f);
    Q_EMIT changed();
}

void Backdrop::setLevel(double level, const QString& id) {
    if (!store_)
        return;
    const double l = clampUnit(level);
    write([&](Preferences& p) {
        // A silent layer is removed from the mix rather than stored with a tiny level.
        if (l < backdrop_mix::silentLevel)
            p.backdropMix.remove(id);
        else
            p.backdropMix.insert(id, l);
    });
    if (l > 0) {
        if (const auto found = layer(id); found && found->headphones)
            headphoneHint();
    }
    if (playing_)
        applyLevels(0.15f);
    else if (l > 0)
        play(2.5f);
    Q_EMIT changed();
}

void Backdrop::toggleLayer(const QString& id) {
    setLevel(level(id) > 0 ? 0 : 0.5, id);
}

void Backdrop::apply(const BackdropPreset& preset, float fade) {
    // The mix is stored first because both applyLevels() and play() read it from the settings.
    write([&](Preferences& p) { p.backdropMix = preset.mix; });
    if (playing_)
        applyLevels(fade);
    else
        play(fade);
    Q_EMIT changed();
}

void Backdrop::saveMix(const QString& name) {
    if (!store_)
        return;
    const QString clean = trimmed(name);
    const BackdropMix mix = prefs().backdropMix;
    if (clean.isEmpty() || mix.isEmpty())
        return;
    const QList<BackdropLayer> layers = mixLayers();
    BackdropPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = clean;
    // The loudest layer present lends the preset its symbol; a general one is used when none of
    // the mix's layers is present.
    preset.symbol = layers.isEmpty() ? QStringLiteral("square.stack.3d.up.fill") : layers.first().symbol;
    // Copied from the stored mix and not from mixLayers(), so audible entries whose layer is
    // absent at the moment are saved too.
    for (auto it = mix.cbegin(); it != mix.cend(); ++it)
        if (it.value() > backdrop_mix::silentLevel)
            preset.mix.insert(it.key(), it.value());
    write([&](Preferences& p) { p.backdropPresets.append(preset); });
    Q_EMIT changed();
}

void Backdrop::rename(const QUuid& id, const QString& name) {
    if (!store_)
        return;
    const QString clean = trimmed(name);
    if (clean.isEmpty() || !preset(id))
        return;
    write([&](Preferences& p) {
        for (BackdropPreset& preset : p.backdropPresets)
            if (preset.id == id) {
                preset.name = clean;
                break;
            }
    });
    Q_EMIT changed();
}

void Backdrop::deletePreset(const QUuid& id) {
    if (!store_)
        return;
    write([&](Preferences& p) {
        p.backdropPresets.removeIf([&](const BackdropPreset& preset) { return preset.id == id; });
    });
    // Categories and parts of the day that pointed to this preset are cleared too, so no rule
    // keeps the id of a deleted preset.
    write([&](Preferences& p) { p.backdropCategoryPresets.removeIf([&](auto it) { return it.value() == id; }); });
    write([&](Preferences& p) { p.backdropDayparts.removeIf([&](auto it) { return it.value() == id; }); });
    Q_EMIT changed();
}

void Backdrop::remove(const BackdropPack& pack) {
    for (const BackdropPackSound& sound : pack.sounds)
        write([&](Preferences& p) { p.backdropMix.remove(sound.id); });
    // Has to run while the pack is still listed. applyLevels() walks allLayers(), so once the pack
    // is gone it would no longer reach the players of these sounds to fade them out.
    if (playing_)
        applyLevels(0.4f);
    packs().remove(pack);
    Q_EMIT changed();
}

// Sends every sound its gain, reached over ramp seconds. The gain is duck × level² × volume²:
// level 0.5 at volume 0.8 gives 0.25 × 0.64 = 0.16, and 0.048 while music ducks it to 0.3.
// Squaring makes low settings much quieter than a linear scale would.
void Backdrop::applyLevels(float ramp) {
    const Preferences p = prefs();
    const double v = p.backdropVolume;
    const double d = duck_ == Duck::call ? 0 : (duck_ == Duck::music ? 0.3 : 1);
    const QList<BackdropLayer> all = allLayers();
    QSet<QString> available;
    for (const BackdropLayer& l : all)
        available.insert(l.id);
    std::optional<QSet<QString>> allowed;
    // In low power mode only the three loudest layers sound. The others get gain 0 and keep their
    // stored levels.
    if (lowPower()) {
        allowed = QSet<QString>();
        const QList<BackdropLayer> loudest = mixLayers();
        for (qsizetype i = 0; i < loudest.size() && i < 3; ++i)
            allowed->insert(loudest[i].id);
    }
    auto gain = [&](const QString& id) -> float {
        if (!playing_ || !available.contains(id) || (allowed && !allowed->contains(id)))
            return 0;
        const double l = p.backdropMix.value(id, 0);
        return float(d * l * l * v * v);
    };
    for (const BackdropSound sound : SynthBank::synthesised()) {
        const QString id = rawValue(sound);
        // A synthesised sound is held at 0 when a recording has the same id. The loop below plays
        // the recording, and otherwise both would be heard.
        audio_->set(id, {}, recordings().contains(id) ? 0.f : gain(id), ramp);
    }
    for (const BackdropLayer& l : all) {
        if (l.file.isEmpty())
            continue;
        // A file that is neither in the mix nor has a player is left alone. One with a player but
        // no longer in the mix still needs its gain of 0, or it would play on.
        if (p.backdropMix.contains(l.id) || audio_->hasPlayer(l.id))
            audio_->set(l.id, l.file, gain(l.id), ramp);
    }
    updateScene();
}

// Takes the scene of the loudest layer that has one, if its level is at least 0.2. With 0.6 for a
// layer without a scene and 0.3 for one with a scene, the second sets it. The stored level counts,
// so volume and music ducking do not change the scene.
void Backdrop::updateScene() {
    BackdropScene next = BackdropScene::none;
    if (playing_ && duck_ != Duck::call) {
        const BackdropMix mix = prefs().backdropMix;
        for (const BackdropLayer& l : mixLayers())
            if (l.scene != BackdropScene::none && mix.value(l.id) >= 0.2) {
                next = l.scene;
                break;
            }
    }
    if (next != scene_) {
        scene_ = next;
        Q_EMIT changed();
    }
}

void Backdrop::headphoneHint() {
    // The flag is set only when the hint is posted, so playing through headphones first does not
    // use it up.
    if (!headphoneHintShown_ && audio_->onBuiltInSpeakers()) {
        headphoneHintShown_ = true;
        notices_->post(QStringLiteral("Binaural beats work best with headphones"));
    }
}

void Backdrop::scheduleEngineStop() {
    stopTimer_.start();
}

// Polls because fades differ in length, from 1 s when away to 12 s for the sleep timer. If sound
// is wanted again the poll ends without touching the engine; otherwise the engine stops at the
// first tick that finds it silent.
void Backdrop::stopPollTick() {
    if (playing_ && duck_ != Duck::call) {
        stopTimer_.stop();
        return;
    }
    if (audio_->isSilent()) {
        audio_->stop();
        stopTimer_.stop();
    }
}

void Backdrop::audioConfigurationChanged() {
    audio_->stop();
    if (playing_ && duck_ != Duck::call) {
        // The restarted engine needs its gains sent again, here with a short fade-in.
        if (audio_->start(lowPower()))
            applyLevels(0.8f);
        bool binaural = false;
        for (const BackdropLayer& l : mixLayers())
            binaural = binaural || l.headphones;
        if (binaural && audio_->onBuiltInSpeakers())
            notices_->post(QStringLiteral("Binaural beats need headphones"));
    }
}

void Backdrop::migratePreferences() {
    if (!store_)
        return;
    const QString stream = QStringLiteral("stream");
    if (prefs().backdropMix.contains(stream))
        write([&](Preferences& p) { p.backdropMix.remove(stream); });
    const qsizetype count = prefs().backdropPresets.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Reads a fresh copy on each pass, as the writes below change the settings. Nothing is
        // removed inside the loop, so the index stays valid; presets left empty go in one step
        // afterwards.
        const BackdropPreset preset = prefs().backdropPresets.value(i);
        if (preset.mix.isEmpty() || !preset.mix.contains(stream))
            continue;
        write([&](Preferences& p) { p.backdropPresets[i].mix.remove(stream); });
        if (preset.name == QStringLiteral("Night shift"))
            write([&](Preferences& p) { p.backdropPresets[i].mix.insert(QStringLiteral("rain"), 0.25); });
    }
    write([](Preferences& p) { p.backdropPresets.removeIf([](const BackdropPreset& x) { return x.mix.isEmpty(); }); });
}

// MARK: automation

std::optional<QString> Backdrop::timerKey(const QList<JorvTask>& tasks, const Pomodoro& pomodoro) {
    // A running task wins over the pomodoro and gives its id as the key; a focus phase gives
    // "focus", and anything else gives no key.
    for (const JorvTask& task : tasks)
        if (task.isRunning())
            return json::uuidText(task.id);
    if (pomodoro.isFocus())
        return QStringLiteral("focus");
    return std::nullopt;
}

void Backdrop::watchStore() {
    // The state at attach time is the baseline: attaching never starts sound.
    lastKey_ = timerKey(store_->tasks(), store_->pomodoro());
    auto check = [this] {
        if (!store_)
            return;
        const auto key = timerKey(store_->tasks(), store_->pomodoro());
        if (key == lastKey_)
            return;
        // Stored before the call is queued, so further signals with the same key queue nothing.
        // Queuing lets the store finish its own change before followTimer() writes settings to it.
        lastKey_ = key;
        QMetaObject::invokeMethod(this, [this, key] { followTimer(key); }, Qt::QueuedConnection);
    };
    storeWatch_[0] = connect(store_, &Store::tasksChanged, this, check);
    storeWatch_[1] = connect(store_, &Store::pomodoroChanged, this, check);
}

void Backdrop::followTimer(const std::optional<QString>& key) {
    // The call was queued, so the store may have been detached in the meantime.
    if (!store_ || !prefs().backdropFollowTimer)
        return;
    if (!key) {
        // Stops only sound that a timer started. If the user pressed play before the task began,
        // it goes on after the task ends.
        if (followStarted_)
            pause(4.0f);
        followStarted_ = false;
        return;
    }
    std::optional<BackdropPreset> found;
    // "focus" does not parse as an id and gives a null one, so a pomodoro has no category and uses
    // the current mix.
    const QUuid id = QUuid::fromString(*key);
    if (!id.isNull()) {
        if (const auto task = store_->task(id); task && task->categoryID) {
            const QString category = json::uuidText(*task->categoryID);
            const auto& map = prefs().backdropCategoryPresets;
            if (map.contains(category))
                found = preset(map.value(category));
        }
    }
    // Sound already playing may change to the category's preset, but followStarted_ is left as it
    // is, so the timer does not take over sound the user started.
    if (playing_) {
        if (found && !backdrop_mix::matches(found->mix, prefs().backdropMix))
            apply(*found, 3.0f);
        return;
    }
    if (found)
        apply(*found, 3.0f);
    else
        play(2.5f);
    // Takes playing_ and not true, because the output may have failed to start.
    followStarted_ = playing_;
}

void Backdrop::updateWatchTimer() {
    if (playing_) {
        // Calling start() on an active QTimer begins its interval again, so repeated calls to
        // play() would keep putting off the next check.
        if (!watchTimer_.isActive())
            watchTimer_.start();
    } else {
        watchTimer_.stop();
    }
}

void Backdrop::setDuckState(Duck duck) {
    if (duck_ != duck) {
        duck_ = duck;
        Q_EMIT changed();
    }
}

// A call outranks music. It takes either a live meeting or a microphone in use together with a
// detected call; the microphone alone is not enough. A callback that is unset counts as false.
void Backdrop::updateDuck() {
    const Preferences p = prefs();
    if (p.backdropPauseForCalls) {
        const bool live = meetingLive && meetingLive();
        const bool call = micInUse && micInUse() && callDetected && callDetected();
        if (live || call) {
            setDuckState(Duck::call);
            return;
        }
    }
    setDuckState(p.backdropDuckMusic && musicPlaying && musicPlaying() ? Duck::music : Duck::none);
}

void Backdrop::timerTick() {
    if (!playing_) {
        updateWatchTimer();
        return;
    }
    // Checked once per tick, so the fade begins up to about 4 s after the deadline.
    if (sleepUntil_ && now() >= *sleepUntil_) {
        sleepUntil_.reset();
        pause(12.0f);
        notices_->post(QStringLiteral("Backdrop faded out"));
        return;
    }
    const Duck before = duck_;
    updateDuck();
    if (duck_ != before) {
        // The engine may have been stopped during the call, so it must be started before the
        // levels can rise. In the other direction the sound fades out in 1.2 s, and only then is
        // the engine stopped.
        if (before == Duck::call) {
            if (!audio_->start(lowPower())) {
                // No sound after the call: say so and show the true state.
                playing_ = false;
                followStarted_ = false;
                sleepUntil_.reset();
                updateWatchTimer();
                notices_->post(QStringLiteral("Couldn't start sound output"));
                Q_EMIT changed();
                return;
            }
            applyLevels(3.0f);
        } else {
            applyLevels(duck_ == Duck::call ? 1.2f : 2.5f);
            if (duck_ == Duck::call)
                scheduleEngineStop();
        }
    }
    if (!prefs().backdropSchedule)
        return;
    const BackdropDaypart part = currentDaypart(now());
    // Acts only when the part of the day changes, so a mix picked by hand lasts until the next
    // one. The new part is stored even if it has no preset, so it is looked up once and not on
    // every tick.
    if (lastDaypart_ == part)
        return;
    lastDaypart_ = part;
    const auto& map = prefs().backdropDayparts;
    if (!map.contains(rawValue(part)))
        return;
    const auto found = preset(map.value(rawValue(part)));
    if (!found || backdrop_mix::matches(found->mix, prefs().backdropMix))
        return;
    apply(*found, 8.0f);
}

void Backdrop::setSleepTimer(std::optional<int> minutes) {
    // No value cancels the deadline and leaves the sound as it is.
    if (!minutes) {
        sleepUntil_.reset();
        Q_EMIT changed();
        return;
    }
    // Widened before multiplying, so a large number of minutes does not overflow int. 30 minutes
    // become 1800 s.
    sleepUntil_ = now().addSecs(qint64(*minutes) * 60);
    if (!playing_)
        play(2.5f);
    Q_EMIT changed();
}

void Backdrop::setAway(bool away) {
    if (away) {
        if (playing_ && prefs().backdropPauseWhenAway) {
            // pause() clears both values, so they are saved and put back for the return. The
            // second changed signal lets listeners see the restored deadline.
            const auto until = sleepUntil_;
            const bool follow = followStarted_;
            pause(1.0f);
            sleepUntil_ = until;
            followStarted_ = follow;
            pausedForAway_ = true;
            Q_EMIT changed();
        }
        return;
    }
    if (!pausedForAway_)
        return;
    pausedForAway_ = false;
    // If the sleep deadline passed while the user was away, the sound stays off.
    if (sleepUntil_ && now() >= *sleepUntil_) {
        sleepUntil_.reset();
        Q_EMIT changed();
        return;
    }
    const auto until = sleepUntil_;
    const bool follow = followStarted_;
    play(3.0f);
    sleepUntil_ = until;
    followStarted_ = follow;
    Q_EMIT changed();
}

void Backdrop::rulesChanged() {
    Q_EMIT changed();
    if (!playing_)
        return;
    // An empty value matches no part of the day, so the tick below applies the current part's
    // preset at once instead of at the next change.
    if (prefs().backdropSchedule)
        lastDaypart_.reset();
    // Checks the new rules for calls and music now rather than at the next 4 s tick.
    timerTick();
    applyLevels(1.0f);
}
