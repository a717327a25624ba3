/*
 * Checks the playback clock, the NowPlaying model and the artwork tint without any widgets. Player
 * reports come from a fake, time from a clock moved by hand, and lyrics and covers from a local
 * HTTP server whose requests are counted. Most tests send a report, perhaps move the clock or
 * answer a position request, and then read the model's state. Results from the network arrive
 * through the event loop, so those tests wait with spinUntil.
 */
#include "media/NowPlaying.h"
#include "support/FakeMediaPlayers.h"
#include "support/FifoWriter.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>

#include <cmath>

namespace {

const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString browser = QStringLiteral("org.mpris.MediaPlayer2.firefox");

// Builds a report without a length or a position. Tests that need them insert "Total Time" in
// milliseconds or "Playback Position" in seconds.
QVariantMap report(const QString& state, const QString& title, const QString& artist = QStringLiteral("Band"),
                   const QString& album = QStringLiteral("Album")) {
    return {{QStringLiteral("Player State"), state},
            {QStringLiteral("Name"), title},
            {QStringLiteral("Artist"), artist},
            {QStringLiteral("Album"), album}};
}

// Encodes a plain image in memory, so the server can hand out a real cover without a file.
QByteArray png(const QColor& color, QSize size = {8, 8}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// music is declared last and so destroyed first, before the network, server, players and clock it
// uses.
struct Rig {
    ManualClock clock;
    FakeMediaPlayers players;
    LocalHttpServer server;
    QNetworkAccessManager network;
    NowPlaying music;
    Rig() {
        // EXPECT is used because ASSERT returns from the function, which a constructor does not
        // allow.
        EXPECT_TRUE(server.listen());
        // Both players count as running, since the model sends commands to running players.
        players.running = {spotify, browser};
        music.setNetwork(&network);
        // Lyrics are looked up below /api/ and covers below /store/, which lets the tests count
        // the two apart.
        music.attach(players, clock, {server.url(QStringLiteral("/api/")), server.url(QStringLiteral("/store/"))});
    }
    // Counts requests by exact path. The query is kept apart from the path, so different searches
    // count together.
    int requests(const char* path) const {
        int n = 0;
        for (const HttpRequest& r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
};

} // namespace

TEST(PlaybackClock, PositionExtrapolatesWhilePlayingWithinTheTrack) {
    struct Case {
        double base;
        bool playing;
        double duration;
        // Three seconds after the sync, 10 has become 13 when the length is unknown (0) and stops
        // at 12 when the track ends there. A negative base is raised to 0, and a paused clock
        // stays at 10.
        double expected;
    } cases[] = {{10, true, 0, 13}, {10, true, 12, 12}, {-2, false, 0, 0}, {10, false, 0, 10}};
    for (const Case& c : cases) {
        ManualClock clock;
        PlaybackClock pc(clock);
        pc.sync(c.base, c.duration, c.playing);
        clock.advance(3);
        EXPECT_DOUBLE_EQ(pc.position(clock.now()), c.expected) << c.base << c.playing << c.duration;
    }
}

TEST(PlaybackClock, SyncKeepsADeadBandOfHalfASecond) {
    ManualClock clock;
    PlaybackClock pc(clock);
    pc.sync(10, 200, true);
    int changes = 0;
    QObject::connect(&pc, &PlaybackClock::changed, [&] { ++changes; });
    clock.advance(2);
    // The estimate is now 12 s. A report of 12.4 is 0.4 s off and is ignored, so the base stays at
    // 10; 12.6 is 0.6 s off and replaces it.
    pc.sync(12.4, 200, true);
    EXPECT_EQ(changes, 0);
    EXPECT_DOUBLE_EQ(pc.base(), 10);
    pc.sync(12.6, 200, true);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(pc.base(), 12.6);
    // A new length gets through even when the position agrees exactly.
    pc.sync(12.6, 201, true);
    EXPECT_EQ(changes, 2);
}

TEST(NowPlaying, APausedReportNeverDisplacesAnotherPlayersTrack) {
    Rig rig;
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Web song")));
    ASSERT_TRUE(rig.music.track());
    // Had this report been taken, the title would now be "Other". The same player takes over
    // further down once it reports that it is playing.
    rig.players.report(spotify, report(QStringLiteral("Paused"), QStringLiteral("Other")));
    EXPECT_EQ(rig.music.track()->title, QStringLiteral("Web song"));
    QVariantMap playing = report(QStringLiteral("Playing"), QStringLiteral("Other"));
    playing.insert(QStringLiteral("Total Time"), 215000.0);
    playing.insert(QStringLiteral("Playback Position"), 30.0);
    rig.players.report(spotify, playing);
    EXPECT_EQ(rig.music.track()->player, spotify);
    EXPECT_TRUE(rig.music.isPlaying());
    // The two figures have different units: 215000 is milliseconds and gives 215 s, while the
    // position of 30 is already in seconds.
    EXPECT_DOUBLE_EQ(rig.music.clock().duration(), 215);
    EXPECT_DOUBLE_EQ(rig.music.clock().position(rig.clock.now()), 30);
    // The key is made of player, artist and title. The album is not part of it.
    EXPECT_EQ(rig.music.trackKey(), spotify + QStringLiteral("|Band|Other"));
}

TEST(NowPlaying, StoppedClearsOnlyTheOwningPlayersTrack) {
    Rig rig;
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    // The first search has to have reached the server before searches are counted below, or it
    // could be mistaken for the second.
    ASSERT_TRUE(widgettest::spinUntil([&] { return rig.requests("/store/search") == 1; }));
    // Gives the model a lyrics result, so that the stop has something to clear.
    rig.music.setLyrics(Lyrics::notFound());
    rig.players.report(spotify, {{QStringLiteral("Player State"), QStringLiteral("Stopped")}});
    EXPECT_TRUE(rig.music.track());
    rig.players.report(browser, {{QStringLiteral("Player State"), QStringLiteral("Stopped")}});
    EXPECT_FALSE(rig.music.track());
    EXPECT_FALSE(rig.music.lyrics());
    // The same song again looks its artwork up again.
    const int searches = rig.requests("/store/search");
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    widgettest::spinUntil([&] { return rig.requests("/store/search") > searches; });
    // Stopping forgot the song, so the same title counts as new and causes exactly one more
    // search.
    EXPECT_EQ(rig.requests("/store/search"), searches + 1);
    // Quitting player: cleared as well; another player quitting is ignored.
    rig.players.quitPlayer(spotify);
    EXPECT_TRUE(rig.music.track());
    rig.players.quitPlayer(browser);
    EXPECT_FALSE(rig.music.track());
}

TEST(NowPlaying, AnotherAlbumOfTheSameSongKeepsItsLyricsButNotItsDuration) {
    Rig rig;
    QVariantMap first = report(QStringLiteral("Playing"), QStringLiteral("Song"));
    first.insert(QStringLiteral("Total Time"), 215000.0);
    rig.players.report(browser, first);
    // Starting the lookup is what sets the lyrics key, which is then compared across the album
    // change.
    rig.music.fetchLyricsIfNeeded();
    const auto key = rig.music.lyricsKey();
    // Same player, artist and title with another album and no length: the song counts as
    // unchanged, so the lyrics key stays while the album is updated.
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song"), QStringLiteral("Band"),
                                       QStringLiteral("Live")));
    EXPECT_EQ(rig.music.lyricsKey(), key);
    EXPECT_EQ(rig.music.track()->album, QStringLiteral("Live"));
    // Unchanged song without a length: the clock keeps its duration.
    EXPECT_DOUBLE_EQ(rig.music.clock().duration(), 215);
    // A new title drops the lyrics key and, as this report has no length either, sets the duration
    // back to 0.
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("New song")));
    EXPECT_FALSE(rig.music.lyricsKey());
    EXPECT_DOUBLE_EQ(rig.music.clock().duration(), 0);
}

