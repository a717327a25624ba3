/*
 * Steps the studio widgets' named animations to chosen times and checks what they drive: values,
 * sizes, opacities and drawn frames. A test triggers a change with a key, pointer, gesture or
 * direct call, looks up the animation by object name and asks whether it runs, then sets its time
 * by hand so the result does not hang on real time. The running check has to come before the
 * stepping, since an animation taken to its end no longer runs.
 */
#include "RecorderRig.h"
#include "SnapRig.h"

#include "studio/CameraBubble.h"
#include "studio/CountdownOverlay.h"
#include "studio/RecordView.h"
#include "studio/RecordingControlsRow.h"
#include "studio/SourcePicker.h"
#include "support/FakeWorkspace.h"
#include "support/MotionFrames.h"
#include "ui/Motion.h"

#include <QFile>
#include <QNativeGestureEvent>
#include <QPointingDevice>

#include <gtest/gtest.h>

namespace {

using motionframes::at;
using motionframes::expectSpring;
using motionframes::named;

const QString folder = QStringLiteral("motion/studio");

// Start, middle and end frames of `a` drawn from `w`.
void frames(QWidget& w, QVariantAnimation* a, const QString& name) {
    // A failed assertion here returns from this helper only; the calling test carries on.
    ASSERT_NE(a, nullptr);
    // Indexed by moment, so motionframes::moments may give at most four.
    const QStringList names{"start", "early", "middle", "end"};
    const QList<int> moments = motionframes::moments(a);
    // The end frame is the last held one, so the picture is of the motion's end.
    for (int i = 0; i < moments.size(); ++i) {
        // Stepping onto the full duration would stop the animation, so a last moment of 200 is
        // drawn at 199.
        at(a, i + 1 < moments.size() ? moments[i] : moments[i] - 1);
        motionframes::frame(w, folder, name + "-" + names[i]);
    }
}

QImage face() {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(QColor(0x50, 0x70, 0x90));
    return image;
}

TEST(SnapMotion, TheCountdownGrowsInRollsDownAndTheShutterTurnsRed) {
    SnapRig rig(face());
    // A timer of 3 makes the space key start a countdown; the blink test sets 0 and the same key
    // goes straight to the shutter.
    rig.store.updateSettings([](Preferences& p) {
        p.snapTimer = 3;
        p.snapLight = false;
    });
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.resize(728, 360);
    page.show();
    widgettest::key(&page, Qt::Key_Space);
    ASSERT_EQ(rig.snap.countdown(), 3);

    // The first number comes in by growing from nothing, without a roll.
    QVariantAnimation* presence = named(page, "countdownPresence");
    EXPECT_TRUE(motionframes::running(presence));
    EXPECT_FALSE(motionframes::running(named(page, "countdownRoll")));
    frames(page, presence, "snap-countdown-in");
    expectSpring(presence, springQuick(), 0, 1);
    QVariantAnimation* look = named(page, "shutterLook");
    frames(page, look, "snap-shutter-to-timer");
    expectSpring(look, springQuick(), 0, 1);

    // Each further number rolls down on the same spring.
    rig.snap.advanceTimer();
    ASSERT_EQ(rig.snap.countdown(), 2);
    QVariantAnimation* roll = named(page, "countdownRoll");
    EXPECT_TRUE(motionframes::running(roll));
    // A further number must not start the grow-in again; just the roll may move.
    EXPECT_FALSE(motionframes::running(presence));
    frames(page, roll, "snap-countdown-roll");
    expectSpring(roll, springQuick(), 0, 1);

    // Cancelled, it shrinks away and the shutter turns back.
    widgettest::key(&page, Qt::Key_Space);
    ASSERT_FALSE(rig.snap.countdown());
    // The animation that brought the number in is used again with its ends swapped, so the
    // pointers found at the start still serve.
    expectSpring(presence, springQuick(), 1, 0);
    expectSpring(look, springQuick(), 1, 0);

    // Hidden, nothing is left running.
    page.hide();
    for (const QVariantAnimation* a : page.findChildren<QVariantAnimation*>())
        EXPECT_FALSE(motionframes::running(a)) << a->objectName().toStdString();
}

TEST(SnapMotion, TheBlinkComesOnFastAndFadesSlowly) {
    SnapRig rig(face());
    rig.store.updateSettings([](Preferences& p) {
        p.snapTimer = 0;
        p.snapLight = false;
    });
    QuickSnapView page(rig.snap, rig.store, rig.calls());
    page.resize(728, 360);
    page.show();
    QVariantAnimation* blink = named(page, "shutterBlink");
    // What the blink was set to each time the engine changed.
    QList<std::pair<int, double>> steps;
    // Direct slots run in the order they were connected, so one the page connected while it was
    // built has already set the blink when this reads it. The engine may report several changes
    // during one phase, which is why the first and last entries are compared and not the whole
    // list.
    QObject::connect(&rig.snap, &QuickSnap::changed, &page, [&] {
        if (motionframes::running(blink))
            steps.append({blink->duration(), blink->endValue().toDouble()});
    });
    widgettest::key(&page, Qt::Key_Space);
    // Two entries could both come from the rise, so the wait also needs the engine's blink to be
    // over.
    ASSERT_TRUE(spinUntil([&] { return steps.size() >= 2 && !rig.snap.shutterBlink(); }));
    EXPECT_EQ(steps.first(), std::pair(80, 1.0));
    EXPECT_EQ(steps.last(), std::pair(350, 0.0));
    EXPECT_EQ(blink->duration(), 350);
    EXPECT_EQ(blink->endValue().toDouble(), 0.0);
    EXPECT_EQ(blink->easingCurve().type(), QEasingCurve::OutCubic);
    at(blink, 0);
    motionframes::frame(page, folder, "snap-blink-fade-start");
    // Reaching the full 350 ms ends the fade before the wait for the engine.
    blink->setCurrentTime(350);
    // Lets the engine finish while the page and the rig's folder still exist.
    rig.waitIdle();
}

TEST(StudioMotion, TilesAndRowsSpringUnderThePointer) {
    SnapRig rig(face());
    TempDir files;
    const QString picture = files.file("snap.jpg");
    face().save(picture);
    SnapThumb thumb(rig.snap, picture, rig.calls());
    thumb.resize(160, 64);
    thumb.show();
    // The row gets the same picture file and empty calls, which is enough because only its hover
    // is used and no button is pressed.
    RecordingRow row(picture, RecordCalls{});
    row.resize(300, 38);
    row.show();
    struct Case {
        QWidget* widget;
        const char* animation;
        const char* name;
    } cases[] = {{&thumb, "thumbHover", "snap-tile-hover"}, {&row, "rowHover", "recording-row-hover"}};
    for (const Case& c : cases) {
        QVariantAnimation* hover = named(*c.widget, c.animation);
        widgettest::enter(*c.widget);
        ASSERT_TRUE(motionframes::running(hover)) << c.name;
        at(hover, hover->duration() / 8);
        motionframes::frame(*c.widget, folder, QStringLiteral("%1-early").arg(QLatin1String(c.name)));
        expectSpring(hover, springQuick(), 0, 1);
        // expectSpring leaves the animation at its end value, so this picture shows the full
        // hover, and the leave below starts from 1.
        motionframes::frame(*c.widget, folder, QStringLiteral("%1-end").arg(QLatin1String(c.name)));
        widgettest::leave(*c.widget);
        expectSpring(hover, springQuick(), 1, 0);
    }
}

TEST(StudioMotion, ARecordingRowsButtonsFadeWithItsHover) {
    TempDir files;
    const QString clip = files.file("clip.mov");
    // Opening for writing creates the file, and the temporary QFile closes it at once. The row
    // thus has a path that exists but holds no video.
    QFile(clip).open(QIODevice::WriteOnly);
    RecordingRow row(clip, RecordCalls{});
    row.resize(300, 38);
    EXPECT_EQ(row.buttonsOpacity(), 0.0);
    row.show();
    QVariantAnimation* hover = named(row, "rowHover");
    widgettest::enter(row);
    ASSERT_TRUE(motionframes::running(hover));
    // The division by 8 is in whole milliseconds, and the table below steps to the same rounded
    // time. A duration of 500 would give 62 ms, so the spring is evaluated at 0.062 s.
    const double spring = springQuick().displacement(hover->duration() / 8 / 1000.0);
    const struct {
        int ms;
        double opacity;
        const char* name;
    } in[] = {{0, 0.0, "start"}, {hover->duration() / 8, spring, "early"}, {hover->duration(), 1.0, "end"}};
    for (const auto& f : in) {
        at(hover, f.ms);
        // A spring may run past its target, while the opacity stops at 1: a displacement of 1.02
        // is expected as 1.
        EXPECT_NEAR(row.buttonsOpacity(), std::min(f.opacity, 1.0), 1e-6) << f.name;
        motionframes::frame(row, folder, QStringLiteral("recording-row-buttons-%1").arg(QLatin1String(f.name)));
    }

    // Leaving, they fade out and only then leave the row.
    widgettest::leave(row);
    ASSERT_TRUE(motionframes::running(hover));
    // Part of the way out the buttons must still be partly visible; a row that dropped them as
    // soon as the pointer left would fail here.
    at(hover, hover->duration() / 8);
    EXPECT_GT(row.buttonsOpacity(), 0.0);
    EXPECT_LT(row.buttonsOpacity(), 1.0);
    at(hover, hover->duration());
    EXPECT_EQ(row.buttonsOpacity(), 0.0);

    // Off screen the pointer's coming and going just lands.
    row.hide();
    widgettest::enter(row);
    EXPECT_FALSE(motionframes::running(hover));
    EXPECT_EQ(row.buttonsOpacity(), 1.0);
    widgettest::leave(row);
    EXPECT_EQ(row.buttonsOpacity(), 0.0);
}

TEST(CountdownMotion, EachNumberReplacesTheLastOnItsOwnSpring) {
    CountdownOverlay overlay;
    const CaptureSource::Target target{QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), 1, std::nullopt};
    overlay.show(target, false, {});
    ASSERT_TRUE(overlay.panel());
    QVariantAnimation* numeral = named(*overlay.panel(), "countdownNumeral");
    // The first number is simply there; the animation starts with the first change of the count.
    EXPECT_FALSE(motionframes::running(numeral));
    overlay.setCount(2);
    EXPECT_TRUE(motionframes::running(numeral));
    const Spring countdown{0.35, 0.7};
    at(numeral, 0);
    // The count stays at 2 for all three pictures, so a difference between them comes from the
    // animation's time alone.
    const QImage start = motionframes::frame(*overlay.panel(), folder, "overlay-numeral-start");
    at(numeral, numeral->duration() / 4);
    const QImage middle = motionframes::frame(*overlay.panel(), folder, "overlay-numeral-middle");
    expectSpring(numeral, countdown, 0, 1);
    const QImage end = motionframes::frame(*overlay.panel(), folder, "overlay-numeral-end");
    // Mid-way both numerals show, so the frame is neither the start nor the end.
    EXPECT_NE(middle, start);
    EXPECT_NE(middle, end);
    EXPECT_NE(start, end);
    overlay.hide();
}

