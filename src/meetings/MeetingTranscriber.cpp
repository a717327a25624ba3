/*
 * Runs a meeting from the offered call to the finished notes. watchTick proposes a call it
 * detects; start picks a language, builds one speech source per side and opens the captures off
 * the main thread; consume then files the recognisers' results into live_. Both finish and
 * failStart go through teardown, which ends captures before sources and calls back later on this
 * object's thread. phase_ decides which actions are accepted, while generation_ and cancelled_
 * tell late callbacks that their start is over. Callbacks that may outlive this object hold a
 * QPointer to it.
 */
#include "meetings/MeetingTranscriber.h"

#include "meetings/MeetingStore.h"
#include "meetings/MeetingText.h"
#include "meetings/NotesRun.h"
#include "meetings/SpeechSource.h"
#include "model/Store.h"
#include "platform/AudioCapture.h"
#include "platform/Clock.h"
#include "platform/LanguageModel.h"
#include "platform/Sounds.h"
#include "platform/SpeechRecognizer.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {

// Runs `work` on the thread pool and calls `done` on `context`'s thread with
// true when it ended within `ms`, false when the time ran out first; a late
// work item runs to its end by itself.
void deadline(QObject* context, int ms, std::function<void()> work, std::function<void(bool)> done) {
    struct State {
        // Set by whichever side gets there first, the finished work or the timer. The one that
        // finds it already set does nothing, so `done` runs at most once.
        std::atomic_bool claimed = false;
        std::function<void(bool)> done;
    };
    auto state = std::make_shared<State>();
    state->done = std::move(done);
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([work = std::move(work), state, guard] {
        work();
        // The claim is taken on the pool thread, but `done` is queued to the context's thread, so
        // callers can change their own state in it without locks. When the context is already
        // gone, `done` is not called at all.
        if (!state->claimed.exchange(true) && guard)
            QMetaObject::invokeMethod(
                guard.data(), [state] { state->done(true); }, Qt::QueuedConnection);
    });
    // The timer holds the state weakly, so what `done` keeps is not held
    // until it fires.
    QTimer::singleShot(ms, context, [weak = std::weak_ptr<State>(state)] {
        // The lock fails once the work has ended and its queued `done` has run, because nothing
        // else holds the state by then. While the work still runs, its closure keeps the state
        // alive and the timer can claim it.
        if (auto s = weak.lock(); s && !s->claimed.exchange(true))
            s->done(false);
    });
}

// The "C" locale of a bare session reads as English.
QString systemLanguage() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QStringLiteral("en-US");
    // Qt writes locale names with an underscore and the model ids use a hyphen, so "de_AT" becomes
    // "de-AT" before it is compared with them.
    return system.name().replace(u'_', u'-');
}

} // namespace

QString MeetingLanguage::name() const {
    if (id == QLatin1String("mul-IN"))
        return QStringLiteral("Indian languages + English (mixed)");
    const QLocale locale(id);
    // Qt falls back to the C locale for an identifier it doesn't know; the raw id is then shown
    // instead of a misleading language name.
    if (locale.language() == QLocale::C || id.isEmpty())
        return id;
    QString out = QLocale::languageToString(locale.language());
    // QLocale fills in a likely territory even when the id names none, so the hyphen is checked
    // too: "de-DE" gives "German (Germany)" and "de" gives just "German".
    if (id.contains(u'-') && locale.territory() != QLocale::AnyTerritory)
        out += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + u')';
    return out;
}

MeetingTranscriber::MeetingTranscriber(QObject* parent) : QObject(parent) {
    connect(&saveTimer_, &SaveDebouncer::due, this, &MeetingTranscriber::saveLive);
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &MeetingTranscriber::retryUnsaved);
}

MeetingTranscriber::~MeetingTranscriber() {
    // The captures end before their sources go.
    if (mic_)
        mic_->stop();
    if (output_)
        output_->stop();
}