TEST(NowPlaying, SeekIsClampedIntoTheTrack) {
    struct Case {
        double duration;
        double asked;
        double sent;
    } cases[] = {{215, 500, 214}, {215, -3, 0}, {0, 30, 30}};
    for (const Case& c : cases) {
        Rig rig;
        QVariantMap r = report(QStringLiteral("Playing"), QStringLiteral("Song"));
        if (c.duration > 0)
            r.insert(QStringLiteral("Total Time"), c.duration * 1000);
        rig.players.report(browser, r);
        rig.music.seek(c.asked);
        ASSERT_EQ(rig.players.seeks.size(), 1);
        EXPECT_DOUBLE_EQ(rig.players.seeks[0], c.sent);
        // The clock takes the new position at once, without an answer from the player.
        EXPECT_DOUBLE_EQ(rig.music.clock().position(rig.clock.now()), c.sent);
    }
}

TEST(NowPlaying, CommandsNeedARunningPlayer) {
    Rig rig;
    // Without a track there is no player to address, so nothing is sent.
    rig.music.send(QStringLiteral("playpause"));
    EXPECT_TRUE(rig.players.sent.isEmpty());
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    // Moves the estimate to 5 s, so that freezing at the estimate can be told from going back to
    // 0.
    rig.clock.advance(5);
    rig.music.send(QStringLiteral("playpause"));
    EXPECT_EQ(rig.players.sent, QStringList{browser + QStringLiteral(":playpause")});
    // Flipped at once, and the clock frozen at its estimate.
    EXPECT_FALSE(rig.music.isPlaying());
    EXPECT_FALSE(rig.music.clock().playing());
    rig.clock.advance(10);
    EXPECT_DOUBLE_EQ(rig.music.clock().position(rig.clock.now()), 5);
    // The track is still held, but its player is no longer running, so neither the command nor the
    // seek is passed on.
    rig.players.running.clear();
    rig.music.send(QStringLiteral("next track"));
    rig.music.seek(3);
    EXPECT_EQ(rig.players.sent.size(), 1);
    EXPECT_TRUE(rig.players.seeks.isEmpty());
}

