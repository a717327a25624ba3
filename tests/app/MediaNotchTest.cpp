/*
 * Runs the media path end to end over D-Bus: a test player publishes its state on one connection,
 * and MprisPlayers picks it up on another and feeds features.music. The collapsed notch's wing
 * input and lyric banner are then read from that shared state. Bus updates arrive asynchronously,
 * so each player change is followed by a bounded wait before anything is checked.
 */
#include "NotchTesting.h"
#include "StoreHarness.h"
#include "app/CollapsedNotchView.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "platform/linux/MprisPlayers.h"
#include "support/MprisTestPlayer.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace {

// The notch following a test player on the private session bus of
// dbus-run-session.
struct MprisNotch : ::testing::Test {
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    // Keeps to the declaration order: store, features and the clock in h must exist before the
    // model is built on them.
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};
    std::unique_ptr<QDBusConnection> peer;
    MprisTestPlayer player;
    std::unique_ptr<MprisPlayers> players;

    void SetUp() override {
        // An unset variable reads as an empty string, so an ordinary run skips here before
        // touching the bus.
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of the app_media_dbus test";
        // A separately named connection makes the player its own bus client, apart from the
        // sessionBus() connection that watches it.
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("player")));
        ASSERT_TRUE(peer->isConnected());
        player.status = QStringLiteral("Paused");
        player.setTrack(QStringLiteral("/t/1"), QStringLiteral("Intro"), QStringLiteral("Band"), QStringLiteral("LP"),
                        90'000'000);
        // Status and track are set before publishing, and publishing comes before the watcher
        // exists, so the first state it can find is a paused track.
        ASSERT_TRUE(player.publish(*peer, QStringLiteral("notchtest")));
        NowPlaying* music = &features.music;
        features.lyricsHaveLines = [music] { return music->lyrics() && !music->lyrics()->lines.isEmpty(); };
        players = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
        features.music.attach(*players, h.clock, {QUrl(), QUrl()});
    }
    void TearDown() override {
        // TearDown also runs after a skip, when peer is still null.
        if (peer) {
            peer->unregisterService(QStringLiteral("org.mpris.MediaPlayer2.notchtest"));
            peer->unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        }
    }
};

TEST_F(MprisNotch, ATrackChangeReachesTheCollapsedWingAndTheLyricRow) {
    CollapsedNotchView view(model, *store, features, h.clock);
    view.show();
    ASSERT_TRUE(widgettest::spinUntil([&] { return features.music.track().has_value(); }, 5000));
    WingInput in = notchWingInput({*store, features, h.clock});
    EXPECT_TRUE(in.trackPresent);
    EXPECT_FALSE(in.trackPlaying);
    player.setTrack(QStringLiteral("/t/2"), QStringLiteral("Second"), QStringLiteral("Band"), QStringLiteral("LP"),
                    180'000'000);
    player.setStatus(QStringLiteral("Playing"));
    // The track was changed before the status, so once playing is seen the new title is expected
    // without a wait of its own.
    ASSERT_TRUE(widgettest::spinUntil([&] { return features.music.isPlaying(); }, 5000));
    EXPECT_EQ(features.music.track()->title, QStringLiteral("Second"));
    in = notchWingInput({*store, features, h.clock});
    EXPECT_TRUE(in.trackPlaying);
    EXPECT_GT(model.wingWidth(), 0);
    // The lyric row shows while the setting is on and synced lines exist.
    EXPECT_FALSE(model.showsBanner(CollapsedBanner::Kind::lyrics));
    store->updateSettings([](Preferences& p) { p.lyricsInNotch = true; });
    Lyrics lyrics;
    // One timed line is enough to make the lines non-empty, which is what lyricsHaveLines tests.
    lyrics.lines = Lyrics::parseLRC(QStringLiteral("[00:00.00]First line"));
    lyrics.found = true;
    features.music.setLyrics(lyrics);
    EXPECT_TRUE(model.showsBanner(CollapsedBanner::Kind::lyrics));
    // The player stops: the wing goes.
    player.setStatus(QStringLiteral("Stopped"));
    ASSERT_TRUE(widgettest::spinUntil([&] { return !features.music.track(); }, 5000));
    EXPECT_FALSE(notchWingInput({*store, features, h.clock}).trackPresent);
}

} // namespace