// The service pointers are kept and never deleted here, so they have to outlive this object. With
// a watch interval of 0 no timer starts and the caller must call watchTick itself.
void MeetingTranscriber::attach(const MeetingServices& services) {
    services_ = services;
    if (services_.ownPid == 0)
        services_.ownPid = QCoreApplication::applicationPid();
    if (services_.watchIntervalMs > 0)
        watchTimer_.start(services_.watchIntervalMs);
    retryTimer_.setInterval(services_.retryIntervalMs);
}

QDateTime MeetingTranscriber::now() const {
    return services_.clock ? services_.clock->now() : QDateTime::currentDateTimeUtc();
}

void MeetingTranscriber::emitChanged() {
    Q_EMIT changed();
}

void MeetingTranscriber::message(const QString& text) {
    notices_->post(text);
}

void MeetingTranscriber::setPhase(const Phase& phase) {
    if (phase_ == phase)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
    Q_EMIT changed();
}

void MeetingTranscriber::setLive(const std::optional<Meeting>& meeting) {
    if (live_ == meeting)
        return;
    live_ = meeting;
    Q_EMIT liveChanged();
    Q_EMIT changed();
}

void MeetingTranscriber::setOffer(const std::optional<DetectedCall>& call) {
    if (offer_ == call)
        return;
    offer_ = call;
    Q_EMIT offerChanged();
    Q_EMIT changed();
}

void MeetingTranscriber::setNextLanguage(const std::optional<QString>& id) {
    if (nextLanguage_ == id)
        return;
    nextLanguage_ = id;
    emitChanged();
}

// MARK: Languages

void MeetingTranscriber::loadLanguages() {
    // Without a speech engine the flag stays false, so a later call tries again. Once an engine
    // has answered, the list is not read a second time.
    if (languagesLoaded_ || !services_.speech)
        return;
    languagesLoaded_ = true;
    const QStringList ids = services_.speech->languages();
    languages_ = sortedLanguages(ids);
    installed_ = QSet<QString>(ids.begin(), ids.end());
    const QString system = systemLanguage();
    macLanguage_.reset();
    // An exact match wins; otherwise the first id with the same primary language is taken, in the
    // engine's order rather than the sorted one. With system "de-AT" and ids "en-US", "de-DE", the
    // result is "de-DE". With no match it stays empty.
    if (ids.contains(system)) {
        macLanguage_ = system;
    } else {
        for (const QString& id : ids)
            if (id.section(u'-', 0, 0) == system.section(u'-', 0, 0)) {
                macLanguage_ = id;
                break;
            }
    }
}

QList<MeetingLanguage> MeetingTranscriber::sortedLanguages(const QStringList& ids) {
    QList<MeetingLanguage> out;
    for (const QString& id : ids)
        out.append({id});
    // Ids starting with "mul" come first, the rest follow by displayed name in the user's
    // collation. The stable sort keeps ids with equal names in the engine's order.
    std::stable_sort(out.begin(), out.end(), [](const MeetingLanguage& a, const MeetingLanguage& b) {
        const bool ma = a.id.startsWith(QLatin1String("mul")), mb = b.id.startsWith(QLatin1String("mul"));
        if (ma != mb)
            return ma;
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    });
    return out;
}

QList<MeetingLanguage> MeetingTranscriber::languages() const {
    // The first getter to be called triggers the load, even through a const object. loadLanguages
    // therefore has to keep to the mutable members; writing any other field there would break
    // these const getters.
    const_cast<MeetingTranscriber*>(this)->loadLanguages();
    return languages_;
}

QSet<QString> MeetingTranscriber::installed() const {
    const_cast<MeetingTranscriber*>(this)->loadLanguages();
    return installed_;
}

std::optional<QString> MeetingTranscriber::macLanguage() const {
    const_cast<MeetingTranscriber*>(this)->loadLanguages();
    return macLanguage_;
}

QString MeetingTranscriber::languageForNextMeeting() const {
    if (nextLanguage_)
        return *nextLanguage_;
    return services_.store ? services_.store->settings().meetingLanguage : QString();
}

QString MeetingTranscriber::languageLabel(const QString& choice) {
    if (choice.isEmpty())
        return QStringLiteral("System language");
    return MeetingLanguage{choice}.name();
}

