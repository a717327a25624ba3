#pragma once

#include "meetings/CallDetection.h"
#include "meetings/Meeting.h"
#include "meetings/MeetingSchemas.h"
#include "platform/FrameClock.h"
#include "platform/SaveDebouncer.h"
#include "tool/Notices.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class LanguageModel;
class MeetingStore;
class SoundServer;
class SpeechEngine;
class Sounds;
class Store;
class Workspace;
class SpeechSource;
class AudioCapture;
struct SpeechHypothesis;

// A transcription language: the BCP-47 identifier of an installed model.
struct MeetingLanguage {
    QString id;
    QString name() const;
    bool operator==(const MeetingLanguage& other) const { return id == other.id; }
};

// The one speech-model prompt the user sees.
struct LanguageDownload {
    enum class Kind { downloading, failed, confirm };
    QString id;
    Kind kind = Kind::confirm;
    double fraction = 0;
    QString failure;
    bool operator==(const LanguageDownload&) const = default;
};

// What the transcriber works with; set once by the application.
struct MeetingServices {
    Store* store = nullptr;
    MeetingStore* meetings = nullptr;
    SoundServer* sound = nullptr;
    SpeechEngine* speech = nullptr;
    LanguageModel* model = nullptr;
    Workspace* workspace = nullptr;
    Sounds* sounds = nullptr;
    const Clock* clock = nullptr;
    std::function<bool()> paused; // the screens sleep or the session is inactive
    qint64 ownPid = 0;            // 0: this process
    int watchIntervalMs = 3000;   // the call watch; 0 leaves it to the caller's tick
    int retryIntervalMs = 30000;  // a meeting that could not be written is tried again
};

// Live transcription of both sides of a call: the call watch and offer, the
// start sequence, the live lines, finishing and the notes run.
class MeetingTranscriber : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { preparing, idle, live, finishing };
        Kind kind = Kind::idle;
        QString text; // preparing only

        static Phase preparing(const QString& text) { return {Kind::preparing, text}; }
        static Phase idle() { return {}; }
        static Phase live() { return {Kind::live, {}}; }
        static Phase finishing() { return {Kind::finishing, {}}; }
        bool operator==(const Phase&) const = default;
    };

    // One final or volatile result of one side, on the meeting's timeline.
    struct Result {
        QString text;
        bool final = false;
        QStringList alternatives;
        double start = 0;
        double end = 0;
    };

    explicit MeetingTranscriber(QObject* parent = nullptr);
    ~MeetingTranscriber() override;
    // Starts the call watch; the languages are read on first need.
    void attach(const MeetingServices& services);
    bool attached() const { return services_.store != nullptr; }

    Phase phase() const { return phase_; }
    void setPhase(const Phase& phase);
    std::optional<Meeting> live() const { return live_; }
    void setLive(const std::optional<Meeting>& meeting);
    std::optional<DetectedCall> offer() const { return offer_; }
    void setOffer(const std::optional<DetectedCall>& call);
    QMap<Speaker, QString> partial() const { return partial_; }
    QSet<QUuid> summarizing() const { return summarizing_; }
    bool micOnly() const { return micOnly_; }
    QList<MeetingLanguage> languages() const;
    QSet<QString> installed() const;
    std::optional<QString> macLanguage() const;
    std::optional<QString> nextLanguage() const { return nextLanguage_; }
    void setNextLanguage(const std::optional<QString>& id);
    std::optional<LanguageDownload> download() const { return download_; }
    // Meetings kept in memory because their file could not be written.
    QList<Meeting> unsaved() const { return unsaved_; }

    void setNotices(Notices& notices) { notices_ = &notices; }
    std::function<void(const Meeting&)> onFinished;

    // The transcribe action.
    void toggle();
    void start(const std::optional<DetectedCall>& call);
    void stop();

    // Call detection and the watch.
    bool micInUse() const;
    std::optional<DetectedCall> detectCall(bool withTitle) const;
    void watchTick();
    void acceptOffer();
    void decline();

    // Languages.
    QString languageForNextMeeting() const;
    static QString languageLabel(const QString& choice);
    std::optional<QString> resolvedLanguage(const QString& choice) const;
    bool needsDownload(const QString& choice) const;
    void chooseLanguage(const QString& choice, const std::function<void(const QString&)>& apply);
    void confirmDownload();
    void cancelDownload();
    static QList<MeetingLanguage> sortedLanguages(const QStringList& ids);

    // Live results.
    void renameLive(const QString& title);
    QStringList vocabulary(const std::optional<QString>& title) const;
    // Files one recogniser result of one side (the readers call it on the main thread).
    void consume(Speaker speaker, const Result& result);

    // Notes.
    bool summariesAvailable() const;
    std::optional<QString> summariesUnavailableReason() const;
    // The same, for the meetings pages: with where the server's address is
    // set when no server answers.
    std::optional<QString> summariesUnavailableHint() const;
    // Asks the model server again; the answer arrives with changed().
    void refreshModelAvailability();
    void makeNotes(const QUuid& id);
    void addToToday(const QString& item, const QUuid& meetingID);

Q_SIGNALS:
    void phaseChanged();
    void liveChanged();
    void offerChanged();
    void changed();

private:
    Notices* notices_ = &Notices::none();
    friend class SpeechSource;
    void message(const QString& text);
    void emitChanged();
    void loadLanguages();
    void continueStart(quint64 generation, std::optional<DetectedCall> call, QString language);
    void captureStarted(quint64 generation, bool micOk, QString micError, bool outputOk);
    void failStart(quint64 generation, const QString& text);
    void teardown(std::function<void()> done);
    void finish();
    void scheduleSave();
    void saveLive();
    void retryUnsaved();
    void finished(Meeting meeting);
    QDateTime now() const;

    MeetingServices services_;
    Phase phase_;
    std::optional<Meeting> live_;
    QMap<Speaker, QString> partial_;
    std::optional<DetectedCall> offer_;
    QSet<QUuid> summarizing_;
    bool micOnly_ = false;
    mutable bool languagesLoaded_ = false;
    mutable QList<MeetingLanguage> languages_;
    mutable QSet<QString> installed_;
    mutable std::optional<QString> macLanguage_;
    std::optional<QString> nextLanguage_;
    std::optional<LanguageDownload> download_;
    std::function<void(const QString&)> pendingApply_;
    std::optional<QString> declined_;
    std::optional<QString> following_;
    std::optional<QDateTime> quietSince_;
    bool cancelled_ = false;
    quint64 generation_ = 0;
    std::optional<int> modelAvailability_; // LanguageModel::Availability once known
    QList<std::shared_ptr<SpeechSource>> sources_;
    std::unique_ptr<AudioCapture> mic_;
    std::unique_ptr<AudioCapture> output_;
    // On the frame clock: its looks fall on the wake-ups of the store's
    // second rather than on wake-ups of their own.
    FrameClock::Timer watchTimer_{3000, 600, [this] { watchTick(); }};
    // A meeting that is talked through is saved every 10 s at the latest.
    SaveDebouncer saveTimer_{4000, 10000};
    QTimer retryTimer_;
    QList<Meeting> unsaved_;
};
