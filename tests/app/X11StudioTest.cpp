#include "../studio/MediaProbe.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    spinUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

int run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args);
}

QString findFile(const QString& root, const QString& pattern) {
    QDirIterator it(root, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The built program records the screen while a tone plays into the private
// sound server: the record hot key, the picker, the hot key again to stop,
// and the movie lands in the Videos folder.
TEST(StudioRun, RecordsTheScreenIntoOneMovieOfTheRecordedLength) {
    const QString binary = qEnvironmentVariable("TALLYO_BINARY");
    if (binary.isEmpty() || !qEnvironmentVariableIsSet("DISPLAY") || !qEnvironmentVariableIsSet("TALLYO_TEST_PULSE"))
        GTEST_SKIP() << "needs TALLYO_BINARY, Xvfb and the PulseAudio of tests/support/with-pulseaudio.sh";
    TempDir dir;
    for (const char* sub : {"run", "tmp", "config", "data/Jorv"})
        ASSERT_TRUE(QDir().mkpath(dir.file(sub)));
    QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppData data;
    data.settings.onboarded = true;
    data.settings.recCountdown = false;
    data.settings.recCamera = false;
    data.settings.recMic = true;
    data.settings.recSystemAudio = false;
    {
        QFile f(dir.file("jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
    }
    // A microphone that hears what the null output plays.
    ASSERT_EQ(run("pactl", {"load-module", "module-virtual-source", "source_name=tallyo_mic",
                            "master=tallyo_null.monitor"}) >= 0,
              true);
    run("pactl", {"set-default-source", "tallyo_mic"});
    QProcess tone;
    tone.start("gst-launch-1.0", {"-q", "audiotestsrc", "is-live=true", "!", "pulsesink", "device=tallyo_null"});
    ASSERT_TRUE(tone.waitForStarted());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JORV_DATA", dir.file("jorv.json"));
    env.insert("HOME", dir.path());
    env.insert("TMPDIR", dir.file("tmp"));
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_DATA_HOME", dir.file("data"));
    env.insert("XDG_RUNTIME_DIR", dir.file("run"));
    env.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(binary, {});
    ASSERT_TRUE(program.waitForStarted(10000));
    auto cleanup = qScopeGuard([&] {
        tone.kill();
        tone.waitForFinished(3000);
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            if (!program.waitForFinished(10000))
                program.kill();
        }
    });
    // Up once its hot keys are grabbed; it tells nothing, so give it time.
    waitMs(5000);
    ASSERT_EQ(program.state(), QProcess::Running);

    // The record hot key opens the picker; Return records the screen.
    run("xdotool", {"key", "ctrl+alt+r"});
    waitMs(1500);
    run("xdotool", {"key", "Return"});
    ASSERT_TRUE(spinUntil([&] { return !findFile(dir.file("tmp"), "part-0.mp4").isEmpty(); }, 20000));
    waitMs(3000);
    run("xdotool", {"key", "ctrl+alt+r"});

    QString movie;
    ASSERT_TRUE(spinUntil(
        [&] {
            movie = findFile(dir.file("Videos/tallyo"), "*.mp4");
            return !movie.isEmpty();
        },
        60000));
    EXPECT_TRUE(QFileInfo(movie).fileName().startsWith("tallyo Recording "));
    const MediaProbe probe = MediaProbe::of(movie);
    ASSERT_TRUE(probe.readable) << probe.error.toStdString();
    EXPECT_EQ(probe.h264Tracks, 1);
    EXPECT_EQ(probe.otherVideoTracks, 0);
    EXPECT_EQ(probe.aacStereoTracks, 1);
    EXPECT_EQ(probe.otherAudioTracks, 0);
    EXPECT_NEAR(probe.seconds, 3.0, 0.3);
    // The work folder is gone once the movie is saved.
    EXPECT_TRUE(spinUntil([&] { return findFile(dir.file("tmp"), "part-*.mp4").isEmpty(); }, 5000));
}

} // namespace