std::optional<QString> MeetingTranscriber::resolvedLanguage(const QString& choice) const {
    if (choice.isEmpty())
        return macLanguage();
    return choice;
}

bool MeetingTranscriber::needsDownload(const QString& choice) const {
    const auto id = resolvedLanguage(choice);
    // A system language without a model resolves to nothing and counts as needing no download.
    // chooseLanguage then applies it at once, and the fallback in start deals with it when a
    // meeting begins.
    return id && !installed().contains(*id);
}

void MeetingTranscriber::chooseLanguage(const QString& choice,
                                        const std::function<void(const QString&)>& apply) {
    if (download_ && download_->kind == LanguageDownload::Kind::downloading)
        cancelDownload();
    if (needsDownload(choice)) {
        pendingApply_ = [apply, choice](const QString&) { apply(choice); };
        // The dereference relies on needsDownload, which is true only when the choice resolves to
        // an id. The prompt carries that resolved id, while the setting keeps the choice as it was
        // made.
        download_ = LanguageDownload{*resolvedLanguage(choice), LanguageDownload::Kind::confirm, 0, {}};
        emitChanged();
        return;
    }
    apply(choice);
    download_.reset();
    emitChanged();
}

void MeetingTranscriber::confirmDownload() {
    if (!download_ || download_->kind == LanguageDownload::Kind::downloading)
        return;
    // Speech models come with the system's packages; none can be fetched
    // from here, so the prompt says which package brings the language, or
    // that none does.
    const QString id = download_->id;
    const auto package = services_.speech ? services_.speech->packageFor(id) : std::nullopt;
    const QString failure =
        package ? QStringLiteral("Install the package ") + *package + QStringLiteral(" to add it.")
                : QStringLiteral("No speech model is packaged for ") + MeetingLanguage{id}.name() +
                      QStringLiteral(" on this system.");
    download_ = LanguageDownload{id, LanguageDownload::Kind::failed, 0, failure};
    emitChanged();
}

void MeetingTranscriber::cancelDownload() {
    // During preparation, cancelling means giving up the whole start. stop leads to failStart,
    // which clears download_ itself once teardown is through.
    if (phase_.kind == Phase::Kind::preparing) {
        stop();
        return;
    }
    pendingApply_ = nullptr;
    download_.reset();
    emitChanged();
}

// MARK: Calls

bool MeetingTranscriber::micInUse() const {
    // An unknown state counts as in use: no sound server or an unreadable client list gives true,
    // and only a list that was read and is empty gives false.
    if (!services_.sound)
        return true;
    const auto clients = services_.sound->recordingClients();
    return !clients || !clients->isEmpty();
}

std::optional<DetectedCall> MeetingTranscriber::detectCall(bool withTitle) const {
    if (!services_.sound)
        return std::nullopt;
    const auto clients = services_.sound->recordingClients();
    if (!clients)
        return std::nullopt;
    std::function<QStringList(const RecordingClient&, const CallApp&)> titles;
    if (withTitle && services_.workspace) {
        Workspace* workspace = services_.workspace;
        titles = [workspace](const RecordingClient& client, const CallApp& app) {
            QStringList names;
            const auto windows = workspace->windows();
            if (!windows)
                return names;
            for (const WindowInfo& w : *windows) {
                // A pid of 0 is kept from matching, or a window whose owner is also 0 would be
                // taken for the client's. The second test lowers only the window's identifier, so
                // an entry in `programs` has to be lower case to match.
                bool mine = client.pid != 0 && w.ownerPid == client.pid;
                for (const QString& program : app.programs)
                    mine = mine || w.ownerIdentifier.toLower().startsWith(program);
                if (mine)
                    names.append(workspace->windowTitle(w.id));
            }
            return names;
        };
    }
    return CallDetection::detect(*clients, services_.ownPid, titles);
}

