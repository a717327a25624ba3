/*
 * Runs the real screen capture, segment join, camera and recorder against a live X11 display and
 * reads the files they write back from disk. Results arrive through signals and callbacks, so a
 * test sets a local variable from a lambda and waits on it with spinUntil before it asserts
 * anything. Four of the tests need TALLYO_TEST_PULSE and the last needs TALLYO_TEST_NO_SOUND;
 * without the xcb platform and the right variable a test skips instead of failing. Expected
 * durations are ranges, since the recordings run in real time.
 */
#include "MediaProbe.h"
#include "platform/Camera.h"
#include "platform/ScreenCapture.h"
#include "shelf/ShelfStore.h"
#include "studio/QuickSnap.h"
#include "studio/ScreenRecorder.h"
#include "studio/Studio.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreens.h"
#include "support/FakeWorkspace.h"
#include "support/ListNotices.h"
#include "support/ScopedEnv.h"
#include "support/StoreEnvironment.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;

// A tone into the private sound server's null output for as long as it lives.
class Tone {
public:
    Tone() {
        // The pipeline runs as a separate process, so the tone keeps playing while the test's own
        // thread waits.
        tone.start(QStringLiteral("gst-launch-1.0"),
                   {"-q", "audiotestsrc", "is-live=true", "freq=440", "!", "pulsesink", "device=tallyo_null"});
        tone.waitForStarted();
    }
    ~Tone() {
        // Terminate asks the process to exit and the wait gives it up to three seconds, so it is
        // normally gone before the QProcess member is destroyed; QProcess kills a process that is
        // still running at that point.
        tone.terminate();
        tone.waitForFinished(3000);
    }
    QProcess tone;
};

void waitMs(int ms) {
    QElapsedTimer t;
    t.start();
    // The limit lies a second beyond the wanted time, so the elapsed check is what normally ends
    // the wait: for 1500 ms the limit is 2500 ms. A plain sleep would hold up the signals of a
    // running capture.
    spinUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
}

bool realMedia() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") && qEnvironmentVariableIsSet("TALLYO_TEST_PULSE");
}

// Records one stretch and returns whether its file completed.
bool recordFor(ScreenCapture& capture, const CaptureSettings& s, const QString& path, int ms) {
    QString error;
    // A null segment means that the recording could not even be set up; the reason is then in
    // error. Later trouble comes through the failed signal instead.
    auto segment = capture.record(s, path, &error);
    if (!segment) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    bool started = false, finished = false;
    QString failure;
    QObject::connect(segment.get(), &CaptureSegment::started, [&] { started = true; });
    QObject::connect(segment.get(), &CaptureSegment::finished, [&] { finished = true; });
    QObject::connect(segment.get(), &CaptureSegment::failed, [&](const QString& r) { failure = r; });
    // The wait ends on either outcome, so a true result alone does not mean started. If failed
    // arrives after 200 ms, spinUntil returns true and the second check on failure takes the
    // branch.
    if (!spinUntil([&] { return started || !failure.isEmpty(); }, 10000) || !failure.isEmpty()) {
        ADD_FAILURE() << "did not start: " << failure.toStdString();
        return false;
    }
    // The stretch is counted from the started signal, so slow start-up does not shorten the
    // recording.
    waitMs(ms);
    segment->finish();
    // The result of the wait is not needed: on a timeout finished is still false, which is what
    // the caller gets and asserts on.
    spinUntil([&] { return finished || !failure.isEmpty(); }, 15000);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    return finished;
}