void pinch(QWidget& panel, Qt::NativeGestureType type, double value) {
    // Two fingers at one fixed point of the panel. The panel is its own window, so local and scene
    // positions are equal. sendEvent delivers before it returns, and callers can check the bubble
    // right after.
    QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(50, 50), QPointF(50, 50),
                          panel.mapToGlobal(QPointF(50, 50)), value, QPointF(), 1);
    QApplication::sendEvent(&panel, &e);
}

TEST(BubbleMotion, PinchesFollowAtOnceAndPresetsSpring) {
    FakeCamera camera;
    camera.image = face();
    CameraBubble bubble(&camera);
    QList<double> sizes;
    bubble.onSize = [&](double d) { sizes << d; };
    bubble.show("", {QRectF(0, 0, 1280, 800), QRectF(0, 0, 1280, 800), 1, std::nullopt}, 210);
    ASSERT_TRUE(bubble.panel());
    QWidget& panel = *bubble.panel();
    // Kept in floating point because an odd width puts the centre on a half pixel, which
    // QRect::center would round away.
    const QPointF centre = QRectF(panel.geometry()).center();

    // A pinch follows the fingers about the centre, stops at the largest
    // size, and is kept only when the gesture ends.
    pinch(panel, Qt::BeginNativeGesture, 0);
    pinch(panel, Qt::ZoomNativeGesture, 0.5);
    // The zoom value is a relative growth, not pixels: 210 * (1 + 0.5) = 315.
    EXPECT_EQ(bubble.diameter(), 315);
    EXPECT_EQ(panel.width(), 315);
    pinch(panel, Qt::ZoomNativeGesture, 3);
    // The second zoom asks for well over the limit, and the diameter stops at 560.
    EXPECT_EQ(bubble.diameter(), 560);
    EXPECT_TRUE(sizes.isEmpty());
    EXPECT_FALSE(motionframes::running(named(bubble, "bubbleResize")));
    pinch(panel, Qt::EndNativeGesture, 0);
    // One report for the whole gesture, with the limited size and not the one asked for.
    EXPECT_EQ(sizes, QList<double>{560});
    // The frame sits on whole pixels, so its centre can shift by half a pixel as the width changes
    // between odd and even.
    EXPECT_NEAR(QRectF(panel.geometry()).center().x(), centre.x(), 1);
    EXPECT_NEAR(QRectF(panel.geometry()).center().y(), centre.y(), 1);

    // A preset springs the frame from where it is, and is kept at once.
    bubble.pick(0);
    // The callback already has the target of 150 while the panel is still on its way down from
    // 560.
    EXPECT_EQ(sizes.last(), 150);
    QVariantAnimation* resize = named(bubble, "bubbleResize");
    EXPECT_TRUE(motionframes::running(resize));
    for (const int ms : motionframes::moments(resize)) {
        const double d = at(resize, ms);
        // The animated diameter is fractional and the panel's width is whole, hence the tolerance
        // of 1. The centre is checked at every moment, so the panel may not drift and come back.
        EXPECT_NEAR(panel.width(), d, 1) << ms;
        EXPECT_NEAR(QRectF(panel.geometry()).center().x(), centre.x(), 1.5) << ms;
    }
    expectSpring(resize, springSnappy(), 560, 150);
    EXPECT_EQ(panel.width(), 150);

    // The handle fades in on hover, never while recording.
    QVariantAnimation* handle = named(panel, "bubbleHandle");
    widgettest::enter(panel);
    EXPECT_TRUE(motionframes::running(handle));
    EXPECT_EQ(handle->duration(), 150);
    // This fade has a fixed length, so it is checked at its midpoint, 75 of 150 ms, and not
    // through expectSpring.
    EXPECT_DOUBLE_EQ(at(handle, 75), 0.5);
    motionframes::frame(panel, folder, "bubble-handle-middle");
    handle->setCurrentTime(150);
    EXPECT_EQ(bubble.handleOpacity(), 1);
    bubble.setRecording(true);
    // The pointer has not left the panel, so it is the recording that takes the handle away.
    // Stepping to 150 completes the fade out.
    handle->setCurrentTime(150);
    EXPECT_EQ(bubble.handleOpacity(), 0);
    bubble.hide();
}