void MeetingTranscriber::watchTick() {
    if (!attached())
        return;
    // A followed meeting skips the pause and offer checks below, so the end of its call is noticed
    // even while the watch is paused or offers are switched off.
    const bool followed = phase_.kind == Phase::Kind::live && following_;
    const bool offerOn = services_.store->settings().meetingOffer;
    if (!followed) {
        if (services_.paused && services_.paused())
            return;
        // With no offer to withdraw, no refusal to forget and no new offer possible, the tick ends
        // here before the sound server is asked.
        if (!offer_ && !declined_ && (!offerOn || phase_.kind != Phase::Kind::idle))
            return;
    }
    std::optional<DetectedCall> call = micInUse() ? detectCall(false) : std::nullopt;
    if (call) {
        quietSince_.reset();
        // Any sign of the call has already reset the quiet time above. A new offer also needs an
        // idle phase, no standing offer and an app other than the declined one; the window titles
        // are read only after these checks, not on each tick.
        if (phase_.kind != Phase::Kind::idle || offer_ || declined_ == call->bundleID || !offerOn)
            return;
        if (auto titled = detectCall(true))
            call = titled;
        setOffer(call);
        if (services_.sounds)
            services_.sounds->play(QStringLiteral("Pop"));
        return;
    }
    // A refusal lasts as long as the call it was given for. Once no call is detected, the same app
    // may be offered again.
    declined_.reset();
    if (offer_)
        setOffer(std::nullopt);
    if (phase_.kind != Phase::Kind::live || !following_)
        return;
    if (!quietSince_) {
        quietSince_ = now();
        return;
    }
    // The first quiet tick only notes the time, so a short gap doesn't end the meeting. With ticks
    // exactly 3 s apart, the one at 18 s still waits and the one at 21 s stops.
    if (double(quietSince_->msecsTo(now())) / 1000.0 > 20.0) {
        stop();
        message(QStringLiteral("Call ended \u00B7 transcript saved"));
    }
}

void MeetingTranscriber::acceptOffer() {
    if (!offer_)
        return;
    // A copy is needed because the next line empties offer_.
    const DetectedCall call = *offer_;
    setOffer(std::nullopt);
    start(call);
}

void MeetingTranscriber::decline() {
    // The app is remembered before setOffer clears the offer it is read from.
    declined_ = offer_ ? std::optional<QString>(offer_->bundleID) : std::nullopt;
    setOffer(std::nullopt);
}

// MARK: Start

void MeetingTranscriber::toggle() {
    switch (phase_.kind) {
    case Phase::Kind::idle:
        start(detectCall(true));
        break;
    case Phase::Kind::live:
    case Phase::Kind::preparing:
        stop();
        break;
    case Phase::Kind::finishing:
        break;
    }
}

void MeetingTranscriber::start(const std::optional<DetectedCall>& call) {
    if (phase_.kind != Phase::Kind::idle || !attached())
        return;
    cancelled_ = false;
    // Each start gets its own number, and every later step carries it along. A step whose number
    // no longer matches belongs to a start that has ended and must not touch the state. The phase
    // is changed before the posted part runs, so a second start is refused at once.
    const quint64 generation = ++generation_;
    setOffer(std::nullopt);
    setPhase(Phase::preparing(QStringLiteral("Getting ready\u2026")));
    QTimer::singleShot(0, this, [this, generation, call] {
        if (generation != generation_)
            return;
        if (!services_.speech || !services_.speech->available()) {
            failStart(generation, QStringLiteral("On-device transcription isn't available on this computer"));
            return;
        }
        QString requested = languageForNextMeeting();
        if (requested.isEmpty())
            requested = macLanguage().value_or(systemLanguage());
        // The choice for the next meeting holds for one start only. It is cleared after
        // languageForNextMeeting has read it, and the setting applies again afterwards.
        setNextLanguage(std::nullopt);
        QString language = requested;
        const QSet<QString> models = installed();
        // A missing model is replaced by the first listed one of the same primary language:
        // "en-GB" falls back to "en-US" when that is installed. Failing that, "en-US" is used with
        // a message, and the valid() check in continueStart decides whether it can be used.
        if (!models.contains(language)) {
            language.clear();
            for (const MeetingLanguage& l : languages())
                if (l.id.section(u'-', 0, 0) == requested.section(u'-', 0, 0)) {
                    language = l.id;
                    break;
                }
            if (language.isEmpty()) {
                language = QStringLiteral("en-US");
                message(MeetingLanguage{requested}.name() +
                        QStringLiteral(" isn't supported \u00B7 using English"));
            }
        }
        continueStart(generation, call, language);
    });
}

