/*
 * Drives the snapshot feature through a rig with a fake camera, settings store, sounds and
 * pasteboard. A test sets preferences, calls start() to open the camera and shutter() to begin,
 * steps the countdown by hand and waits until the rig is idle before looking at saved files. The
 * cases cover the timer, the light around the panel, losing or switching cameras, and how files
 * are written and listed. Countdown steps are called directly, so no test waits for real seconds.
 */
#include "studio/QuickSnap.h"

#include "SnapRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;

// A picture whose left and right halves differ, so mirroring shows.
QImage halves() {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Columns 0 to 31 stay black and 32 to 63 turn white, so the saving test can read the
    // direction from a single pixel on the left.
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x)
            image.setPixelColor(x, y, Qt::white);
    return image;
}

TEST(QuickSnapTimer, TheSelfTimerCountsDownWithATinkEachSecondThenSnaps) {
    struct Case {
        qint64 timer;
        QList<int> shown;
    };
    // Zero and negative timers skip the countdown and shoot at once. A timer of 3 shows 3, 2, 1
    // and never 0.
    const std::vector<Case> cases = {{0, {}}, {-2, {}}, {3, {3, 2, 1}}, {10, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        SnapRig rig(halves());
        rig.store.updateSettings([&](Preferences& p) {
            p.snapTimer = c.timer;
            p.snapLight = false;
        });
        rig.snap.start();
        ASSERT_TRUE(rig.snap.running());
        rig.snap.shutter();
        QList<int> shown;
        // Advancing from 1 clears the countdown and starts the capture, which ends this loop. For
        // a timer of 0 the body never runs.
        while (rig.snap.countdown()) {
            shown << *rig.snap.countdown();
            rig.snap.advanceTimer();
        }
        EXPECT_EQ(shown, c.shown);
        // The first number gets its sound as well, so a timer of 3 plays three.
        EXPECT_EQ(rig.env.sounds.played.count("Tink"), c.shown.size());
        // The capture finishes after the shutter call has returned, so the saved list is complete
        // only once the rig is idle.
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(rig.saved.size(), 1);
    }
}

TEST(QuickSnapTimer, TheShutterDuringACountdownCancelsItAndDuringACaptureDoesNothing) {
    SnapRig rig(halves());
    rig.store.updateSettings([](Preferences& p) { p.snapTimer = 3; });
    rig.snap.start();
    rig.snap.shutter();
    rig.snap.advanceTimer();
    EXPECT_EQ(rig.snap.countdown(), 2);
    // While a countdown runs, the same button means cancel: nothing is captured and the feature is
    // not busy.
    rig.snap.shutter();
    EXPECT_FALSE(rig.snap.countdown().has_value());
    rig.snap.advanceTimer(); // a late step does nothing
    EXPECT_FALSE(rig.snap.busy());
    EXPECT_TRUE(rig.saved.isEmpty());

    rig.store.updateSettings([](Preferences& p) { p.snapTimer = 0; });
    rig.snap.shutter();
    // The feature is busy as soon as the shutter call returns. The second press falls into that
    // time and has to be ignored, or two files would be saved.
    EXPECT_TRUE(rig.snap.busy());
    rig.snap.shutter();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.saved.size(), 1);
}

TEST(QuickSnapTimer, LeavingThePageCancelsTheCountdownAndReleasesTheCamera) {
    SnapRig rig(halves());
    rig.store.updateSettings([](Preferences& p) { p.snapTimer = 3; });
    rig.snap.start();
    EXPECT_EQ(rig.camera.openStreams, 1);
    rig.snap.shutter();
    // Stopping has to end the countdown along with the stream; otherwise the step below would try
    // to take a photo without a camera.
    rig.snap.stop();
    EXPECT_FALSE(rig.snap.countdown().has_value());
    EXPECT_FALSE(rig.snap.running());
    EXPECT_EQ(rig.camera.openStreams, 0);
    rig.snap.advanceTimer();
    EXPECT_TRUE(rig.saved.isEmpty());
}

TEST(QuickSnapLight, TheLightFollowsItsSettingAndFlashesForThePhoto) {
    SnapRig rig(halves());
    rig.snap.start();
    ASSERT_TRUE(rig.snap.light().shown());
    EXPECT_FALSE(rig.snap.light().full());
    // The light is wider and taller than the panel but keeps to the top of the screen. This is the
    // same rectangle as in the first case of FramesAroundThePanelAtMostTheScreen.
    EXPECT_EQ(rig.snap.light().panel()->geometry(), QRect(320, 0, 1280, 640));
    rig.snap.shutter();
    EXPECT_TRUE(rig.snap.light().full()); // the flash covers the screen
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_TRUE(rig.snap.light().shown());
    EXPECT_FALSE(rig.snap.light().full()); // and the frame returns

    rig.store.updateSettings([](Preferences& p) { p.snapLight = false; });
    // Applies the changed setting to a light that is already showing, without restarting the
    // camera.
    rig.snap.updateLight();
    EXPECT_FALSE(rig.snap.light().shown());
    rig.snap.shutter();
    EXPECT_FALSE(rig.snap.light().shown()); // no flash either
    // Lets the running capture finish before the rig is destroyed.
    ASSERT_TRUE(rig.waitIdle());
}