TEST(NowPlaying, VolumeIsClampedDebouncedAndHeldAgainstRefreshes) {
    Rig rig;
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    rig.music.setVolume(140);
    // The clock shows the limited value straight away; sending it to the player waits.
    EXPECT_EQ(rig.music.clock().volume(), 100);
    rig.music.setVolume(-5);
    rig.music.setVolume(42);
    widgettest::spinUntil([&] { return !rig.players.volumes.isEmpty(); }, 1000);
    // The three calls came within the delay, so just the last value was sent.
    EXPECT_EQ(rig.players.volumes, QList<int>{42});
    // A refresh a second later leaves the new volume alone, two seconds later not.
    rig.clock.advance(1);
    rig.music.refresh();
    // An answer holds position, length and volume. The 80 is taken for a value older than the
    // user's 42 and is ignored for now.
    rig.players.answer(MediaPlayers::Position{10.0, 200.0, 80});
    EXPECT_EQ(rig.music.clock().volume(), 42);
    rig.clock.advance(1);
    rig.music.refresh();
    rig.players.answer(MediaPlayers::Position{12.0, 200.0, 80});
    // Two seconds of the manual clock have passed since the volume was set, which ends the hold.
    EXPECT_EQ(rig.music.clock().volume(), 80);
}

TEST(NowPlaying, APositionReplyForAnEarlierTrackIsDropped) {
    Rig rig;
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("One")));
    rig.music.refresh();
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Two")));
    // The question was asked during "One" and is answered during "Two". Taking it would give the
    // new track the length and volume of the old one, so both stay unknown: 0 and -1.
    rig.players.answer(MediaPlayers::Position{99.0, 300.0, 50});
    EXPECT_DOUBLE_EQ(rig.music.clock().duration(), 0);
    EXPECT_EQ(rig.music.clock().volume(), -1);
}

TEST(NowPlaying, WatchersRunOnePollWhileAnyIsOnScreen) {
    Rig rig;
    // A surplus watch(false) must not take the count below zero, or a later watcher would fail to
    // start the poll.
    rig.music.watch(false);
    EXPECT_EQ(rig.music.watchers(), 0);
    EXPECT_FALSE(rig.music.polling());
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    rig.music.watch(true);
    rig.music.watch(true);
    EXPECT_EQ(rig.players.asked.size(), 1); // the first watcher asks at once
    rig.music.watch(false);
    // One of the two watchers is left, so the poll goes on. It ends with the last one.
    EXPECT_TRUE(rig.music.polling());
    rig.music.watch(false);
    EXPECT_FALSE(rig.music.polling());
}

TEST(NowPlaying, LyricsAreLookedUpOncePerSong) {
    Rig rig;
    // The direct lookup has just plain words, so the model goes on to the search, which offers a
    // timed version. In these raw strings \n is left as it is for the JSON parser to turn into a
    // line break.
    rig.server.setHandler([](const HttpRequest& r) {
        if (r.path == "/api/get")
            return HttpResponse::json(R"({"plainLyrics":"only plain"})");
        if (r.path == "/api/search")
            return HttpResponse::json(R"([{"duration":201,"syncedLyrics":"[00:01.00]One\n[00:05.00]Two"}])");
        return HttpResponse{404, {}, {}};
    });
    QVariantMap r = report(QStringLiteral("Playing"), QStringLiteral("Song"));
    // 200.4 s is sent as a whole number, 200, and the search result of 201 s is near enough to be
    // accepted.
    r.insert(QStringLiteral("Total Time"), 200400.0);
    rig.players.report(browser, r);
    rig.music.fetchLyricsIfNeeded();
    // The second call finds a lookup under way for the same song and starts none, as the request
    // counts show.
    rig.music.fetchLyricsIfNeeded();
    ASSERT_TRUE(widgettest::spinUntil([&] { return rig.music.lyrics().has_value(); }));
    ASSERT_EQ(rig.music.lyrics()->lines.size(), 2);
    EXPECT_EQ(rig.requests("/api/get"), 1);
    EXPECT_EQ(rig.requests("/api/search"), 1);
    HttpRequest get;
    for (const HttpRequest& request : rig.server.requests()) {
        if (request.path == "/api/get")
            get = request;
    }
    EXPECT_EQ(get.query.queryItemValue(QStringLiteral("duration")), QStringLiteral("200"));
    EXPECT_EQ(get.query.queryItemValue(QStringLiteral("track_name")), QStringLiteral("Song"));
    EXPECT_TRUE(get.header("user-agent").startsWith("tallyo"));
}

