/*
 * Exercises the screen recorder's phases from start to finish: countdown, recording, pausing,
 * saving, discarding and the failures on the way, then its file names, frame sizes and recent
 * list. Each case builds a fresh Rig, changes its settings or fakes, drives the recorder through
 * its public calls and compares phase, messages, requests and files on disk. Time moves only when
 * a test advances the fake clock, so elapsed times can be compared closely. Changes that may
 * arrive through the event loop are awaited with spinUntil or waitIdle.
 */
#include "RecorderRig.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

using widgettest::spinUntil;

using Phase = ScreenRecorder::Phase;

TEST(ScreenRecorderPhases, CountdownRunsThreeTwoOneWithATinkEachThenRecords) {
    Rig rig;
    rig.recorder.begin();
    ASSERT_EQ(rig.pickersShown, 1);
    rig.pick(CaptureSource::display(0));
    EXPECT_EQ(rig.recorder.phase(), Phase::countdown(3));
    EXPECT_TRUE(rig.overlay.shown);
    EXPECT_FALSE(rig.overlay.hole);
    // The pick itself showed 3, so three steps are needed in all: to 2, to 1, and the one that
    // closes the overlay and starts the capture.
    rig.recorder.advanceCountdown();
    EXPECT_EQ(rig.recorder.phase(), Phase::countdown(2));
    rig.recorder.advanceCountdown();
    EXPECT_EQ(rig.recorder.phase(), Phase::countdown(1));
    rig.recorder.advanceCountdown();
    // The phase stays at 1 until the capture runs.
    EXPECT_EQ(rig.recorder.phase(), Phase::countdown(1));
    EXPECT_FALSE(rig.overlay.shown);
    ASSERT_TRUE(spinUntil([&] { return rig.recorder.phase() == Phase::recording(); }));
    EXPECT_EQ(rig.overlay.counts, (QList<int>{3, 2, 1}));
    EXPECT_EQ(rig.env.sounds.played, (QStringList{"Tink", "Tink", "Tink"}));
    EXPECT_TRUE(rig.bubble.recording);
    EXPECT_EQ(rig.recorder.banked(), 0);
    // The fake clock has not moved during the countdown, so the segment's start must equal the
    // present time, with nothing banked yet.
    EXPECT_EQ(rig.recorder.segmentStart(), rig.env.clock.now());
}

TEST(ScreenRecorderPhases, WithoutCountdownGoesStraightToRecordingSilently) {
    Rig rig;
    rig.settings([](Preferences& p) { p.recCountdown = false; });
    rig.recorder.begin();
    rig.pick(CaptureSource::display(0));
    // Checked before any waiting: with the countdown off, the pick must never bring up the
    // overlay.
    EXPECT_FALSE(rig.overlay.shown);
    ASSERT_TRUE(spinUntil([&] { return rig.recorder.phase() == Phase::recording(); }));
    EXPECT_TRUE(rig.env.sounds.played.isEmpty());
    EXPECT_TRUE(rig.overlay.counts.isEmpty());
}

