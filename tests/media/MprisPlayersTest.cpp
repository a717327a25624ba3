/*
 * Runs the model and the music card against a real D-Bus session bus. A test player publishes
 * itself on a connection of its own, MprisPlayers follows the bus on another, and its reports pass
 * through NowPlaying to the card. Commands go back the same way and are read from the test player.
 * Bus traffic arrives through the event loop, so the tests wait up to five seconds for a result
 * instead of checking at once.
 */
#include "support/MprisTestPlayer.h"
#include "media/MusicCard.h"
#include "media/NowPlaying.h"
#include "platform/linux/MprisPlayers.h"
#include "support/ManualClock.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

namespace {

// A player on a connection of its own to the private session bus of
// dbus-run-session, and the model following the bus.
class MprisPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable must be exactly "1", so an ordinary run stays off the desktop's own session
        // bus and its players.
        if (qEnvironmentVariable("TALLYO_TEST_DBUS") != u"1")
            GTEST_SKIP() << "needs the private session bus of the media_dbus test";
        peer = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("player")));
        ASSERT_TRUE(peer->isConnected());
        player = std::make_unique<MprisTestPlayer>();
        player->status = QStringLiteral("Playing");
        // MPRIS gives lengths in microseconds: 200'000'000 is the 200 s expected later.
        player->setTrack(QStringLiteral("/track/1"), QStringLiteral("First"), QStringLiteral("Band"),
                         QStringLiteral("Album"), 200'000'000);
        // The player is on the bus before MprisPlayers exists, so the tests also need a player
        // that was already running to be found.
        ASSERT_TRUE(player->publish(*peer, QStringLiteral("tallyotest")));
        players = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus());
        music.attach(*players, clock, {QUrl(), QUrl()});
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and peer is then still null.
        if (peer) {
            peer->unregisterService(name);
            peer->unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
        }
    }

    const QString name = QStringLiteral("org.mpris.MediaPlayer2.tallyotest");
    ManualClock clock;
    std::unique_ptr<QDBusConnection> peer;
    std::unique_ptr<MprisTestPlayer> player;
    std::unique_ptr<MprisPlayers> players;
    // Declared last and so destroyed first, while the players and the clock it is attached to
    // still exist.
    NowPlaying music;
};

} // namespace

TEST_F(MprisPlayersTest, ThePlayingTrackAndItsChangesReachTheMusicCard) {
    MusicCard card(music, {});
    card.resize(300, 90);
    ASSERT_TRUE(widgettest::spinUntil([&] { return music.track().has_value(); }, 5000));
    EXPECT_EQ(music.track()->title, QStringLiteral("First"));
    EXPECT_EQ(music.track()->player, name);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_DOUBLE_EQ(music.clock().duration(), 200);
    EXPECT_EQ(card.title(), QStringLiteral("First"));
    EXPECT_EQ(music.openHelp(), QStringLiteral("Open Test Player"));
    player->setTrack(QStringLiteral("/track/2"), QStringLiteral("Second"), QStringLiteral("Other"),
                     QStringLiteral("B-sides"), 100'000'000);
    ASSERT_TRUE(widgettest::spinUntil([&] { return card.title() == u"Second"; }, 5000));
    EXPECT_EQ(card.artist(), QStringLiteral("Other"));
    player->setStatus(QStringLiteral("Stopped"));
    ASSERT_TRUE(widgettest::spinUntil([&] { return !music.track(); }, 5000));
    EXPECT_TRUE(card.isHidden());
}

TEST_F(MprisPlayersTest, PlayPauseSeekAndVolumeReachThePlayer) {
    ASSERT_TRUE(widgettest::spinUntil([&] { return music.track().has_value(); }, 5000));
    MusicCard card(music, {});
    card.playButton()->click();
    ASSERT_TRUE(widgettest::spinUntil([&] { return player->calls.contains(QStringLiteral("PlayPause")); }, 5000));
    // The model flips as soon as the button is pressed.
    EXPECT_FALSE(music.isPlaying());
    music.seek(42.5);
    ASSERT_TRUE(widgettest::spinUntil([&] { return player->position == 42'500'000; }, 5000));
    // SetPosition names the track as well as the time, 42.5 s in microseconds. MPRIS players
    // ignore it for a track that is no longer current.
    EXPECT_TRUE(player->calls.contains(QStringLiteral("SetPosition /track/1 42500000")));
    music.setVolume(30);
    // MPRIS volume is a fraction, so 30 becomes 0.3, compared with a tolerance because it is a
    // double.
    ASSERT_TRUE(widgettest::spinUntil([&] { return std::abs(player->volume - 0.3) < 1e-9; }, 5000));
    // The position poll reads it back.
    player->position = 61'000'000;
    // Watching starts the poll. The manual clock stands still meanwhile, so the position read back
    // stays at 61 s.
    music.watch(true);
    ASSERT_TRUE(widgettest::spinUntil(
        [&] { return std::abs(music.clock().position(clock.now()) - 61) < 0.01; }, 5000));
    music.openPlayer();
    ASSERT_TRUE(widgettest::spinUntil([&] { return player->calls.contains(QStringLiteral("Raise")); }, 5000));
    music.watch(false);
}

TEST_F(MprisPlayersTest, APlayerThatLeavesTheBusClearsItsTrack) {
    ASSERT_TRUE(widgettest::spinUntil([&] { return music.track().has_value(); }, 5000));
    // Just the name is given up; the connection stays open.
    peer->unregisterService(name);
    ASSERT_TRUE(widgettest::spinUntil([&] { return !music.track(); }, 5000));
}