TEST(NowPlaying, AFailedLookupPublishesNotFoundAndIsNotRepeated) {
    Rig rig;
    // Both lyrics paths fail with 503, so the result is the same value as for a song without
    // lyrics.
    rig.server.setHandler([](const HttpRequest&) { return HttpResponse{503, {}, {}}; });
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    rig.music.fetchLyricsIfNeeded();
    ASSERT_TRUE(widgettest::spinUntil([&] { return rig.music.lyrics().has_value(); }));
    EXPECT_EQ(*rig.music.lyrics(), Lyrics::notFound());
    EXPECT_EQ(rig.requests("/api/get"), 0); // no length: straight to search
    rig.music.fetchLyricsIfNeeded();
    // A fixed wait of 100 ms gives a wrongly repeated request time to reach the server before the
    // count.
    widgettest::spinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.requests("/api/search"), 1);
}

TEST(NowPlaying, LyricsForASongThatIsGoneAreDropped) {
    Rig rig;
    rig.server.setHandler([](const HttpRequest&) {
        HttpResponse slow = HttpResponse::json(R"([{"syncedLyrics":"[00:01.00]late"}])");
        // The delay holds the answer back until the track has changed.
        slow.delayMs = 300;
        return slow;
    });
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("One")));
    rig.music.fetchLyricsIfNeeded();
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Two")));
    widgettest::spinUntil([&] { return rig.requests("/api/search") >= 1; });
    // Waits longer than the 300 ms delay, so the late answer has had its chance to arrive. No
    // lookup was started for "Two", so any lyrics here would belong to "One".
    widgettest::spinUntil([] { return false; }, 600);
    EXPECT_FALSE(rig.music.lyrics().has_value());
}

TEST(NowPlaying, ArtworkFromTheStoreSearchPrefersTheMatchingAlbum) {
    Rig rig;
    const QByteArray red = png(QColor(255, 0, 0));
    rig.server.setHandler([&](const HttpRequest& r) {
        // The right album comes second in the results and in capitals, so neither taking the first
        // result nor an exact comparison with "Album" would find it.
        if (r.path == "/store/search") {
            const QByteArray base = rig.server.url().toString().toUtf8();
            return HttpResponse::json(R"({"results":[{"collectionName":"Other","artworkUrl100":")" + base +
                                      R"(/art/other/100x100bb.jpg"},{"collectionName":"ALBUM","artworkUrl100":")" +
                                      base + R"(/art/album/100x100bb.jpg"}]})");
        }
        // The search names a 100x100 picture, but the server has just the 300x300 one. The cover
        // arrives only if the model rewrites the size in the address.
        if (r.path == "/art/album/300x300bb.jpg")
            return HttpResponse{200, {{"Content-Type", "image/png"}}, red};
        return HttpResponse{404, {}, {}};
    });
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    // A pause of the same song must not start a second search.
    rig.players.report(browser, report(QStringLiteral("Paused"), QStringLiteral("Song")));
    ASSERT_TRUE(widgettest::spinUntil([&] { return !rig.music.artwork().isNull(); }));
    EXPECT_EQ(rig.requests("/store/search"), 1); // one lookup per song
    HttpRequest search;
    for (const HttpRequest& request : rig.server.requests()) {
        if (request.path == "/store/search")
            search = request;
    }
    // Decoding fully makes the comparison independent of how the space was encoded.
    EXPECT_EQ(search.query.queryItemValue(QStringLiteral("term"), QUrl::FullyDecoded), QStringLiteral("Band Song"));
    EXPECT_EQ(search.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("5"));
    // A pure red cover gives pure red: hue 0 with full saturation and value.
    EXPECT_EQ(rig.music.tint(), QColor::fromHsvF(0, 1, 1));
}