void MeetingTranscriber::continueStart(quint64 generation, std::optional<DetectedCall> call,
                                       QString language) {
    const QStringList words = vocabulary(call ? call->title : std::nullopt);
    if (cancelled_) {
        failStart(generation, {});
        return;
    }
    Meeting meeting;
    meeting.start = now();
    if (call) {
        meeting.app = call->appName;
        // A title rule may give an empty text: the meeting then takes the app's.
        meeting.title =
            call->title && !call->title->isEmpty() ? *call->title : call->appName + QStringLiteral(" call");
    } else {
        meeting.title = QStringLiteral("Meeting");
    }
    QPointer<MeetingTranscriber> self(this);
    auto deliver = [self](Speaker speaker, const SpeechHypothesis& h) {
        if (self)
            self->consume(speaker, Result{h.text, h.final, h.alternatives, h.start, h.end});
    };
    // Both sources get the same meeting start, which puts the two sides on one timeline; add
    // relies on that when it inserts lines by start time.
    auto mine = std::make_shared<SpeechSource>(Speaker::you, *services_.speech, language, words,
                                               meeting.start, *services_.clock, this, deliver);
    auto theirs = std::make_shared<SpeechSource>(Speaker::them, *services_.speech, language, words,
                                                 meeting.start, *services_.clock, this, deliver);
    if (!mine->valid() || !theirs->valid()) {
        failStart(generation, QStringLiteral("No speech model for ") + MeetingLanguage{language}.name());
        return;
    }
    // The sources and the live meeting are in place before any capture starts, because consume
    // drops final text while live_ is empty.
    sources_ = {mine, theirs};
    setLive(meeting);
    partial_.clear();
    // Only a meeting that began with a call is followed. One started without it is never ended by
    // watchTick and runs until stop is called.
    following_ = call ? std::optional<QString>(call->bundleID) : std::nullopt;
    quietSince_.reset();

    // The sound server may take a moment: the captures start off the main
    // thread, and a stop meanwhile ends the start when they are back.
    struct Captures {
        std::unique_ptr<AudioCapture> mic, output;
        AudioCapture::Result micResult, outputResult;
    };
    auto captures = std::make_shared<Captures>();
    captures->mic = services_.sound->makeCapture();
    captures->output = services_.sound->makeCapture();
    const bool echoCancel = services_.store->settings().meetingEchoCancel;
    // The callbacks own their source, so audio that still arrives while a capture is ending finds
    // a living object.
    auto feedMine = [mine](const float* s, qsizetype n) { mine->feed(s, n); };
    auto feedTheirs = [theirs](const float* s, qsizetype n) { theirs->feed(s, n); };
    QThreadPool::globalInstance()->start([self, captures, echoCancel, feedMine, feedTheirs, generation] {
        captures->micResult = captures->mic->start(AudioCapture::Side::microphone, echoCancel, feedMine);
        // A failure with echo cancelling on may come from the cancelling alone, so the microphone
        // is tried once more without it. The output is opened only when the microphone works,
        // since captureStarted gives up the meeting without one.
        if (!captures->micResult.ok && echoCancel) {
            captures->mic->stop();
            captures->micResult = captures->mic->start(AudioCapture::Side::microphone, false, feedMine);
        }
        if (captures->micResult.ok)
            captures->outputResult = captures->output->start(AudioCapture::Side::output, false, feedTheirs);
        if (!self)
            return; // the captures stop as they go
        QMetaObject::invokeMethod(
            self.data(),
            [self, captures, generation] {
                if (generation != self->generation_ || self->cancelled_) {
                    // Stopped while starting: these captures never go live.
                    QThreadPool::globalInstance()->start([captures] {
                        captures->mic->stop();
                        captures->output->stop();
                    });
                    return;
                }
                // The captures are handed over before the outcome is looked at. If the microphone
                // failed, captureStarted goes to failStart, whose teardown stops both of them.
                self->mic_ = std::move(captures->mic);
                self->output_ = std::move(captures->output);
                self->captureStarted(generation, captures->micResult.ok, captures->micResult.error,
                                     captures->outputResult.ok);
            },
            Qt::QueuedConnection);
    });
}