TEST(X11StudioMedia, TwoSegmentsWithTwoAudioTracksJoinIntoOneH264AndOneStereoAacTrack) {
    if (!realMedia())
        GTEST_SKIP() << "needs Xvfb and the PulseAudio of tests/support/with-pulseaudio.sh";
    // Lives to the end of the test, so the tone plays through both recordings.
    Tone tone;
    TempDir dir;
    ScreenCapture& capture = ScreenCapture::system();
    CaptureSettings s;
    s.area = QRect(0, 0, 640, 360);
    // The same size as the area, so the picture is recorded one to one and the joined file can be
    // checked against 640 by 360.
    s.size = QSize(640, 360);
    s.framesPerSecond = 30;
    s.microphone = true;
    s.systemAudio = true;
    ASSERT_TRUE(recordFor(capture, s, dir.file("part-0.mp4"), 1500));
    ASSERT_TRUE(recordFor(capture, s, dir.file("part-1.mp4"), 1500));
    const MediaProbe part = MediaProbe::of(dir.file("part-0.mp4"));
    ASSERT_TRUE(part.readable) << part.error.toStdString();
    EXPECT_EQ(part.h264Tracks, 1);
    // The microphone and the computer's audio are kept as separate tracks in a segment; only the
    // join brings them down to one.
    EXPECT_EQ(part.aacStereoTracks, 2);
    const MediaProbe second = MediaProbe::of(dir.file("part-1.mp4"));
    ASSERT_TRUE(second.readable) << second.error.toStdString();
    // A loaded machine stops a segment late: each holds at least what was
    // asked, and the join is measured against what they hold.
    EXPECT_GE(part.seconds, 1.2);
    EXPECT_GE(second.seconds, 1.2);

    // The outer optional is empty until the callback has run; the inner one is empty on success
    // and holds the error text on failure. A plain optional could not tell "not answered yet" from
    // "no error".
    std::optional<std::optional<QString>> result;
    capture.assemble({dir.file("part-0.mp4"), dir.file("part-1.mp4")}, 2, dir.file("out.mp4"),
                     [&](std::optional<QString> e) { result = e; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 60000));
    // Reading through result is valid only because the line above has asserted that the callback
    // ran.
    ASSERT_FALSE(result->has_value()) << result->value().toStdString();
    const MediaProbe out = MediaProbe::of(dir.file("out.mp4"));
    ASSERT_TRUE(out.readable) << out.error.toStdString();
    EXPECT_EQ(out.h264Tracks, 1);
    EXPECT_EQ(out.otherVideoTracks, 0);
    EXPECT_EQ(out.aacStereoTracks, 1);
    EXPECT_EQ(out.otherAudioTracks, 0);
    EXPECT_EQ(QSize(out.width, out.height), QSize(640, 360));
    // Both segments, and no more than they hold (each container may run a
    // little longer than its video).
    EXPECT_GE(out.seconds, 2.7);
    // With parts of 1.6 and 1.7 seconds the joined file may run to 3.4 seconds at most.
    EXPECT_LE(out.seconds, part.seconds + second.seconds + 0.1);
}

TEST(X11StudioMedia, AJoinOfAnUnreadableSegmentFailsAndLeavesNoFile) {
    if (!realMedia())
        GTEST_SKIP() << "needs Xvfb and the PulseAudio of tests/support/with-pulseaudio.sh";
    TempDir dir;
    // The file exists but holds plain text, so the join has to fail on its content and not on a
    // missing path.
    dir.write("part-0.mp4", "not a movie");
    std::optional<std::optional<QString>> result;
    ScreenCapture::system().assemble({dir.file("part-0.mp4"), dir.file("part-0.mp4")}, 0, dir.file("out.mp4"),
                                     [&](std::optional<QString> e) { result = e; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }, 30000));
    // Here the inner optional must hold an error; the outer one only says that the join has
    // answered.
    EXPECT_TRUE(result->has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.file("out.mp4")));
}

TEST(X11StudioMedia, OneFrameFromTheTestCameraIsAJpegOfItsSize) {
    if (!realMedia())
        GTEST_SKIP() << "needs Xvfb and the PulseAudio of tests/support/with-pulseaudio.sh";
    auto camera = Camera::withSource(QStringLiteral("videotestsrc"));
    ASSERT_EQ(camera->devices().size(), 1);
    std::optional<QByteArray> jpeg;
    // The grab gets 10 seconds and the wait below 15, so the camera's own limit can run out and be
    // reported before the test gives up.
    camera->grabOne(QString(), 10000, [&](QByteArray bytes) { jpeg = bytes; });
    ASSERT_TRUE(spinUntil([&] { return jpeg.has_value(); }, 15000));
    // The callback having run is not enough: an empty array carries no picture.
    ASSERT_FALSE(jpeg->isEmpty());
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_TRUE(jpeg->startsWith("\xFF\xD8"));
    const QImage image = QImage::fromData(*jpeg, "JPEG");
    EXPECT_EQ(image.size(), QSize(320, 240)); // videotestsrc's own size
}