TEST(NowPlaying, NoArtworkGivesAWhiteTint) {
    Rig rig;
    rig.server.setHandler([](const HttpRequest&) { return HttpResponse::json(R"({"results":[]})"); });
    // Starts from red, so that white has to come from the search that found nothing.
    rig.music.setTint(Qt::red);
    rig.players.report(browser, report(QStringLiteral("Playing"), QStringLiteral("Song")));
    ASSERT_TRUE(widgettest::spinUntil([&] { return rig.music.tint() == QColor(Qt::white); }));
    EXPECT_TRUE(rig.music.artwork().isNull());
}

TEST(NowPlaying, ThePlayersOwnArtworkFileIsUsedWithoutASearch) {
    Rig rig;
    TempDir dir;
    const QString path = dir.path() + QStringLiteral("/cover.png");
    QImage cover(4, 4, QImage::Format_RGB32);
    cover.fill(QColor(0, 0, 255));
    ASSERT_TRUE(cover.save(path));
    QVariantMap r = report(QStringLiteral("Playing"), QStringLiteral("Song"));
    r.insert(QStringLiteral("Artwork URL"), QUrl::fromLocalFile(path).toString());
    rig.players.report(browser, r);
    // Checked without waiting: a local cover is loaded while the report is being handled.
    EXPECT_FALSE(rig.music.artwork().isNull());
    EXPECT_EQ(rig.requests("/store/search"), 0);
}

// A FIFO named as the artwork used to hold the program in open(); it is
// refused, and the cover is looked up instead.
TEST(NowPlaying, AFifoNamedAsTheArtworkIsNotOpened) {
    Rig rig;
    rig.server.setHandler([](const HttpRequest&) { return HttpResponse::json(R"({"results":[]})"); });
    TempDir dir;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImage cover(4, 4, QImage::Format_RGB32);
    cover.fill(QColor(0, 0, 255));
    ASSERT_TRUE(cover.save(&png, "PNG"));
    const QString path = dir.path() + QStringLiteral("/cover.png");
    // The pipe is given a valid picture, so if it were read the artwork would be set, and a null
    // image shows that it was not.
    FifoWriter fifo(path, png.data());
    ASSERT_TRUE(fifo.made());
    QVariantMap r = report(QStringLiteral("Playing"), QStringLiteral("Song"));
    r.insert(QStringLiteral("Artwork URL"), QUrl::fromLocalFile(path).toString());
    rig.players.report(browser, r);
    EXPECT_TRUE(rig.music.artwork().isNull());
    // The refused file counts as no artwork, so the usual search follows.
    ASSERT_TRUE(widgettest::spinUntil([&] { return rig.requests("/store/search") == 1; }));
}

TEST(ArtworkTint, AverageHueMoreSaturatedNeverDark) {
    struct Case {
        QColor cover;
        double hue, saturation, value;
    } cases[] = {
        {QColor(255, 0, 0), 0, 1.0, 1.0},
        {QColor(128, 128, 128), 0, 0.0, 0.75},
        {QColor(0, 0, 0), 0, 0.0, 0.75},
        {QColor(255, 255, 255), 0, 0.0, 1.0},
        {QColor(100, 150, 200), 210.0 / 360, std::min(1.0, 0.5 * 1.2), 200 / 255.0},
    };
    for (const Case& c : cases) {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(c.cover);
        const QColor tint = *artworkTint(image);
        float h = 0, s = 0, v = 0;
        tint.getHsvF(&h, &s, &v);
        // Qt gives greys a hue of -1, which is raised to 0 to match the table.
        EXPECT_NEAR(std::max(0.0f, h), c.hue, 0.01) << c.cover.name().toStdString();
        EXPECT_NEAR(s, c.saturation, 0.01) << c.cover.name().toStdString();
        EXPECT_NEAR(v, c.value, 0.01) << c.cover.name().toStdString();
    }
    // Half red, half blue averages to purple.
    QImage split(10, 10, QImage::Format_RGB32);
    split.fill(Qt::red);
    for (int y = 5; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            split.setPixelColor(x, y, Qt::blue);
    // The average has equal red and blue and no green, which is a hue of 300 degrees. Averaging
    // the hues 0 and 240 themselves would give 120, a green.
    EXPECT_NEAR(artworkTint(split)->hsvHueF(), 300.0 / 360, 0.01);
    // Without pixels there is nothing to average, so the result is empty and callers must check it
    // before use.
    EXPECT_FALSE(artworkTint(QImage()).has_value());
}
