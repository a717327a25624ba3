/*
 * Plays a sound server and a speech engine for tests. Captures enter the server's list when made
 * and leave it when destroyed; between start() and stop() they hold the sink that feed() passes
 * samples to. Recognisers are tracked by their engine in the same way, add up the audio they are
 * fed, and report finalText when finished. Captures and recognisers point back to their maker,
 * which must outlive them.
 */
#pragma once

#include "platform/AudioCapture.h"
#include "platform/SpeechRecognizer.h"

#include <QList>
#include <QMutex>

#include <memory>
#include <optional>

// A sound server whose captures the test feeds and whose recording clients it sets.
class FakeSoundServer final : public SoundServer {
public:
    struct Capture final : AudioCapture {
        FakeSoundServer* server;
        std::optional<Side> side;
        Sink sink;
        bool stopped = false;
        explicit Capture(FakeSoundServer* s) : server(s) {}
        ~Capture() override {
            QMutexLocker lock(&server->mutex);
            server->captures.removeAll(this);
        }
        Result start(Side s, bool echoCancel, Sink k) override {
            QMutexLocker lock(&server->mutex);
            // Attempts that fail are recorded as well, so a test can see a retry and the echo
            // setting of each try.
            server->starts.append({s, echoCancel});
            // micFailsWithEcho refuses the microphone only when echo cancelling is asked for: with
            // that flag alone, start() with echo fails and a second start() without it succeeds.
            // micFails refuses both.
            const bool fail = s == Side::microphone
                                  ? (echoCancel ? server->micFailsWithEcho : false) || server->micFails
                                  : server->outputFails;
            if (fail)
                return {false, QStringLiteral("No microphone found"), false};
            side = s;
            sink = std::move(k);
            return {true, {}, echoCancel};
        }
        void stop() override {
            QMutexLocker lock(&server->mutex);
            // Counts only a capture that holds a sink, so a second stop(), or one after a failed
            // start, adds nothing.
            if (sink)
                ++server->stops;
            sink = nullptr;
            // start() does not reset this, so a capture is not fed again once it has been stopped.
            stopped = true;
        }
    };

    // The caller owns the capture; the list keeps a bare pointer that the destructor of Capture
    // removes.
    std::unique_ptr<AudioCapture> makeCapture() override {
        auto capture = std::make_unique<Capture>(this);
        QMutexLocker lock(&mutex);
        captures.append(capture.get());
        return capture;
    }
    std::optional<QList<RecordingClient>> recordingClients() override {
        ++clientReads;
        return clients;
    }
    // Feeds the running capture of a side.
    bool feed(AudioCapture::Side side, const QList<float>& samples) {
        QMutexLocker lock(&mutex);
        for (Capture* c : captures)
            if (c->side == side && c->sink && !c->stopped) {
                c->sink(samples.constData(), samples.size());
                return true;
            }
        return false;
    }

    QMutex mutex;
    QList<Capture*> captures; // the captures that exist now
    int stops = 0;            // running captures stopped
    QList<QPair<AudioCapture::Side, bool>> starts;
    std::optional<QList<RecordingClient>> clients = QList<RecordingClient>{};
    int clientReads = 0;
    bool micFails = false;
    bool micFailsWithEcho = false;
    bool outputFails = false;
};

// Recognisers whose results the test writes: every fed buffer is counted,
// and `script` says what a side hears.
class FakeSpeechEngine final : public SpeechEngine {
public:
    struct Recognizer final : SpeechRecognizer {
        FakeSpeechEngine* engine;
        Results results;
        double seconds = 0;
        Recognizer(FakeSpeechEngine* e, Results r) : engine(e), results(std::move(r)) {}
        ~Recognizer() override { engine->live.removeAll(this); }
        void feed(const float*, qsizetype count) override {
            // Turns samples into seconds: a buffer of half sampleRate samples adds 0.5.
            seconds += double(count) / AudioCapture::sampleRate;
        }
        void finish() override {
            // With no finalText set, finishing is silent and the results callback is not called.
            if (!engine->finalText.isEmpty())
                results({engine->finalText, true, {}, 0, seconds});
        }
    };

    bool available() override { return isAvailable; }
    QStringList languages() override { return models; }
    std::unique_ptr<SpeechRecognizer> make(const QString& language, const QStringList& vocabulary,
                                           SpeechRecognizer::Results results) override {
        // An unknown language yields null and leaves no trace in madeFor or lastVocabulary.
        if (!models.contains(language))
            return nullptr;
        madeFor.append(language);
        lastVocabulary = vocabulary;
        auto r = std::make_unique<Recognizer>(this, std::move(results));
        live.append(r.get());
        return r;
    }

    bool isAvailable = true;
    QStringList models{QStringLiteral("en-US")};
    QStringList madeFor;
    QStringList lastVocabulary;
    QString finalText; // what each recogniser says when its audio ends
    QList<Recognizer*> live;
};
