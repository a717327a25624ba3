#pragma once

#include "backdrop/Recording.h"
#include "backdrop/Synth.h"
#include "platform/AudioOutput.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class Clock;

// The sound output of the ambient mix: the synthesiser and the recorded
// layers, summed on the audio thread. Main thread, except render().
class BackdropAudio final : public QObject, private AudioRenderer {
    Q_OBJECT
public:
    struct Services {
        std::function<std::unique_ptr<AudioOutput>()> output;
        AudioFiles* files = nullptr;
        const Clock* clock = nullptr;
        QString cacheDir; // prepared loops
    };

    explicit BackdropAudio(Services services, QObject* parent = nullptr);
    ~BackdropAudio() override;

    // True when the output runs afterwards; from running, nothing changes.
    bool start(bool lowPower);
    void stop();
    bool running() const;

    // One layer's gain, reached over `ramp` seconds per full swing. A
    // recorded layer (with `file`) is analysed once and then loops.
    void set(const QString& id, const QString& file, float gain, float ramp);
    bool isSilent() const;
    bool hasPlayer(const QString& id) const { return players_.contains(id); }
    bool hasPending(const QString& id) const { return pending_.contains(id); }
    bool onBuiltInSpeakers() const;

    // The output device changed (set once; survives stop and start).
    std::function<void()> onConfigurationChange;

    // One step of the recorded layers' 20 Hz fade.
    void rampTick();
    bool rampRunning() const { return rampTimer_.isActive(); }

    SynthBank* bank() const { return bank_.get(); }
    struct PlayerState {
        float volume, target, ramp;
    };
    std::optional<PlayerState> player(const QString& id) const;
    // What the analyses found, by recording.
    static std::optional<RecordingAnalysis> cachedAnalysis(const QString& file);

    static constexpr const char* logPrefix = "tallyo: Backdrop couldn't start audio: ";

Q_SIGNALS:
    // A background load of a recording ended (tests wait for it).
    void recordingLoaded(const QString& id);

private:
    struct Player {
        std::shared_ptr<RecordingVoices> voices;
        float volume = 0, target = 0, ramp = 1;
        int slot = -1;
        std::unique_ptr<QTimer> events;
    };
    struct Pending {
        float gain, ramp;
    };
    struct Loaded {
        RecordingAnalysis analysis;
        QString play;
        std::shared_ptr<const AudioFiles::Audio> audio;
    };

    void render(float* left, float* right, int frames) noexcept override;
    void load(const QString& id, const QString& file);
    bool startPlayer(const QString& id, const Loaded& loaded);
    void stopPlayer(Player& player);
    void scheduleEvent(const QString& id, double delay);
    void reclaim();

    static QHash<QString, Loaded>& cache();

    Services services_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<SynthBank> bank_;
    QHash<QString, std::shared_ptr<Player>> players_;
    QHash<QString, Pending> pending_;
    QTimer rampTimer_;

    static constexpr int kSlots = 24;
    std::array<std::atomic<RecordingVoices*>, kSlots> slots_{};
    std::atomic<uint64_t> epoch_{0};
    struct Retired {
        std::shared_ptr<RecordingVoices> voices;
        uint64_t epoch;
    };
    std::vector<Retired> retired_;
};