// Cancelling at each step of the countdown, by each way there is.
TEST(ScreenRecorderPhases, CancelAtEachCountdownStepLeavesNothingBehind) {
    struct Case {
        const char* name;
        int steps; // countdown steps taken before the cancel
        std::function<void(Rig&)> cancel;
    };
    // The steps decide where the cancel falls: 0 leaves the count at 3, 1 at 2 and 2 at 1, while 3
    // has closed the overlay and left the capture starting. Escape is used only in cases where the
    // overlay is still up to receive it.
    const std::vector<Case> cases = {
        {"cancel at 3", 0, [](Rig& r) { r.recorder.cancelCountdown(); }},
        {"toggle at 2", 1, [](Rig& r) { r.recorder.toggle(); }},
        {"escape at 2", 1, [](Rig& r) { r.overlay.onEscape(); }},
        {"escape at 1", 2, [](Rig& r) { r.overlay.onEscape(); }},
        {"cancel while starting", 3, [](Rig& r) { r.recorder.cancelCountdown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Holds the capture back. Without this, the case with three steps could reach recording
        // before its cancel, and would no longer test a cancel while starting.
        rig.capture.startsAtOnce = false;
        rig.recorder.begin();
        rig.pick(CaptureSource::display(0));
        for (int i = 0; i < c.steps; ++i)
            rig.recorder.advanceCountdown();
        ASSERT_EQ(rig.recorder.phase().kind, Phase::Kind::countdown);
        ASSERT_TRUE(rig.bubble.shown);
        c.cancel(rig);
        EXPECT_EQ(rig.recorder.phase(), Phase::idle());
        EXPECT_FALSE(rig.overlay.shown);
        EXPECT_FALSE(rig.bubble.shown);
        EXPECT_TRUE(rig.workFolders().isEmpty());
        // A late timer step changes nothing.
        rig.recorder.advanceCountdown();
        EXPECT_EQ(rig.recorder.phase(), Phase::idle());
        // And a new recording can begin.
        rig.recorder.begin();
        // The count includes the first begin(), so 2 means that the second one was accepted and
        // the cancelled attempt left no block behind.
        EXPECT_EQ(rig.pickersShown, 2);
    }
}

TEST(ScreenRecorderPhases, OperationsOutsideTheirPhaseDoNothing) {
    Rig rig;
    // None of these has anything to act on while idle; they must neither change the phase nor
    // produce a message.
    rig.recorder.pause();
    rig.recorder.resume();
    rig.recorder.stop(true);
    rig.recorder.cancelCountdown();
    EXPECT_EQ(rig.recorder.phase(), Phase::idle());
    EXPECT_TRUE(rig.messages.isEmpty());
    rig.startRecording();
    rig.recorder.begin();
    rig.recorder.resume();
    // Still the one picker from startRecording(): begin() during a recording asks for nothing.
    EXPECT_EQ(rig.pickersShown, 1);
    EXPECT_EQ(rig.recorder.phase(), Phase::recording());
    rig.capture.segmentsFinish = false;
    // The open segment was made before segmentsFinish changed and has its own flag, so that is
    // cleared too. Its end then stays outstanding, which holds the recorder in saving for the
    // calls below.
    rig.capture.segments.back()->finishesOnEnd = false;
    rig.recorder.toggle();
    EXPECT_EQ(rig.recorder.phase(), Phase::saving());
    rig.recorder.toggle(); // ignored while saving
    rig.recorder.pause();
    EXPECT_EQ(rig.recorder.phase(), Phase::saving());
}

TEST(ScreenRecorderPhases, ASecondPickWhileStartingIsIgnored) {
    Rig rig;
    rig.capture.startsAtOnce = false;
    rig.settings([](Preferences& p) { p.recCountdown = false; });
    rig.recorder.begin();
    // A copy of the callback, so the same picker answer can be given twice whatever happens to
    // rig.pick in between.
    auto first = rig.pick;
    first(CaptureSource::display(0));
    // Still idle while the capture comes up: a second pick must not start
    // a second capture.
    EXPECT_EQ(rig.recorder.phase(), Phase::idle());
    rig.recorder.begin();
    EXPECT_EQ(rig.pickersShown, 1);
    first(CaptureSource::window(5));
    // Had the window pick been accepted, there would be a second request here.
    EXPECT_EQ(rig.capture.requests.size(), 1u);
    // The capture reports that it runs only now, and the phase follows within the call, so no wait
    // is needed.
    rig.capture.segments.back()->run();
    EXPECT_EQ(rig.recorder.phase(), Phase::recording());
}

// Two kinds of trouble are told apart. A missing microphone or camera costs that part only and the
// recording goes on with a message, while a missing window or a refused capture ends in idle with
// no bubble and no work folder left.
TEST(ScreenRecorderPhases, PermissionsAndTargetsReachTheUser) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        CaptureSource source;
        QStringList messages;
        bool bubble;
        bool microphone;
        Phase::Kind end;
    };
    const std::vector<Case> cases = {
        {"all allowed", [](Rig&) {}, CaptureSource::display(0), {}, true, true, Phase::Kind::recording},
        {"no microphone", [](Rig& r) { r.micAllowed = false; }, CaptureSource::display(0),
         {"No microphone found · recording without it"}, true, false, Phase::Kind::recording},
        {"camera denied", [](Rig& r) { r.cameraAllowed = false; }, CaptureSource::display(0),
         {"Camera is off for tallyo · recording without it"}, false, true, Phase::Kind::recording},
        {"both denied, microphone first",
         [](Rig& r) {
             // With both denied, the list comparison also fixes the order: the microphone's
             // message comes before the camera's.
             r.micAllowed = false;
             r.cameraAllowed = false;
         },
         CaptureSource::display(0),
         {"No microphone found · recording without it", "Camera is off for tallyo · recording without it"},
         false, false, Phase::Kind::recording},
        {"window gone", [](Rig& r) { r.windowExists = false; }, CaptureSource::window(9),
         {"That window is gone · pick another"}, false, false, Phase::Kind::idle},
        {"capture refused", [](Rig& r) { r.capture.refuse = QStringLiteral("No display to record"); },
         CaptureSource::display(0), {"Couldn't start recording: No display to record"}, false, false,
         Phase::Kind::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.settings([](Preferences& p) { p.recCountdown = false; });
        c.arrange(rig);
        rig.recorder.begin();
        rig.pick(c.source);
        // The result is ignored because the last two cases never reach recording; for them this is
        // a bounded wait that gives a wrong start time to show itself. The phase is checked below.
        spinUntil([&] { return rig.recorder.phase().kind == Phase::Kind::recording; }, 300);
        EXPECT_EQ(rig.messages, c.messages);
        EXPECT_EQ(rig.bubble.shown, c.bubble);
        EXPECT_EQ(rig.recorder.phase().kind, c.end);
        // A request is looked at only when recording began; with the window gone none need exist,
        // and back() on an empty list is undefined.
        if (c.end == Phase::Kind::recording)
            EXPECT_EQ(rig.capture.requests.back().microphone, c.microphone);
        else
            EXPECT_TRUE(rig.workFolders().isEmpty());
    }
}

// A sound track that cannot start is left out, so the screen is still
// recorded; one message says what is missing.
TEST(ScreenRecorderPhases, AudioThatCannotBeRecordedIsLeftOutWithOneMessage) {
    // The first two flags are what the machine allows, the last two what the capture request must
    // then ask for. When both sounds fail, a single joint message replaces the two separate ones.
    struct Case {
        const char* name;
        bool micAllowed, systemAudioAllowed;
        QStringList messages;
        bool microphone, systemAudio;
    };
    const std::vector<Case> cases = {
        {"both there", true, true, {}, true, true},
        {"no computer audio", true, false, {"Computer audio can't be recorded · recording without it"}, true, false},
        {"no microphone", false, true, {"No microphone found · recording without it"}, false, true},
        {"no sound server", false, false, {"No sound to record · recording the screen without it"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Both sounds are switched on explicitly, since a track that is not wanted gives no
        // message when it is unavailable.
        rig.settings([](Preferences& p) {
            p.recCountdown = false;
            p.recMic = true;
            p.recSystemAudio = true;
        });
        rig.micAllowed = c.micAllowed;
        rig.systemAudioAllowed = c.systemAudioAllowed;
        rig.startRecording();
        ASSERT_EQ(rig.recorder.phase(), Phase::recording());
        EXPECT_EQ(rig.messages, c.messages);
        // Exactly one request means the missing track was dropped before the capture was asked,
        // not after a failed first try.
        ASSERT_EQ(rig.capture.requests.size(), 1u);
        EXPECT_EQ(rig.capture.requests[0].microphone, c.microphone);
        EXPECT_EQ(rig.capture.requests[0].systemAudio, c.systemAudio);
        // What was recorded is kept.
        rig.recorder.stopAndSave();
        ASSERT_TRUE(rig.waitIdle());
        EXPECT_EQ(rig.saved.size(), 1);
    }
    // Computer audio not wanted: not asked about, nothing said.
    Rig rig;
    // Sound is unavailable here as well, but nobody asked for it, so silence is the right answer.
    rig.settings([](Preferences& p) { p.recCountdown = false; p.recMic = false; p.recSystemAudio = false; });
    rig.systemAudioAllowed = false;
    rig.startRecording();
    EXPECT_TRUE(rig.messages.isEmpty());
    EXPECT_FALSE(rig.capture.requests.back().systemAudio);
}

// On a Wayland session the portal's dialog chooses what is shared: the
// recording begins on the screen without the picker.
TEST(ScreenRecorderPhases, WhereTheDesktopChoosesThePickerStaysShut) {
    Rig rig;
    rig.settings([](Preferences& p) { p.recCountdown = false; });
    // Set before begin(), which asks for the desktop's choice. startRecording() does not fit here,
    // because the picker that would fill rig.pick is never shown.
    rig.chosenByDesktop = CaptureSource::display(0);
    rig.recorder.begin();
    EXPECT_EQ(rig.pickersShown, 0);
    ASSERT_TRUE(spinUntil([&] { return rig.recorder.phase() == Phase::recording(); }));
    ASSERT_EQ(rig.capture.requests.size(), 1u);
    // The size comes from the rig's resolved display, 1280 by 800 at scale 1, which is even and
    // below the size cap and so passes unchanged.
    EXPECT_EQ(rig.capture.requests[0].size, QSize(1280, 800));
}

TEST(ScreenRecorderPhases, WithoutScreenPermissionThePickerStaysShut) {
    Rig rig;
    // Replaces the rig's services with a small set: a store, a picker and a refusal. The clock and
    // capture are left out, so the refusal has to come before either is needed. The notices were
    // set separately and still receive the message.
    ScreenRecorder::Services s;
    s.store = &rig.store;
    s.showPicker = [&](auto) { rig.pickersShown++; };
    s.screenRecordingGranted = [] { return false; };
    rig.recorder.setServices(s);
    rig.recorder.toggle();
    EXPECT_EQ(rig.pickersShown, 0);
    EXPECT_EQ(rig.messages, QStringList{"Allow tallyo in Screen Recording, then try again"});
}

// The time is the sum of closed segments plus the open one: 12 seconds are banked at the pause,
// the 30 that follow do not count, and 3 after the resume make 15.
TEST(ScreenRecorderSegments, ElapsedBanksClosedSegmentsAndStandsStillWhilePaused) {
    Rig rig;
    rig.startRecording();
    rig.env.clock.advance(12);
    EXPECT_DOUBLE_EQ(rig.recorder.elapsed(rig.env.clock.now()), 12);
    rig.recorder.pause();
    EXPECT_EQ(rig.recorder.phase(), Phase::paused());
    EXPECT_DOUBLE_EQ(rig.recorder.banked(), 12);
    rig.env.clock.advance(30);
    EXPECT_DOUBLE_EQ(rig.recorder.elapsed(rig.env.clock.now()), 12);
    rig.recorder.resume();
    // The new segment has a start only once its capture runs. Advancing the clock before that
    // would leave the 3 seconds uncounted.
    ASSERT_TRUE(spinUntil([&] { return rig.recorder.segmentStart().has_value(); }));
    rig.env.clock.advance(3);
    EXPECT_DOUBLE_EQ(rig.recorder.elapsed(rig.env.clock.now()), 15);
}

// A shared stream's first frame may reach the file well before the capture
// says it runs: the time counts from that frame, in the first segment and
// after a pause alike.
TEST(ScreenRecorderSegments, ElapsedCountsFromEachSegmentsFirstFrameKept) {
    Rig rig;
    rig.capture.startsAtOnce = false;
    rig.settings([](Preferences& p) { p.recCountdown = false; });
    rig.recorder.begin();
    rig.pick(CaptureSource::display(0));
    ASSERT_EQ(rig.capture.segments.size(), 1u);
    // The value is how long before this moment the first frame was kept, so the elapsed time is
    // already 0.8 although the clock has not moved.
    rig.capture.segments.back()->run(0.8);
    ASSERT_EQ(rig.recorder.phase(), Phase::recording());
    EXPECT_DOUBLE_EQ(rig.recorder.elapsed(rig.env.clock.now()), 0.8);
    rig.env.clock.advance(4);
    EXPECT_DOUBLE_EQ(rig.recorder.elapsed(rig.env.clock.now()), 4.8);
    rig.recorder.pause();
    rig.env.clock.advance(10);
    rig.recorder.resume();
    ASSERT_EQ(rig.capture.segments.size(), 2u);
    rig.capture.segments.back()->run(0.5);
    // 0.8 plus 4 seconds were banked as 4.8, the 10 paused seconds are left out, and the second
    // segment brings a lead of 0.5, which makes 5.3.
    EXPECT_DOUBLE_EQ(rig.recorder.elapsed(rig.env.clock.now()), 5.3);
}

TEST(ScreenRecorderSegments, SegmentsAreNumberedInRecordingOrderAcrossPauses) {
    Rig rig;
    rig.startRecording();
    // Two rounds of pause and resume close two segments and open two more, so three parts exist at
    // the end.
    for (int i = 0; i < 2; ++i) {
        rig.recorder.pause();
        rig.recorder.resume();
    }
    QStringList names;
    for (auto* s : rig.capture.segments)
        names << QFileInfo(s->path_).fileName();
    EXPECT_EQ(names, (QStringList{"part-0.mp4", "part-1.mp4", "part-2.mp4"}));
    const QString dir = rig.recorder.workFolder();
    EXPECT_TRUE(QFileInfo(dir).fileName().startsWith("JorvRecording-"));
    // The parts of one recording share a work folder, which holds nothing else at this point.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 3);
    // Each pause ended the open segment.
    EXPECT_EQ(rig.capture.segments[0]->finishCalls, 1);
    EXPECT_EQ(rig.capture.segments[1]->finishCalls, 1);
    // The last segment is still being recorded, so nobody has asked it to finish.
    EXPECT_EQ(rig.capture.segments[2]->finishCalls, 0);
}

TEST(ScreenRecorderSegments, AFailedResumeStaysPausedWithItsSegments) {
    Rig rig;
    rig.startRecording();
    rig.recorder.pause();
    // Set after the first segment was recorded, so only the resume is refused. The refused segment
    // must not be counted, or saving would later look for a part that was never made.
    rig.capture.refuse = QStringLiteral("Recording isn't running");
    rig.recorder.resume();
    EXPECT_EQ(rig.recorder.phase(), Phase::paused());
    EXPECT_EQ(rig.recorder.segmentCount(), 1);
    EXPECT_EQ(rig.messages, QStringList{"Couldn't resume: Recording isn't running"});
}

// A pause right after a resume, before the new stretch ran, keeps the
// recording paused; it is not taken for the capture breaking off.
TEST(ScreenRecorderSegments, APauseBeforeTheNewStretchRanStaysPaused) {
    Rig rig;
    rig.startRecording();
    rig.recorder.pause();
    // Keeps the resumed segment from running, so the second pause meets it while it is still
    // starting.
    rig.capture.startsAtOnce = false;
    rig.recorder.resume();
    rig.recorder.pause();
    // The condition is never true, so this simply lets events run for a short while. A late end of
    // the unfinished segment would arrive here, and must not start a save or give a message.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(rig.recorder.phase(), Phase::paused());
    EXPECT_TRUE(rig.messages.isEmpty());
    // Leaves the recording with one real part. Saving has to pass over the missing one and still
    // deliver a movie.
    QFile::remove(rig.capture.segments.back()->path_); // it never wrote anything
    rig.recorder.stopAndSave();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.saved.size(), 1);
}

TEST(ScreenRecorderSaving, SavesOneSegmentByMovingItAndTellsTheShelf) {
    Rig rig;
    rig.settings([](Preferences& p) { p.recSystemAudio = false; }); // microphone only: one track
    rig.startRecording();
    const QString dir = rig.recorder.workFolder();
    rig.recorder.stopAndSave();
    ASSERT_TRUE(rig.waitIdle());
    ASSERT_EQ(rig.saved.size(), 1);
    // One segment with one sound track needs no joining, so the file is moved and the assembler is
    // never called.
    EXPECT_TRUE(rig.capture.assembled.empty());
    EXPECT_TRUE(QFileInfo(rig.saved[0]).fileName().startsWith("tallyo Recording "));
    EXPECT_TRUE(QFileInfo::exists(rig.saved[0]));
    EXPECT_EQ(rig.recorder.recents(), rig.saved);
    EXPECT_EQ(rig.pasteboard.files, QList<QUrl>{QUrl::fromLocalFile(rig.saved[0])});
    EXPECT_EQ(rig.env.sounds.played.last(), "Glass");
    // The work folder is removed once its movie has been moved out; its path was read before the
    // stop for this check.
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_FALSE(rig.bubble.shown);
    EXPECT_EQ(rig.recorder.banked(), 0);
}

TEST(ScreenRecorderSaving, JoinsSeveralSegmentsWithEveryAudioTrack) {
    Rig rig;
    rig.settings([](Preferences& p) { p.recSystemAudio = true; });
    rig.startRecording();
    rig.recorder.pause();
    rig.recorder.resume();
    // While recording, toggle() acts as stop and save.
    rig.recorder.toggle();
    ASSERT_TRUE(rig.waitIdle());
    ASSERT_EQ(rig.capture.assembled.size(), 1u);
    EXPECT_EQ(rig.capture.assembled[0].files.size(), 2);
    // The microphone is on by default, so with computer audio switched on there are two tracks,
    // and both must reach the join.
    EXPECT_EQ(rig.capture.assembled[0].audioTracks, 2);
    ASSERT_EQ(rig.saved.size(), 1);
    // Assembled under a name the recents skip, then moved into place.
    EXPECT_EQ(rig.capture.assembled[0].destination, rig.saved[0] + ".part");
    EXPECT_TRUE(rig.workFolders().isEmpty());
}

TEST(ScreenRecorderSaving, DiscardRemovesEverything) {
    Rig rig;
    rig.startRecording();
    // Two pauses give three parts, so the discard has to clear closed segments as well as the open
    // one.
    rig.recorder.pause();
    rig.recorder.resume();
    rig.recorder.pause();
    rig.recorder.resume();
    rig.recorder.discard();
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.messages, QStringList{"Recording discarded"});
    EXPECT_TRUE(rig.workFolders().isEmpty());
    // The movie folder may be absent or empty; both mean that nothing was saved.
    EXPECT_FALSE(QFileInfo::exists(rig.recorder.folder()) && !QDir(rig.recorder.folder()).isEmpty());
    EXPECT_TRUE(rig.saved.isEmpty());
}

// A failed join keeps the recorded parts, says where, and leaves no partial
// movie for the recent list.
TEST(ScreenRecorderSaving, AFailedJoinKeepsThePartsAndLeavesNoPartialFile) {
    Rig rig;
    rig.capture.assemblyError = QStringLiteral("Couldn't write the recording");
    rig.startRecording();
    // The pause and resume make a second part. It is what forces a join, and with it the assembly
    // error set above.
    rig.recorder.pause();
    rig.recorder.resume();
    const QString dir = rig.recorder.workFolder();
    rig.recorder.stopAndSave();
    ASSERT_TRUE(rig.waitIdle());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].startsWith("Couldn't save recording: Couldn't write the recording"));
    // The message names the work folder, since that is the only place where the user can still
    // find the parts.
    EXPECT_TRUE(rig.messages[0].contains(dir));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(rig.recorder.folder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(rig.recorder.recents().isEmpty());
    EXPECT_TRUE(rig.saved.isEmpty());
    EXPECT_TRUE(rig.pasteboard.files.isEmpty());
}