TEST(RecorderMotion, TheDotPulsesOnlyWhileRecordingAndOnScreen) {
    Rig rig;
    RecordCalls calls;
    RecordView page(rig.recorder, rig.store, rig.env.clock, calls);
    page.resize(728, 360);
    page.show();
    rig.startRecording();
    // The rebuilt status row shows at the next turn of the event loop.
    auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    settle();
    // Looked up again at each use, because a rebuilt status row brings its own animation and a
    // kept pointer could dangle after settle().
    auto pulse = [&] { return page.findChild<QVariantAnimation*>("statusPulse"); };
    ASSERT_TRUE(pulse());
    EXPECT_TRUE(spinUntil([&] { return motionframes::running(pulse()); }));
    QWidget* dot = page.findChild<QWidget*>("statusDot");
    ASSERT_TRUE(dot);
    // A repeating pulse looks the same at 0 and after a full period, so the start is compared with
    // the half period.
    const QList<int> moments{0, Pulse::periodMs / 2};
    QList<QImage> drawn;
    for (const int ms : moments) {
        at(pulse(), ms);
        drawn << motionframes::frame(*dot, folder, QStringLiteral("record-dot-%1ms").arg(ms));
    }
    EXPECT_NE(drawn[0], drawn[1]);
    motionframes::frame(page, folder, "record-page-pulse-dim");
    page.hide();
    // The recording goes on while the page is hidden; only the pulse stops, and showing the page
    // starts it again.
    EXPECT_FALSE(motionframes::running(pulse()));
    page.show();
    EXPECT_TRUE(motionframes::running(pulse()));

    // Paused, the dot is yellow and still.
    rig.recorder.pause();
    // The paused phase is not assumed to be there when pause() returns, so the test waits for it
    // before it looks at the rebuilt row.
    ASSERT_TRUE(spinUntil([&] { return rig.recorder.phase() == Phase::paused(); }));
    settle();
    // The animation still exists when paused and merely stands still, so a missing one counts as a
    // failure.
    ASSERT_TRUE(pulse());
    EXPECT_FALSE(motionframes::running(pulse()));
}

