/*
 * Drives the transcriber's call watch by hand: a test sets the fixture's recording clients, calls
 * watchTick() and reads the offer, phase or messages. The offer, a declined call and the start of
 * a quiet spell carry over from one tick to the next, so the order of client changes, clock steps
 * and ticks is what is being tested.
 */
#include "MeetingsFixture.h"

#include <gtest/gtest.h>

using Kind = MeetingTranscriber::Phase::Kind;

namespace {
const RecordingClient zoom{41, "zoom"};
const RecordingClient firefox{42, "firefox"};
} // namespace

TEST(CallWatch, OffersOncePerCallAndWithdrawsWhenItEnds) {
    MeetingsFixture f;
    // Window 7 belongs to process 41, the same id as the zoom client, and its title is stored
    // under 7. That chain is how the offer gets its title.
    f.workspace.windowList = QList<WindowInfo>{{7, 41, "zoom", {}, true, false}};
    f.workspace.titles.insert(7, "Zoom Meeting");
    // An open Zoom window is not enough: with no client recording there is no call.
    f.transcriber.watchTick();
    EXPECT_FALSE(f.transcriber.offer());
    f.setClients({zoom});
    f.transcriber.watchTick();
    f.transcriber.watchTick();
    ASSERT_TRUE(f.transcriber.offer());
    EXPECT_EQ(*f.transcriber.offer(), (DetectedCall{"us.zoom.xos", "Zoom", QString("Zoom meeting")}));
    EXPECT_EQ(f.sounds.played, QStringList{"Pop"}) << "once per offer, not per tick";
    f.setClients({});
    f.transcriber.watchTick();
    EXPECT_FALSE(f.transcriber.offer());
}

TEST(CallWatch, DeclinedCallsWaitForTheCallToEnd) {
    MeetingsFixture f;
    f.setClients({zoom});
    f.transcriber.watchTick();
    f.transcriber.decline();
    f.transcriber.watchTick();
    EXPECT_FALSE(f.transcriber.offer());
    // Detection yields one call at a time, so firefox stays hidden behind the declined zoom until
    // zoom stops recording.
    f.setClients({zoom, firefox});
    f.transcriber.watchTick();
    EXPECT_FALSE(f.transcriber.offer()) << "zoom is still declined and wins the table";
    f.setClients({firefox});
    f.transcriber.watchTick();
    ASSERT_TRUE(f.transcriber.offer()) << "a call in another app is offered";
    f.transcriber.decline();
    // The decline is forgotten on a tick that sees no call. Without this tick the same firefox
    // call would still count as declined.
    f.setClients({});
    f.transcriber.watchTick();
    f.setClients({firefox});
    f.transcriber.watchTick();
    EXPECT_TRUE(f.transcriber.offer()) << "after one tick without a call, offered again";
}

TEST(CallWatch, SettingOffAndPausedProbeNothing) {
    MeetingsFixture f;
    f.setClients({zoom});
    f.setting([](Preferences& p) { p.meetingOffer = false; });
    f.transcriber.watchTick();
    EXPECT_FALSE(f.transcriber.offer());
    // The count shows that the setting is checked before the client list is read, not after.
    EXPECT_EQ(f.sound.clientReads, 0) << "nothing probed when nothing can come of it";
    f.setting([](Preferences& p) { p.meetingOffer = true; });
    f.paused = true;
    f.transcriber.watchTick();
    EXPECT_EQ(f.sound.clientReads, 0);
    f.paused = false;
    f.transcriber.watchTick();
    ASSERT_TRUE(f.transcriber.offer());
    f.setting([](Preferences& p) { p.meetingOffer = false; });
    f.transcriber.watchTick();
    EXPECT_TRUE(f.transcriber.offer()) << "an offer shown stays until the call ends";
}

TEST(CallWatch, AFollowedCallEndsItsMeetingAfterTwentySecondsOfQuiet) {
    MeetingsFixture f;
    f.setClients({zoom});
    f.transcriber.watchTick();
    f.transcriber.acceptOffer();
    ASSERT_TRUE(f.waitPhase(Kind::live));
    EXPECT_EQ(f.transcriber.live()->app, "Zoom");
    f.paused = true; // a followed meeting is watched even then
    f.setClients({});
    // The quiet spell is measured from the first tick that misses the call, not from the moment
    // the client left.
    f.transcriber.watchTick(); // quiet since now
    f.env.clock.advance(15);
    f.setClients({zoom});
    f.transcriber.watchTick(); // seen again: the quiet time starts over
    f.setClients({});
    f.transcriber.watchTick();
    // If the tick at 15 s had not restarted the count, 35 s would have passed by now and the
    // meeting would be over.
    f.env.clock.advance(20);
    f.transcriber.watchTick();
    EXPECT_EQ(f.transcriber.phase().kind, Kind::live) << "exactly 20 s is not more than 20 s";
    // 20.5 s is past the limit, so the next tick ends the meeting. The message is there at once,
    // while the return to idle has to be waited for.
    f.env.clock.advance(0.5);
    f.transcriber.watchTick();
    EXPECT_EQ(f.messages, QStringList{QStringLiteral("Call ended \u00B7 transcript saved")});
    EXPECT_TRUE(f.waitPhase(Kind::idle));
}

TEST(CallWatch, AMeetingWithoutACallNeverEndsByItself) {
    MeetingsFixture f;
    // Started without accepting an offer, so there is no call to follow, and the zoom call seen
    // later is not adopted.
    ASSERT_TRUE(f.startLive());
    f.setClients({zoom});
    f.transcriber.watchTick();
    f.setClients({});
    // The ticks fall at 0, 30 and 60 s of quiet, well past the 20 s that would end a followed
    // meeting.
    for (int i = 0; i < 3; ++i) {
        f.transcriber.watchTick();
        f.env.clock.advance(30);
    }
    EXPECT_EQ(f.transcriber.phase().kind, Kind::live);
    EXPECT_FALSE(f.transcriber.offer()) << "no offer while a meeting runs";
}

TEST(CallWatch, MicInUseAnswersTrueWhenTheServerCannotTell) {
    MeetingsFixture f;
    EXPECT_FALSE(f.transcriber.micInUse());
    // An empty optional means the client list is unknown, which differs from a known empty list.
    // The microphone then counts as in use, but there is no call to name.
    f.sound.clients.reset();
    EXPECT_TRUE(f.transcriber.micInUse());
    EXPECT_FALSE(f.transcriber.detectCall(false));
}
