#include "MeetingsFixture.h"

#include "platform/linux/desktop/PulseCapture.h"
#include "platform/linux/desktop/SphinxRecognizer.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Against a private PulseAudio server (with-pulseaudio.sh): the computer's
// output is the null sink "tallyo_null", the microphone a null source added here.

namespace {

using Kind = MeetingTranscriber::Phase::Kind;

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class PulseMeeting : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TALLYO_TEST_PULSE") != u"1")
            GTEST_SKIP() << "needs the private sound server of with-pulseaudio.sh";
        module_ = run("pactl", {"load-module", "module-null-source", "source_name=tallyo_null_mic"});
        run("pactl", {"set-default-source", "tallyo_null_mic"});
        run("pactl", {"set-default-sink", "tallyo_null"});
    }
    void TearDown() override {
        if (!module_.isEmpty())
            run("pactl", {"unload-module", module_});
    }
    QString module_;
};

// The server's modules as "index name argument" lines.
QStringList modules() {
    return run("pactl", {"list", "short", "modules"}).split(u'\n', Qt::SkipEmptyParts);
}

bool holdsSourceName(const QString& line, const QString& name) {
    return line.split(u'\t').value(1) == u"module-echo-cancel" &&
           line.split(u'\t').value(2).split(u' ').contains(u"source_name=" + name);
}

QStringList echoCancellersNamed(const QString& name) {
    QStringList found;
    for (const QString& line : modules())
        if (holdsSourceName(line, name))
            found << line.split(u'\t').value(0);
    return found;
}

QStringList sourceOutputs() {
    return run("pactl", {"list", "short", "source-outputs"}).split(u'\n', Qt::SkipEmptyParts);
}

QString loadEchoCanceller(const QString& source) {
    return run("pactl", {"load-module", "module-echo-cancel", "source_name=" + source,
                         "sink_name=" + source + "_sink", "use_master_format=1"});
}

QStringList words(const QString& text) {
    return text.toLower().split(u' ', Qt::SkipEmptyParts);
}

// How many of `wanted` appear in `heard`, in order.
int inOrder(const QStringList& wanted, const QStringList& heard) {
    int found = 0;
    qsizetype at = 0;
    for (const QString& w : wanted) {
        const qsizetype i = heard.indexOf(w, at);
        if (i >= 0) {
            ++found;
            at = i + 1;
        }
    }
    return found;
}

} // namespace

TEST_F(PulseMeeting, RecordingClientsLeaveOutMonitors) {
    PulseSoundServer server;
    ASSERT_TRUE(server.recordingClients());
    EXPECT_TRUE(server.recordingClients()->isEmpty());
    QProcess mic, monitor;
    mic.start("parecord", {"--device=tallyo_null_mic", "/dev/null"});
    monitor.start("parecord", {"--device=tallyo_null.monitor", "/dev/null"});
    ASSERT_TRUE(mic.waitForStarted() && monitor.waitForStarted());
    std::optional<QList<RecordingClient>> clients;
    spinUntil([&] {
        clients = server.recordingClients();
        return clients && !clients->isEmpty();
    });
    ASSERT_TRUE(clients);
    ASSERT_EQ(clients->size(), 1) << "the monitor's recording hears no microphone";
    EXPECT_FALSE(clients->at(0).binary.isEmpty());
    EXPECT_EQ(clients->at(0).pid, mic.processId());
    mic.kill();
    monitor.kill();
    mic.waitForFinished();
    monitor.waitForFinished();
}

