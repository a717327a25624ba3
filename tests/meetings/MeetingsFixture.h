/*
 * Sets up a MeetingTranscriber with fake sound, speech, workspace and language model, so that the
 * meeting tests can run it from start to finish. A test changes the fakes or queues model answers,
 * calls the transcriber, and then spins the event loop until the phase it waits for is reached.
 * Finished meetings and notices are collected in lists for the checks.
 */
#pragma once

#include "meetings/MeetingStore.h"
#include "meetings/MeetingTranscriber.h"
#include "platform/LanguageModel.h"
#include "support/FakeSoundServer.h"
#include "support/FakeWorkspace.h"
#include "support/ListNotices.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

#include <memory>

// A model whose answers the test queues, answered on the next turn of the
// event loop; the requests are kept.
class ScriptedModel final : public LanguageModel {
public:
    struct Request {
        QString instructions, prompt;
        bool structured;
    };
    void checkAvailability(std::function<void(Availability)> done) override {
        // Read now and not in the callback, so changing availability after the call does not alter
        // an answer already on its way.
        const Availability a = availability;
        QTimer::singleShot(0, this, [done, a] { done(a); });
    }
    void respond(const QString& instructions, const QString& prompt, const std::optional<QJsonObject>& schema,
                 Done done) override {
        requests.append({instructions, prompt, schema.has_value()});
        // The answer is taken from the queue when the request arrives, so answers match requests
        // in the order they were made. An empty queue gives a failure and not a hang.
        Answer answer;
        if (!answers.isEmpty())
            answer = answers.takeFirst();
        else
            answer.error = "no answer";
        QTimer::singleShot(0, this, [done, answer] { done(answer); });
    }
    void json(const QJsonObject& o) { answers.append({true, {}, o, {}}); }
    void text(const QString& t) { answers.append({true, t, {}, {}}); }
    void fail(const QString& e) { answers.append({false, {}, {}, e}); }

    Availability availability = Availability::available;
    QList<Answer> answers;
    QList<Request> requests;
};

using widgettest::spinUntil;

struct MeetingsFixture {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    TempDir data;
    MeetingStore meetings{data.path(), data.file("docs")};
    FakeSoundServer sound;
    FakeSpeechEngine speech;
    FakeWorkspace workspace;
    FakeSounds sounds;
    ScriptedModel model;
    bool paused = false;
    QStringList messages;
    ListNotices notices{messages};
    QList<Meeting> finished;
    // Declared last, so it is destroyed first, while the store, the fakes and the lists it was
    // given still exist.
    MeetingTranscriber transcriber;

    explicit MeetingsFixture(LanguageModel* languageModel = nullptr) {
        transcriber.setNotices(notices);
        transcriber.onFinished = [this](const Meeting& m) { finished << m; };
        // These are plain pointers. A model passed in by a test has to be created before the
        // fixture, so that it outlives it.
        transcriber.attach({store.get(), &meetings, &sound, &speech, languageModel ? languageModel : &model,
                            &workspace, &sounds, &env.clock, [this] { return paused; }, 4242, 0, 50});
    }

    ~MeetingsFixture() {
        // Work still on the pool (a capture start, a late finish) ends first.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    bool waitPhase(MeetingTranscriber::Phase::Kind kind, int ms = 5000) {
        return spinUntil([&] { return transcriber.phase().kind == kind; }, ms);
    }
    bool startLive(const std::optional<DetectedCall>& call = std::nullopt) {
        transcriber.start(call);
        return waitPhase(MeetingTranscriber::Phase::Kind::live);
    }
    void setClients(QList<RecordingClient> clients) { sound.clients = clients; }
    void setting(const std::function<void(Preferences&)>& edit) {
        // Edits a copy and hands it back whole, so the change goes through setSettings as it would
        // from the app.
        Preferences p = store->settings();
        edit(p);
        store->setSettings(p);
    }
};