void MeetingTranscriber::captureStarted(quint64 generation, bool micOk, QString micError, bool outputOk) {
    if (!micOk) {
        failStart(generation, micError);
        return;
    }
    // A missing output side is no reason to fail: the meeting goes live with the microphone alone.
    // The flag is set before setPhase, so listeners to that signal already see it.
    micOnly_ = !outputOk;
    if (micOnly_)
        message(QStringLiteral("Couldn't hear the computer's audio \u00B7 only your side is transcribed"));
    setPhase(Phase::live());
    if (services_.sounds)
        services_.sounds->play(QStringLiteral("Tink"));
}

void MeetingTranscriber::failStart(quint64 generation, const QString& text) {
    if (generation != generation_)
        return;
    // Worked out now and captured by value, because the lambda runs only after teardown. An empty
    // text always ends the start without a message.
    const bool quiet = cancelled_ || text.isEmpty();
    teardown([this, quiet, text] {
        setLive(std::nullopt);
        download_.reset();
        setPhase(Phase::idle());
        if (!quiet)
            message(text);
    });
}

void MeetingTranscriber::stop() {
    switch (phase_.kind) {
    case Phase::Kind::live:
        finish();
        break;
    case Phase::Kind::preparing:
        cancelled_ = true;
        // The phase stays preparing until teardown calls back, so start refuses a new meeting
        // until the old captures and sources are dealt with.
        failStart(generation_, {});
        ++generation_; // whatever of the start is still under way ends quietly
        break;
    default:
        break;
    }
}

// MARK: Live results

void MeetingTranscriber::consume(Speaker speaker, const Result& result) {
    const QString text = result.text.trimmed();
    if (!result.final) {
        partial_[speaker] = text;
        emitChanged();
        return;
    }
    partial_.remove(speaker);
    // live_ stays set throughout the finishing phase, so the last results delivered during
    // teardown are still filed.
    if (!text.isEmpty() && live_) {
        Meeting meeting = *live_;
        // For a meeting begun at 10:00:00.000 and a result at 10:01:30.500, this is 90500 / 1000 =
        // 90.5 seconds.
        const double elapsed = double(meeting.start.msecsTo(now())) / 1000.0;
        if (MeetingText::add(meeting, speaker, text, MeetingText::hints(text, result.alternatives),
                             result.start, result.end, elapsed)) {
            // The lines were added to a copy, so an echo that add rejects leaves live_ untouched
            // and schedules no save. The field is written directly because setLive would emit
            // changed() in addition to the one at the end.
            live_ = meeting;
            Q_EMIT liveChanged();
            scheduleSave();
        }
    }
    emitChanged();
}

void MeetingTranscriber::scheduleSave() {
    saveTimer_.schedule();
}

// The outcome of this write is not checked: live_ remains the full copy, and finished writes the
// meeting once more and keeps it for retries if that fails.
void MeetingTranscriber::saveLive() {
    if (live_ && services_.meetings)
        services_.meetings->save(*live_);
}

void MeetingTranscriber::renameLive(const QString& title) {
    if (!live_)
        return;
    Meeting meeting = *live_;
    meeting.title = title;
    // With the flag off, makeNotes adds the title to the words that prime the proofreading; an
    // automatic title is left out.
    meeting.autoTitle = false;
    setLive(meeting);
}

QStringList MeetingTranscriber::vocabulary(const std::optional<QString>& title) const {
    if (!services_.store)
        return MeetingText::builtInVocabulary();
    return MeetingText::vocabulary(services_.store->categories(), services_.store->tasks(),
                                   services_.store->settings().userName, title);
}