TEST(RecorderMotion, TheCountRollsDownAndDiscardWidensOnItsSprings) {
    Rig rig;
    RecordingControlsRow row(rig.recorder);
    row.resize(400, 40);
    row.show();
    rig.recorder.begin();
    rig.pick(CaptureSource::display(0));
    QVariantAnimation* roll = named(row, "captionRoll");
    // The first caption, with 3, lands without a roll, as there is no earlier number to replace.
    EXPECT_FALSE(motionframes::running(roll));
    rig.recorder.advanceCountdown();
    ASSERT_EQ(row.caption(), "Recording in 2…");
    EXPECT_TRUE(motionframes::running(roll));
    // caption() already gives the new text, while the roll keeps the old one to draw it on its way
    // out.
    EXPECT_EQ(row.captionRoll().previous(), "Recording in 3…");
    frames(row, roll, "controls-count-roll");
    expectSpring(roll, springSnappy(), 0, 1);

    // The countdown is ended first, so that startRecording begins from an idle recorder.
    rig.recorder.cancelCountdown();
    rig.startRecording();
    QVariantAnimation* arm = named(row, "discardArm");
    // A single tap only arms the button: discardArmed follows the spring from 0 and stands at 1
    // when it ends.
    row.discardTapped();
    EXPECT_TRUE(motionframes::running(arm));
    frames(row, arm, "controls-discard-arm");
    expectSpring(arm, springQuick(), 0, 1);
    EXPECT_EQ(row.discardArmed(), 1);
}