// A snap from the test camera through the engine: a JPEG of the camera's
// size in the snap folder, on the shelf as a file the shelf does not own.
TEST(X11StudioMedia, ASnapFromTheTestCameraIsAJpegInTheFolderAndOnTheShelf) {
    if (!realMedia())
        GTEST_SKIP() << "needs Xvfb and the PulseAudio of tests/support/with-pulseaudio.sh";
    StoreEnvironment env;
    Store store(env.services());
    store.updateSettings([](Preferences& p) { p.snapLight = false; });
    auto camera = Camera::withSource(QStringLiteral("videotestsrc"));
    FakePasteboard pasteboard;
    TempDir pictures;
    ShelfStore shelf;
    QuickSnap snap;
    // The services are handed over as plain pointers. The objects behind them are declared before
    // snap or, like the shelf, captured by its callback, so they are destroyed after it.
    QuickSnap::Services s;
    s.store = &store;
    s.camera = camera.get();
    s.sounds = &env.sounds;
    s.pasteboard = &pasteboard;
    s.folder = pictures.file("tallyo Snaps");
    snap.setServices(s);
    snap.onSaved = [&](const QString& path) { shelf.add(path, false); };
    snap.start();
    ASSERT_TRUE(snap.running());
    // Running does not yet mean that a picture has arrived, so the shutter waits for the first
    // frame.
    ASSERT_TRUE(spinUntil([&] { return !snap.frame().isNull(); }, 10000));
    snap.shutter();
    ASSERT_TRUE(spinUntil([&] { return !snap.busy(); }, 5000));
    // Exactly one item shows that onSaved ran once for the one press of the shutter.
    ASSERT_EQ(shelf.items().size(), 1);
    const QString path = shelf.items()[0].path;
    EXPECT_FALSE(shelf.items()[0].owned);
    EXPECT_EQ(QFileInfo(path).dir().path(), s.folder);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), QSize(320, 240));
    snap.stop();
}

// With no sound server at all, a recording that asks for the microphone and
// the computer's audio records the screen alone and says so once.
TEST(X11NoSoundStudio, ARecordingWithSoundRecordsTheScreenAloneAndSaysSoOnce) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !qEnvironmentVariableIsSet("TALLYO_TEST_NO_SOUND"))
        GTEST_SKIP() << "needs Xvfb and no sound server (PULSE_SERVER pointing nowhere)";
    TempDir home;
    // The recording is saved below the home folder, so HOME points into the temporary one.
    // XDG_CONFIG_HOME moves too, since a user's own XDG folder settings could otherwise name
    // another Videos folder.
    ScopedEnv homeEnv("HOME", home.path().toUtf8());
    ScopedEnv configEnv("XDG_CONFIG_HOME", home.file("config").toUtf8());
    StoreEnvironment env;
    Store store(env.services());
    store.updateSettings([](Preferences& p) {
        // Without the countdown and the camera, picking a source leads straight to recording, and
        // sound is the one thing that can be lacking.
        p.recCountdown = false;
        p.recCamera = false;
        p.recMic = true;
        p.recSystemAudio = true;
    });
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeScreens screens;
    // The fake list has to describe the real display, because the capture reads actual pixels; its
    // index 0 is the one picked below.
    screens.change({FakeScreens::screen(QGuiApplication::primaryScreen()->geometry(), 0)});
    ScreenRecorder recorder;
    QStringList toasts, saved;
    Studio studio(recorder, {store, env.clock, env.sounds, pasteboard, workspace, screens, nullptr,
                             [&](const QString& t) { toasts << t; }, [] { return true; }});
    // Writes to the same list as the Studio's toast callback, so the comparison below covers
    // messages from both.
    ListNotices notices(toasts);
    recorder.setNotices(notices);
    recorder.onSaved = [&](const QString& p) { saved << p; };
    recorder.picked(CaptureSource::display(0));
    ASSERT_TRUE(spinUntil([&] { return recorder.phase() == ScreenRecorder::Phase::recording(); }, 15000))
        << toasts.join(u'\n').toStdString();
    // Compares the whole list, so a second notice, one for each missing source for instance, would
    // fail as well.
    EXPECT_EQ(toasts, QStringList{"No sound to record · recording the screen without it"});
    waitMs(1500);
    recorder.stopAndSave();
    ASSERT_TRUE(spinUntil([&] { return !saved.isEmpty(); }, 60000)) << toasts.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(saved[0]).dir().path(), home.file("Videos/tallyo"));
    const MediaProbe probe = MediaProbe::of(saved[0]);
    ASSERT_TRUE(probe.readable) << probe.error.toStdString();
    EXPECT_EQ(probe.h264Tracks, 1);
    // The sum covers both kinds of audio track, so a silent track added in place of the missing
    // sound would be caught.
    EXPECT_EQ(probe.aacStereoTracks + probe.otherAudioTracks, 0);
}

} // namespace