// MARK: Finish

void MeetingTranscriber::teardown(std::function<void()> done) {
    // The members are emptied at once and the captures become shared, so a stop that overruns its
    // 3 s keeps them alive on the pool thread while teardown goes on.
    std::shared_ptr<AudioCapture> mic(std::move(mic_)), output(std::move(output_));
    const QList<std::shared_ptr<SpeechSource>> sources = sources_;
    deadline(
        this, 3000,
        [mic, output] {
            if (mic)
                mic->stop();
            if (output)
                output->stop();
        },
        [this, sources, done](bool) {
            // A plain int is enough, as the callbacks that lower it all run on this object's
            // thread. The sources get their 8 s side by side, so with the 3 s before them `done`
            // comes after about 11 s at worst, provided the event loop is running.
            auto pending = std::make_shared<int>(int(sources.size()));
            auto afterSources = [this, done] {
                // Results the recognisers delivered are queued before this.
                QTimer::singleShot(0, this, [this, done] {
                    sources_.clear();
                    following_.reset();
                    done();
                });
            };
            // Happens when a start fails before sources_ is filled. The counter would begin at 0
            // and no callback would lower it, so `done` has to be reached directly.
            if (sources.isEmpty()) {
                afterSources();
                return;
            }
            for (const auto& source : sources)
                deadline(
                    this, 8000, [source] { source->finish(); },
                    [source, pending, afterSources](bool inTime) {
                        if (!inTime)
                            source->cancel();
                        if (--*pending == 0)
                            afterSources();
                    });
        });
}

void MeetingTranscriber::finish() {
    setPhase(Phase::finishing());
    teardown([this] {
        saveTimer_.cancel();
        if (!live_) {
            setPhase(Phase::idle());
            return;
        }
        Meeting meeting = *live_;
        meeting.end = now();
        live_.reset();
        Q_EMIT liveChanged();
        partial_.clear();
        setPhase(Phase::idle());
        // Only final results become lines, so a meeting that produced nothing but volatile text is
        // discarded too.
        if (meeting.lines.isEmpty()) {
            services_.meetings->remove(meeting.id);
            message(QStringLiteral("Nothing was said \u00B7 transcript discarded"));
            return;
        }
        finished(meeting);
    });
}

void MeetingTranscriber::finished(Meeting meeting) {
    if (!services_.meetings->save(meeting)) {
        // Kept in memory and written again until it lands; nothing is lost.
        unsaved_.append(meeting);
        retryTimer_.start();
        message(QStringLiteral("Couldn't save the meeting \u00B7 trying again"));
        emitChanged();
        return;
    }
    if (services_.sounds)
        services_.sounds->play(QStringLiteral("Glass"));
    if (onFinished)
        onFinished(meeting);
    if (services_.store->settings().meetingSummaries && services_.model) {
        // Only the id is kept while the model is asked; makeNotes reads the meeting back from the
        // store and so works with its state at that time.
        const QUuid id = meeting.id;
        QPointer<MeetingTranscriber> self(this);
        services_.model->checkAvailability([self, id](LanguageModel::Availability a) {
            if (!self)
                return;
            self->modelAvailability_ = int(a);
            self->emitChanged();
            if (a == LanguageModel::Availability::available)
                self->makeNotes(id);
        });
    }
}

void MeetingTranscriber::retryUnsaved() {
    QList<Meeting> still;
    for (const Meeting& meeting : unsaved_) {
        if (services_.meetings->save(meeting))
            message(QStringLiteral("Meeting saved"));
        else
            still.append(meeting);
    }
    unsaved_ = still;
    // The timer is single-shot and is started again only while some meeting remains unwritten.
    if (!unsaved_.isEmpty())
        retryTimer_.start();
    emitChanged();
}

// MARK: Notes

bool MeetingTranscriber::summariesAvailable() const {
    return modelAvailability_ == int(LanguageModel::Availability::available);
}

