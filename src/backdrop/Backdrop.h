/*
 * Declares the main-thread controller that joins stored preferences, an audio output it owns, and
 * a set of automatic rules. The mix and its options belong to Preferences, while play state, duck
 * reason, sleep deadline and scene are members here. Services have to be configured before first
 * use, and changed() is the signal that tells views to read again.
 */
#pragma once

#include "backdrop/BackdropAudio.h"
#include "backdrop/BackdropCatalog.h"
#include "model/Preferences.h"
#include "tool/Notices.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class BackdropPacks;
class BackdropPack;
class Clock;
class Store;
struct Preferences;

// The settings the sound mixer and its page read.
inline auto backdropSettings(const Preferences& p) {
    // The tuple holds copies, not references, so one kept from earlier stays valid after p changes
    // and compares element by element with a newer one. A preference missing here makes no
    // difference to such a comparison.
    return std::tuple(p.backdropMix, p.backdropVolume, p.backdropPresets, p.backdropFollowTimer,
                      p.backdropCategoryPresets, p.backdropSchedule, p.backdropDayparts, p.backdropDuckMusic,
                      p.backdropPauseForCalls, p.backdropPauseWhenAway, p.backdropReactions,
                      p.backdropInNotch);
}

// The ambient-sound controller: the play state, the gains of the mix, the
// saved mixes and the automatic behaviour. Main thread.
class Backdrop : public QObject {
    Q_OBJECT
public:
    // One value holds one reason, so music and a call at the same time can't both be recorded.
    enum class Duck { none, music, call };
    using MixLayer = BackdropLayer;

    explicit Backdrop(QObject* parent = nullptr);
    // Has to be defined where BackdropPacks is complete: packs_ is a unique_ptr to a type this
    // header only forward-declares.
    ~Backdrop() override;

    // What the controller reaches; set before first use (the application's
    // at start-up, fakes in tests). Unset: the system's.
    struct Services {
        const Clock* clock = nullptr;
        // Carries a clock pointer of its own. BackdropAudio::start() reads that one, not the one
        // above, and uses 0 seconds when it is null.
        BackdropAudio::Services audio;
        QString resourceFolder; // built-in recordings
        QString packsFolder;
        QString packServer; // base address of the pack library
        std::function<bool()> lowPowerMode;
    };
    void configure(Services services);

    // Read from the other tools; unset reads as "no".
    std::function<bool()> musicPlaying;
    // Calling an empty std::function throws, so the "no" has to come from a test before the call.
    std::function<bool()> meetingLive;
    std::function<bool()> micInUse;
    std::function<bool()> callDetected;
    // Short messages for the user (the notch toast).
    void setNotices(Notices& notices) { notices_ = &notices; }

    void attach(Store* store);
    Store* store() const { return store_; }
    // Returns a copy: editing it leaves the store as it was.
    Preferences prefs() const;

    bool playing() const { return playing_; }
    Duck duck() const { return duck_; }
    std::optional<QDateTime> sleepUntil() const { return sleepUntil_; }
    BackdropScene scene() const { return scene_; }

    QList<BackdropLayer> allLayers() const;
    std::optional<BackdropLayer> layer(const QString& id) const;
    double level(const QString& id) const;
    // Audible entries, loudest first.
    QList<BackdropLayer> mixLayers() const;
    QString mixSummary() const;
    bool showsInNotch() const;
    QList<BackdropPreset> availablePresets() const;
    std::optional<BackdropPreset> activePreset() const;
    std::optional<BackdropPreset> preset(const std::optional<QUuid>& id) const;

    void toggle();
    void play(float fade);
    void pause(float fade);
    void setVolume(double volume);
    void setLevel(double level, const QString& id);
    void toggleLayer(const QString& id);
    void apply(const BackdropPreset& preset, float fade);
    void saveMix(const QString& name);
    void rename(const QUuid& preset, const QString& name);
    void deletePreset(const QUuid& preset);
    void remove(const BackdropPack& pack);
    void applyLevels(float ramp);
    void migratePreferences();

    // Automation.
    static std::optional<QString> timerKey(const QList<struct JorvTask>& tasks, const struct Pomodoro& pomodoro);
    void followTimer(const std::optional<QString>& key);
    void timerTick();
    void updateDuck();
    void setSleepTimer(std::optional<int> minutes);
    void setAway(bool away);
    void rulesChanged();
    void audioConfigurationChanged();

    BackdropPacks& packs() const;
    // Precondition: audio_ is set, as the pointer is dereferenced unchecked.
    BackdropAudio& audio() { return *audio_; }
    bool watchRunning() const { return watchTimer_.isActive(); }
    bool stopPollRunning() const { return stopTimer_.isActive(); }
    bool pausedForAway() const { return pausedForAway_; }
    bool followStarted() const { return followStarted_; }
    // The engine-stop poll's step.
    void stopPollTick();

Q_SIGNALS:
    void changed();

private:
    // Starts at the shared none() object, so it can be used before setNotices(). The object passed
    // there is not owned and must outlive its use here.
    Notices* notices_ = &Notices::none();
    QDateTime now() const;
    void write(const std::function<void(Preferences&)>& change);
    void updateScene();
    void headphoneHint();
    void updateWatchTimer();
    void scheduleEngineStop();
    void watchStore();
    bool lowPower() const;
    const QMap<QString, QString>& recordings() const;
    void setDuckState(Duck duck);

    Services services_;
    Store* store_ = nullptr;
    std::unique_ptr<BackdropAudio> audio_;
    // mutable lets the const packs() assign it.
    mutable std::unique_ptr<BackdropPacks> packs_;
    // An empty optional differs from an empty map, which means a result without recordings.
    // recordings() hands out a reference, so resetting this invalidates it.
    mutable std::optional<QMap<QString, QString>> recordings_;
    bool playing_ = false;
    Duck duck_ = Duck::none;
    std::optional<QDateTime> sleepUntil_;
    BackdropScene scene_ = BackdropScene::none;
    // Both timers are declared after audio_ and are therefore destroyed before it.
    QTimer watchTimer_;
    QTimer stopTimer_;
    // A default-constructed handle is harmless to disconnect: QObject::disconnect() just returns
    // false.
    QMetaObject::Connection storeWatch_[3];
    std::optional<QString> lastKey_;
    bool pausedForAway_ = false;
    bool followStarted_ = false;
    std::optional<BackdropDaypart> lastDaypart_;
    bool headphoneHintShown_ = false;
};