TEST(PickerMotion, ThumbnailsFadeInAndTheSelectionSprings) {
    StoreEnvironment env;
    Store store{env.services()};
    FakeWorkspace workspace;
    SourcePickerModel::Sources sources;
    // Two displays are the fewest between which a selection can move. The second lies left of the
    // first, so its x is negative.
    sources.displays = [] {
        return QList<DisplayInfo>{{1, "Built-in", QRectF(0, 0, 1512, 982), QRectF(0, 30, 1512, 952), 2},
                                  {2, "Wide", QRectF(-2560, 0, 2560, 1440), QRectF(-2560, 0, 2560, 1440), 1}};
    };
    sources.workspace = &workspace;
    sources.ownPid = 1;
    sources.thumbnail = [](const SourcePickerModel::Item&) {
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(QColor(0x30, 0x50, 0x80));
        return image;
    };
    SourcePicker picker(store, sources);
    picker.show([](CaptureSource) {});
    ASSERT_TRUE(picker.panel() && picker.model());
    SourcePickerModel& model = *picker.model();
    // Thumbnails may arrive one by one, so the wait is for one picture per screen.
    ASSERT_TRUE(spinUntil([&] { return model.thumbs().size() == model.screens().size(); }));
    // Gives the panel a turn to take in the last picture, so that each cell has its fade.
    QCoreApplication::processEvents();
    // Each arrived picture faded in over 0.2 s (started, whether or not done by now).
    const QList<QVariantAnimation*> fades = [&] {
        QList<QVariantAnimation*> out;
        // Several cells carry an animation of this name, so they are collected in a list and not
        // looked up singly.
        for (QVariantAnimation* a : picker.panel()->findChildren<QVariantAnimation*>())
            if (a->objectName() == "thumbFade")
                out << a;
        return out;
    }();
    ASSERT_EQ(fades.size(), model.screens().size());
    for (QVariantAnimation* a : fades) {
        EXPECT_EQ(a->duration(), 200);
        // Real time went by during the wait, so an early picture's fade may be over already; then
        // its time must stand at the full 200 ms.
        EXPECT_TRUE(motionframes::running(a) || a->currentTime() == a->duration());
    }
    at(fades[0], 60);
    motionframes::frame(*picker.panel(), folder, "picker-thumb-fade-early");
    fades[0]->setCurrentTime(200);

    // Choosing another source moves the red rim on springQuick, both ways.
    const QString first = model.screens()[0].id;
    const QString second = model.screens()[1].id;
    ASSERT_EQ(model.selection(), first);
    model.select(second);
    QList<QVariantAnimation*> moving;
    for (QVariantAnimation* a : picker.panel()->findChildren<QVariantAnimation*>())
        if (a->objectName() == "cellSelection" && motionframes::running(a))
            moving << a;
    // One cell loses the rim and one gains it; a third moving cell would mean that an uninvolved
    // one was animated.
    ASSERT_EQ(moving.size(), 2);
    // Both are stepped before the picture is taken, so it shows the two cells at the same point of
    // the change.
    for (QVariantAnimation* a : moving)
        at(a, a->duration() / 8);
    motionframes::frame(*picker.panel(), folder, "picker-selection-early");
    for (QVariantAnimation* a : moving) {
        // The end value tells the two apart: the cell heading for 1 is the newly selected one, and
        // the other must run from 1 to 0.
        const bool arriving = a->endValue().toDouble() == 1.0;
        expectSpring(a, springQuick(), arriving ? 0 : 1, arriving ? 1 : 0);
    }
    picker.finish(std::nullopt);
}

} // namespace