std::optional<QString> MeetingTranscriber::summariesUnavailableReason() const {
    // No reason is given while the availability is still unknown, so the result is empty both
    // before the first answer and when summaries work.
    if (!modelAvailability_ || summariesAvailable())
        return std::nullopt;
    switch (LanguageModel::Availability(*modelAvailability_)) {
    case LanguageModel::Availability::notEnabled:
        return QStringLiteral("Start a local model server to get summaries");
    case LanguageModel::Availability::notReady:
        return QStringLiteral("The local model is still loading");
    default:
        return QStringLiteral("Summaries need a local model server");
    }
}

std::optional<QString> MeetingTranscriber::summariesUnavailableHint() const {
    const auto reason = summariesUnavailableReason();
    // A reason exists only when modelAvailability_ has a value, which makes the dereference valid.
    // A model that is still loading gets no pointer to the settings, as waiting is all it needs.
    if (!reason || LanguageModel::Availability(*modelAvailability_) == LanguageModel::Availability::notReady)
        return reason;
    return *reason + QStringLiteral(": set its address in Settings > General > Meetings");
}

void MeetingTranscriber::refreshModelAvailability() {
    if (!services_.model)
        return;
    QPointer<MeetingTranscriber> self(this);
    services_.model->checkAvailability([self](LanguageModel::Availability a) {
        // An empty optional equals no int, so the first answer always emits changed(); after that
        // only a different one does.
        if (!self || self->modelAvailability_ == int(a))
            return;
        self->modelAvailability_ = int(a);
        self->emitChanged();
    });
}

void MeetingTranscriber::makeNotes(const QUuid& id) {
    if (!services_.meetings || !services_.model)
        return;
    const auto meeting = services_.meetings->meeting(id);
    // The set allows one run per meeting at a time. The id stays in it through both proofreading
    // and summarizing.
    if (!meeting || summarizing_.contains(id))
        return;
    summarizing_.insert(id);
    emitChanged();
    const QStringList words = vocabulary(meeting->autoTitle ? std::nullopt : std::optional(meeting->title));
    QPointer<MeetingTranscriber> self(this);
    LanguageModel* model = services_.model;
    NotesRun::proofread(
        *model, *meeting, words,
        [self, model, id, copy = *meeting](std::optional<Corrections> corrections, const QString&) {
            if (!self)
                return;
            // The summary is made from this copy, so it sees the corrections without reading the
            // store again. If proofreading gives none, the run goes on with the text as it was.
            Meeting corrected = copy;
            if (corrections && !corrections->isEmpty()) {
                corrected.applyCorrections(*corrections);
                self->services_.meetings->applyCorrections(*corrections, id);
                self->message(MeetingText::correctedMessage(int(corrections->size())));
            }
            NotesRun::summarize(*model, corrected.plainTranscript(),
                                [self, id](std::optional<MeetingNotes> notes, const QString& error) {
                                    if (!self)
                                        return;
                                    if (notes)
                                        self->services_.meetings->applyNotes(*notes, id);
                                    else
                                        self->message(QStringLiteral("Couldn't summarize: ") + error);
                                    // Removed on success and on failure alike; otherwise makeNotes
                                    // would refuse this meeting from then on.
                                    self->summarizing_.remove(id);
                                    self->emitChanged();
                                });
        });
}

void MeetingTranscriber::addToToday(const QString& item, const QUuid& meetingID) {
    if (!services_.store)
        return;
    std::optional<QUuid> category;
    // The first category whose name begins with "meeting" in any letter case is used: "Meetings"
    // matches, "Team meetings" doesn't. Without a match the task gets no category.
    for (const TaskCategory& c : services_.store->categories())
        if (c.name.toLower().startsWith(QLatin1String("meeting"))) {
            category = c.id;
            break;
        }
    JorvTask task = JorvTask::make(item, services_.store->today(), now());
    task.categoryID = category;
    QList<JorvTask> tasks = services_.store->tasks();
    tasks.append(task);
    services_.store->setTasks(tasks);
    if (services_.meetings)
        services_.meetings->markAdded(item, meetingID);
}