// Without a camera to light there is no white frame over the screen, and
// nothing is said.
TEST(QuickSnapLight, WithoutACameraTheLightStaysOff) {
    // Two different causes must look alike from outside: no camera in the list, and a listed
    // camera that will not open.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "the camera refuses" : "no camera");
        SnapRig rig(halves());
        if (listed)
            rig.camera.refuses = true;
        else
            rig.camera.list.clear();
        rig.snap.start();
        EXPECT_FALSE(rig.snap.running());
        EXPECT_TRUE(rig.snap.cameraMissing());
        EXPECT_FALSE(rig.snap.light().shown());
        // Turning the light on while the page shows changes nothing.
        rig.store.updateSettings([](Preferences& p) { p.snapLight = true; });
        rig.snap.updateLight();
        EXPECT_FALSE(rig.snap.light().shown());
        EXPECT_TRUE(rig.toasts.isEmpty());
        rig.snap.stop();
        // The camera is back the next time the page shows.
        rig.camera.refuses = false;
        // Undoes both causes, so the same ending serves either pass. The missing state is judged
        // anew by start() and does not stick.
        rig.camera.list = {{"cam-a", "Front"}};
        rig.snap.start();
        EXPECT_TRUE(rig.snap.running());
        EXPECT_FALSE(rig.snap.cameraMissing());
        EXPECT_TRUE(rig.snap.light().shown());
    }
}

// A camera unplugged while the page shows is released and said to be
// missing: its last frame is no photo, a running countdown stops, the light
// goes out.
TEST(QuickSnapCamera, ACameraThatStopsIsReleasedAndShownMissing) {
    SnapRig rig(halves());
    rig.store.updateSettings([](Preferences& p) {
        p.snapLight = true;
        p.snapTimer = 3;
    });
    rig.snap.start();
    ASSERT_TRUE(rig.snap.running());
    rig.snap.shutter();
    ASSERT_TRUE(rig.snap.countdown().has_value());
    // Fails the most recently opened stream while the countdown is still running.
    rig.camera.latest->fail();
    // Carries out pending deleteLater() calls right away, so objects released that way are gone
    // before the open streams are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rig.camera.openStreams, 0);
    EXPECT_FALSE(rig.snap.running());
    EXPECT_TRUE(rig.snap.cameraMissing());
    EXPECT_FALSE(rig.snap.countdown().has_value());
    // The last frame must be dropped too, or the shutter press below would have an old picture to
    // save.
    EXPECT_TRUE(rig.snap.frame().isNull());
    EXPECT_FALSE(rig.snap.light().shown());
    rig.snap.shutter();
    EXPECT_FALSE(rig.snap.busy());
    EXPECT_TRUE(rig.saved.isEmpty());
    // Shown again, the page opens the camera anew.
    rig.snap.stop();
    rig.snap.start();
    EXPECT_TRUE(rig.snap.running());
    EXPECT_FALSE(rig.snap.cameraMissing());
}