TEST_F(PulseMeeting, TheOtherSideIsTranscribedAndTheMicrophoneStaysSilent) {
    const QString espeak = QStandardPaths::findExecutable("espeak-ng");
    ASSERT_FALSE(espeak.isEmpty());
    PulseSoundServer server;
    SphinxEngine speech;
    ASSERT_TRUE(speech.available()) << "the en-us model";
    TempDir dir;
    const QString wav = dir.file("sentence.wav");
    const QString sentence = "we need to finish the project by next week";
    const QString spoken = dir.file("spoken.wav");
    run(espeak, {"-v", "en-us", "-s", "140", "-w", spoken, sentence});
    // Silence first: the sentence is already playing when the meeting
    // starts, so no rewind of a sink that starts playing reaches what the
    // meeting records, and the speech comes long after the capture began.
    run("sox", {spoken, wav, "pad", "5", "1"});

    StoreEnvironment env;
    Store store(env.services());
    MeetingStore meetings(dir.path());
    SystemClock clock;
    FakeSounds sounds;
    FakeWorkspace workspace;
    MeetingTranscriber transcriber;
    QList<Meeting> finished;
    transcriber.onFinished = [&](const Meeting& m) { finished << m; };
    transcriber.attach(
        {&store, &meetings, &server, &speech, nullptr, &workspace, &sounds, &clock, nullptr, 0, 0});
    const QStringList wanted = words(sentence);
    // The recogniser's reading of synthetic speech varies with the phase at
    // which the server resamples it, and from machine to machine (on some,
    // "by next week" never comes out right in five meetings): each meeting
    // must hold a third of the words in order, and one of a few is enough.
    QString them;
    for (int attempt = 0; attempt < 5; ++attempt) {
        finished.clear();
        QProcess play;
        // A long buffer: a loaded machine would otherwise play the sentence with gaps.
        play.start("paplay", {"--device=tallyo_null", "--latency-msec=1000", wav});
        ASSERT_TRUE(play.waitForStarted());
        spinUntil([] { return false; }, 1000);
        transcriber.start(std::nullopt);
        ASSERT_TRUE(spinUntil([&] { return transcriber.phase().kind == Kind::live; }, 15000));
        ASSERT_NE(play.state(), QProcess::NotRunning) << "the meeting started after the sentence";
        ASSERT_TRUE(spinUntil([&] { return play.state() == QProcess::NotRunning; }, 30000));
        spinUntil([] { return false; }, 1500); // the silence after the sentence ends it
        transcriber.stop();
        ASSERT_TRUE(spinUntil([&] { return transcriber.phase().kind == Kind::idle; }, 30000));
        ASSERT_EQ(finished.size(), 1) << "something was heard";
        const auto saved = meetings.meeting(finished[0].id);
        ASSERT_TRUE(saved);
        them.clear();
        for (const TranscriptLine& line : saved->lines) {
            EXPECT_EQ(line.speaker, Speaker::them) << "the microphone heard nothing: " << line.text.toStdString();
            if (line.speaker == Speaker::them)
                them += u' ' + line.text;
        }
        if (inOrder(wanted, words(them)) * 3 >= wanted.size())
            break;
    }
    EXPECT_GE(inOrder(wanted, words(them)) * 3, wanted.size()) << them.toStdString();
}

// A meeting's microphone goes through the server's echo canceller; when the
// capture ends, by stop or with the object (as at quit), nothing of it may
// stay on the server holding the microphone.
TEST_F(PulseMeeting, AnEndedCaptureLeavesNoModuleAndNoStreamOnTheServer) {
    PulseSoundServer server;
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "stopped");
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<AudioCapture> capture = server.makeCapture();
            const auto result = capture->start(AudioCapture::Side::microphone, true, [](const float*, qsizetype) {});
            ASSERT_TRUE(result.ok) << result.error.toStdString();
            ASSERT_TRUE(result.echoCancelled);
            EXPECT_EQ(echoCancellersNamed("tallyo_echo_cancel").size(), 1);
            EXPECT_FALSE(sourceOutputs().isEmpty());
            if (destroyed)
                capture.reset();
            else
                capture->stop();
            EXPECT_TRUE(echoCancellersNamed("tallyo_echo_cancel").isEmpty()) << modules().join(u'\n').toStdString();
            EXPECT_TRUE(sourceOutputs().isEmpty()) << sourceOutputs().join(u'\n').toStdString();
        }
    }
}

// An echo canceller of ours left by a run that crashed is unloaded at the
// next microphone capture and at the first look after start; one of someone
// else's, even of a name that begins like ours, stays.
TEST_F(PulseMeeting, AnEchoCancellerLeftByACrashIsUnloadedAndOthersStay) {
    for (const bool byCapture : {true, false}) {
        SCOPED_TRACE(byCapture ? "capture start" : "first look");
        const QString leftover = loadEchoCanceller("tallyo_echo_cancel");
        const QString foreign = loadEchoCanceller("tallyo_echo_cancelled");
        ASSERT_FALSE(leftover.isEmpty());
        ASSERT_FALSE(foreign.isEmpty());
        PulseSoundServer server;
        if (byCapture) {
            auto capture = server.makeCapture();
            const auto result = capture->start(AudioCapture::Side::microphone, true, [](const float*, qsizetype) {});
            ASSERT_TRUE(result.ok) << result.error.toStdString();
            EXPECT_TRUE(result.echoCancelled) << "the leftover held the name";
            const QStringList ours = echoCancellersNamed("tallyo_echo_cancel");
            EXPECT_EQ(ours.size(), 1);
            EXPECT_FALSE(ours.contains(leftover));
            // A capture of the other side leaves the running canceller alone.
            auto output = server.makeCapture();
            ASSERT_TRUE(output->start(AudioCapture::Side::output, false, [](const float*, qsizetype) {}).ok);
            EXPECT_EQ(echoCancellersNamed("tallyo_echo_cancel"), ours);
            output->stop();
            capture->stop();
        } else {
            ASSERT_TRUE(server.recordingClients());
        }
        EXPECT_TRUE(echoCancellersNamed("tallyo_echo_cancel").isEmpty()) << modules().join(u'\n').toStdString();
        EXPECT_EQ(echoCancellersNamed("tallyo_echo_cancelled"), QStringList{foreign});
        run("pactl", {"unload-module", foreign});
        for (const QString& index : echoCancellersNamed("tallyo_echo_cancel"))
            run("pactl", {"unload-module", index});
    }
}