TEST(ScreenRecorderSaving, AnUncreatableFolderKeepsTheRecording) {
    Rig rig;
    // A file where the folder should be.
    QFile blocker(rig.recorder.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.startRecording();
    const QString dir = rig.recorder.workFolder();
    rig.recorder.stopAndSave();
    ASSERT_TRUE(rig.waitIdle());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].startsWith("Couldn't save recording: "));
    EXPECT_TRUE(rig.messages[0].contains(dir));
    // The recorded part stays where it was written, under its own name, when it cannot be moved.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"part-0.mp4"});
}

// A segment whose end never arrives is not handed over half-written.
TEST(ScreenRecorderSaving, ASegmentThatNeverEndsTimesOutAndIsKept) {
    Rig rig;
    // Set before the recording starts, so the segment it creates never reports its end.
    rig.capture.segmentsFinish = false;
    rig.startRecording();
    const QString dir = rig.recorder.workFolder();
    rig.recorder.stopAndSave();
    EXPECT_EQ(rig.recorder.phase(), Phase::saving());
    // Idle comes only after the recorder gives up waiting; the rig shortens that limit to 200 ms
    // so the test stays quick.
    ASSERT_TRUE(rig.waitIdle());
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_TRUE(rig.messages[0].contains("did not finish writing in time"));
    EXPECT_TRUE(rig.messages[0].contains(dir));
    EXPECT_TRUE(rig.saved.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir));
}