TEST(QuickSnapLight, FramesAroundThePanelAtMostTheScreen) {
    struct Case {
        bool full;
        QRectF screen;
        QRectF expected;
    };
    // The frame adds 260 on both sides and 200 below the 760 by 440 panel: 760 + 520 = 1280 and
    // 440 + 200 = 640, centred at (1920 - 1280) / 2 = 320. The second screen is smaller than that,
    // so the frame shrinks to 1024 by 500 and keeps the screen's own offset. With full set, the
    // panel size plays no part.
    const std::vector<Case> cases = {
        {false, {0, 0, 1920, 1080}, {320, 0, 1280, 640}},
        {false, {1920, 0, 1024, 500}, {1920, 0, 1024, 500}},
        {true, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RingLight::frameFor(c.full, c.screen, {760, 440}), c.expected);
    // Before the notch is placed nothing shows.
    RingLight light;
    // An empty screen rectangle must not even create the panel.
    light.show(false, QRectF(), {760, 440});
    EXPECT_EQ(light.panel(), nullptr);
}

TEST(QuickSnapSaving, ASnapIsAMirroredJpegInTheFolderOnThePasteboardAndTheShelf) {
    for (const bool mirror : {true, false}) {
        SCOPED_TRACE(mirror);
        SnapRig rig(halves());
        rig.store.updateSettings([&](Preferences& p) {
            p.snapMirror = mirror;
            p.snapLight = false;
        });
        rig.snap.start();
        rig.snap.shutter();
        ASSERT_TRUE(rig.waitIdle());
        ASSERT_EQ(rig.saved.size(), 1);
        const QString path = rig.saved[0];
        EXPECT_EQ(QFileInfo(path).dir().dirName(), "tallyo Snaps");
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Snap 2026-03-02 at "));
        const QImage written(path, "JPEG");
        ASSERT_EQ(written.size(), QSize(64, 48));
        // The source is black on the left, so white at x = 4 means the picture was flipped. JPEG
        // is lossy, hence a threshold instead of an exact colour.
        const bool leftWhite = written.pixelColor(4, 24).lightness() > 128;
        EXPECT_EQ(leftWhite, mirror);
        // The pasteboard receives the address of the saved file, and the shelf lists the same
        // path.
        EXPECT_EQ(rig.pasteboard.files, QList<QUrl>{QUrl::fromLocalFile(path)});
        EXPECT_EQ(rig.snap.recent(), QStringList{path});
        EXPECT_TRUE(rig.toasts.isEmpty());
    }
}

TEST(QuickSnapSaving, TwoSnapsInOneSecondGetTwoFiles) {
    SnapRig rig(halves());
    rig.snap.start();
    // Calling save() directly leaves out camera and timer, so both pictures fall into the same
    // second and would get the same name by time alone.
    const auto first = rig.snap.save(halves());
    const auto second = rig.snap.save(halves());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Counting the files also shows that the second did not overwrite the first.
    EXPECT_EQ(QDir(rig.snap.folder()).entryList(QDir::Files).size(), 2);
}

TEST(QuickSnapSaving, NoFrameIsReportedAndNothingIsSaved) {
    SnapRig rig(halves());
    // The camera opens but delivers no frame. The capture still has to end, with a message,
    // instead of staying busy.
    rig.camera.deliversAtOnce = false;
    rig.store.updateSettings([](Preferences& p) { p.snapLight = false; });
    rig.snap.start();
    rig.snap.shutter();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.toasts, QStringList{"Couldn't take the photo"});
    EXPECT_TRUE(rig.saved.isEmpty());
}

TEST(QuickSnapSaving, RecentKeepsTheSixNewestImagesOfKnownKinds) {
    SnapRig rig(halves());
    QDir().mkpath(rig.snap.folder());
    const QDir dir(rig.snap.folder());
    // The files are empty, so the listing goes by suffix and not by content. "a.JPG" shows that
    // case does not matter; only the text file is left out, which gives 3.
    for (const char* name : {"a.JPG", "b.png", "c.txt", "d.heic"})
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    rig.snap.refreshRecent();
    EXPECT_EQ(rig.snap.recent().size(), 3);
    // Five more make eight images, of which six are kept.
    for (int i = 0; i < 5; ++i)
        QFile(dir.filePath(QStringLiteral("n%1.jpeg").arg(i))).open(QIODevice::WriteOnly);
    rig.snap.refreshRecent();
    EXPECT_EQ(rig.snap.recent().size(), 6);
}

TEST(QuickSnapCamera, ChoosingACameraSwitchesAtOnceAndBecomesTheRecorderDefault) {
    SnapRig rig(halves());
    rig.camera.list = {{"cam-a", "Front"}, {"cam-b", "Desk"}};
    rig.store.updateSettings([](Preferences& p) { p.recCameraID = "cam-b"; });
    rig.snap.start();
    // The stored camera wins over the first in the list.
    EXPECT_EQ(rig.snap.cameraID(), "cam-b");
    // Switching opens the new stream and closes the old one, so the count stays at 1, and the
    // choice is written to the shared setting.
    rig.snap.selectCamera("cam-a");
    EXPECT_EQ(rig.camera.opened.last(), "cam-a");
    EXPECT_EQ(rig.store.settings().recCameraID, "cam-a");
    EXPECT_EQ(rig.camera.openStreams, 1);
    // A camera that is gone falls back to the first one.
    rig.snap.stop();
    rig.store.updateSettings([](Preferences& p) { p.recCameraID = "gone"; });
    // A second instance on the same store and camera starts without any state from the first, so
    // its choice can come only from the setting and the device list.
    QuickSnap fresh;
    QuickSnap::Services s;
    s.store = &rig.store;
    s.camera = &rig.camera;
    fresh.setServices(s);
    fresh.start();
    EXPECT_EQ(fresh.cameraID(), "cam-a");
}

} // namespace
