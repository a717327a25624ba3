#pragma once

#include "studio/CaptureSource.h"
#include "tool/Notices.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class CaptureSegment;
class Pasteboard;
class ScreenCapture;
class Sounds;
class Store;
struct CaptureSettings;

// The 3-2-1 overlay as the recorder drives it.
class RecorderOverlay {
public:
    virtual ~RecorderOverlay() = default;
    virtual void show(const CaptureSource::Target& target, bool hole, std::function<void()> onEscape) = 0;
    virtual void setCount(int count) = 0;
    virtual void hide() = 0;
};

// The camera bubble as the recorder drives it.
class RecorderBubble {
public:
    virtual ~RecorderBubble() = default;
    virtual void show(const QString& cameraID, const CaptureSource::Target& target, double diameter) = 0;
    virtual void hide() = 0;
    virtual void setRecording(bool recording) = 0;
};

// The one model of screen recording: from the record command through the
// source picker, the countdown and the capture in segments to the saved
// movie. Main thread only. Until its services are set it stays idle.
class ScreenRecorder : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { countdown, idle, recording, paused, saving };
        Kind kind = Kind::idle;
        int seconds = 0; // countdown only

        static Phase countdown(int seconds) { return {Kind::countdown, seconds}; }
        static Phase idle() { return {}; }
        static Phase recording() { return {Kind::recording, 0}; }
        static Phase paused() { return {Kind::paused, 0}; }
        static Phase saving() { return {Kind::saving, 0}; }
        bool operator==(const Phase&) const = default;
    };

    struct Services {
        Store* store = nullptr;
        const Clock* clock = nullptr;
        ScreenCapture* capture = nullptr;
        Sounds* sounds = nullptr;
        Pasteboard* pasteboard = nullptr;
        RecorderOverlay* overlay = nullptr;
        RecorderBubble* bubble = nullptr;
        // Opens the chooser; calls back at most once with the choice.
        std::function<void(std::function<void(CaptureSource)>)> showPicker;
        // Where the desktop chooses what is shared (the desktop portal's own
        // dialog, on a Wayland session): the screen to record on, without
        // the chooser; unset or nothing: the chooser asks.
        std::function<std::optional<CaptureSource>()> chosenByDesktop;
        // Where a source lies now; nothing when it is gone.
        std::function<std::optional<CaptureSource::Target>(CaptureSource)> resolve;
        std::function<bool()> screenRecordingGranted = [] { return true; };
        std::function<bool()> microphoneAllowed = [] { return true; };
        std::function<bool()> systemAudioAllowed = [] { return true; };
        std::function<bool()> cameraAllowed = [] { return true; };
        // Saved recordings; the work folders of recordings go below `temporaryFolder`.
        QString folder;
        QString temporaryFolder;
        int countdownStepMs = 1000;
        // The longest wait for a segment file to be complete after its end.
        int segmentWaitMs = 5000;
    };

    explicit ScreenRecorder(QObject* parent = nullptr);
    ~ScreenRecorder() override;
    void setServices(Services services);

    Phase phase() const { return phase_; }
    // Sets the phase as the engine does (also how views are shown a phase).
    void setPhase(const Phase& phase);
    QStringList recents() const { return recents_; }
    std::optional<QDateTime> segmentStart() const { return segmentStart_; }
    double banked() const { return banked_; }
    // Banked seconds plus, while a segment is open, the time since it began.
    double elapsed(const QDateTime& at) const;
    // The work folder of the running recording; empty when none.
    QString workFolder() const { return workDir_; }
    int segmentCount() const { return int(segments_.size()); }
    QString folder() const { return services_.folder; }

    void setNotices(Notices& notices) { notices_ = &notices; }
    std::function<void(const QString&)> onSaved;

    void toggle();
    void begin();
    void picked(const CaptureSource& source);
    void cancelCountdown();
    void pause();
    void resume();
    void stopAndSave() { stop(true); }
    void discard() { stop(false); }
    void stop(bool save);
    void loadRecents();
    // One countdown step (the timer calls it each second).
    void advanceCountdown();

    // The encoded size of a capture of `points` at `scale`: the longer side
    // at most 3840 pixels, both sides even.
    static QSize captureSize(const QSizeF& points, double scale);
    // "tallyo Recording " and the local date and time, without "/", ":" or ",".
    static QString recordingName(const QDateTime& localTime, const QLocale& locale);
    // `name` in `folder`, with " 2", " 3", ... before the extension when a
    // file of that name exists already.
    static QString uniquePath(const QString& folder, const QString& name);

Q_SIGNALS:
    void phaseChanged();
    void recentsChanged();
    void changed();

private:
    Notices* notices_ = &Notices::none();
    struct Segment;
    void send(const QString& text);
    void start();
    void failStart(const QString& reason);
    std::optional<QString> beginSegment();
    void segmentStarted(Segment* segment, double secondsAgo);
    void segmentFailed(Segment* segment, const QString& reason);
    void segmentFinished(Segment* segment);
    void checkSegmentsDone();
    void segmentWaitExpired();
    void finishStop();
    void saved(const QString& destination);
    void saveFailed(const QString& reason, bool keepParts);
    void reset(bool removeWork);
    QDateTime now() const;

    Services services_;
    Phase phase_;
    QStringList recents_;
    std::optional<QDateTime> segmentStart_;
    double banked_ = 0;
    // A source is being prepared or started: further picks are ignored.
    bool preparing_ = false;
    bool saveRequested_ = false;
    bool waitExpired_ = false;
    std::optional<CaptureSource> source_;
    std::optional<CaptureSource::Target> target_;
    std::unique_ptr<CaptureSettings> settings_;
    QString workDir_;
    std::vector<std::unique_ptr<Segment>> segments_;
    QTimer countdownTimer_;
    QTimer segmentWait_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