TEST(ScreenRecorderSaving, ACaptureThatBreaksOffIsSavedLikeAStop) {
    Rig rig;
    rig.startRecording();
    // The capture ends by itself, with no call to stop. What was recorded up to then must still be
    // saved as one movie.
    rig.capture.segments.back()->breakOff(QStringLiteral("display gone"));
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.saved.size(), 1);
}

TEST(ScreenRecorderSaving, TwoRecordingsInOneSecondGetTwoFiles) {
    Rig rig;
    // The fake clock is not advanced between the rounds, so both recordings get the same time in
    // their names.
    for (int i = 0; i < 2; ++i) {
        rig.startRecording();
        rig.recorder.stopAndSave();
        ASSERT_TRUE(rig.waitIdle());
    }
    ASSERT_EQ(rig.saved.size(), 2);
    EXPECT_NE(rig.saved[0], rig.saved[1]);
    // The second file takes a number before its extension instead of replacing the first.
    EXPECT_TRUE(rig.saved[1].endsWith(" 2.mp4"));
    EXPECT_EQ(QDir(rig.recorder.folder()).entryList(QDir::Files).size(), 2);
}

TEST(ScreenRecorderNames, RecordingNamesCarryNoSlashColonOrComma) {
    // The day is above 12, so day and month cannot be mistaken for each other, and the
    // single-digit second shows that it is padded to 07.
    const QDateTime at(QDate(2026, 12, 15), QTime(21, 41, 7));
    struct Case {
        const char* locale;
        QString expected;
    };
    // The order of day, month and year follows the locale, while separators that cause trouble are
    // replaced: the slashes of en_US and en_GB become "-", the dots of de_DE stay. The time is
    // written with dots everywhere, never with colons.
    const std::vector<Case> cases = {
        {"en_US", "tallyo Recording 12-15-2026 21.41.07.mp4"},
        {"en_GB", "tallyo Recording 15-12-2026 21.41.07.mp4"},
        {"de_DE", "tallyo Recording 15.12.2026 21.41.07.mp4"},
        // Parted by spaces, the month named: numeric, joined by "-".
        {"C", "tallyo Recording 15-12-2026 21.41.07.mp4"},
        {"hu_HU", "tallyo Recording 2026.12.15 21.41.07.mp4"},
        {"sv_SE", "tallyo Recording 2026-12-15 21.41.07.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QString name = ScreenRecorder::recordingName(at, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(name, c.expected);
        EXPECT_FALSE(name.contains('/') || name.contains(':') || name.contains(','));
    }
}

TEST(ScreenRecorderNames, CaptureSizeCapsTheLongerSideAndKeepsSidesEven) {
    struct Case {
        QSizeF points;
        double scale;
        QSize expected;
    };
    // Points times scale give pixels: 2560 by 1440 at 2 is 5120 by 2880, and the cap of 3840 on
    // the longer side scales both by 0.75 to 3840 by 2160. Odd or broken sides go down to an even
    // number, so 1001.7 becomes 1000 and 641 by 401 becomes 640 by 400.
    const std::vector<Case> cases = {
        {{1512, 982}, 2, {3024, 1964}},
        {{2560, 1440}, 2, {3840, 2160}},
        {{1001.7, 500}, 1, {1000, 500}},
        {{641, 401}, 1, {640, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenRecorder::captureSize(c.points, c.scale), c.expected);
}

TEST(ScreenRecorderRecents, KeepsTheSixNewestMoviesOfKnownTypes) {
    Rig rig;
    // The rig only names the folder; it has to exist before the files below can be made in it.
    QDir().mkpath(rig.recorder.folder());
    const QDir dir(rig.recorder.folder());
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The capital extension checks that types are matched without regard to case.
    QFile(dir.filePath("a.MOV")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("b.mp4")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("c.mkv")).open(QIODevice::WriteOnly);
    QFile(dir.filePath("d.mp4.part")).open(QIODevice::WriteOnly);
    rig.recorder.loadRecents();
    QStringList names;
    for (const QString& p : rig.recorder.recents())
        names << QFileInfo(p).fileName();
    // Sorted because the files are made almost together and the test does not rely on the order of
    // the recents. The .mkv and the unfinished .part must be missing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.MOV", "b.mp4"}));
    for (int i = 0; i < 8; ++i)
        QFile(dir.filePath(QStringLiteral("m%1.mp4").arg(i))).open(QIODevice::WriteOnly);
    rig.recorder.loadRecents();
    // Ten movies now qualify, the two from before and eight new ones, and the list stops at six.
    EXPECT_EQ(rig.recorder.recents().size(), 6);
}

} // namespace
