/*
 * Drives the media widgets (music card, visualizer, slider, artwork, lyrics pane, notch row and
 * media page) with a fake set of players and a clock moved by hand. A report goes from the fake
 * players into the NowPlaying model, and the widgets built on that model are checked through their
 * accessors and simulated mouse events. Commands travel the other way and are read back from the
 * lists the fake keeps. A few static helpers are checked by numbers alone, and several tests also
 * render a picture under the "media" group.
 */
#include "media/Artwork.h"
#include "media/LyricsPane.h"
#include "media/MediaSlider.h"
#include "media/MediaView.h"
#include "media/MusicCard.h"
#include "media/NowPlaying.h"
#include "media/Visualizer.h"
#include "support/FakeMediaPlayers.h"
#include "support/ManualClock.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>

namespace {

const QString player = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// Red stays at 230 while green runs from 90 to 149 and blue from 40 to 79, so the average is a
// clear warm colour and artworkTint has a hue to work with.
QImage cover() {
    QImage image(120, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            image.setPixelColor(x, y, QColor(230, 90 + y / 2, 40 + x / 3));
    return image;
}

// Member order matters here: store is built from env's services, and music, declared last, is
// destroyed before the players and the clock it was attached to.
struct Rig {
    StoreEnvironment env;
    Store store{env.services()};
    FakeMediaPlayers players;
    NowPlaying music;
    Rig() {
        players.running = {player};
        players.names.insert(player, QStringLiteral("Spotify"));
        // The two URLs are the lyrics and cover search bases, in that order. They are empty and no
        // network is set, so the tests hand artwork and lyrics to the model themselves.
        music.attach(players, env.clock, {QUrl(), QUrl()});
    }
    // Plays or pauses a track through a player report, as a real change would arrive. The duration
    // is in seconds and the report wants milliseconds, so 200 becomes 200000. A duration of 0
    // leaves the key out, which stands for a track of unknown length.
    void play(const QString& title, double duration = 200, bool playing = true,
              const QString& album = QStringLiteral("Midnight Drive")) {
        QVariantMap r{{QStringLiteral("Player State"), playing ? QStringLiteral("Playing") : QStringLiteral("Paused")},
                      {QStringLiteral("Name"), title},
                      {QStringLiteral("Artist"), QStringLiteral("The Night Shift")},
                      {QStringLiteral("Album"), album}};
        if (duration > 0)
            r.insert(QStringLiteral("Total Time"), duration * 1000);
        players.report(player, r);
        music.setArtwork(cover());
        // artworkTint returns an optional that is empty for a null image. cover() has pixels, so
        // it can be dereferenced here.
        music.setTint(*artworkTint(cover()));
    }
    // Gives the model nine timed lines without a lookup. Indexes matter to the tests: 0 is at 1 s,
    // 1 at 5 s, 2 at 9 s with no text (an instrumental break) and 3 at 12 s.
    void lyrics() {
        Lyrics l;
        l.lines = Lyrics::parseLRC(QStringLiteral(
            "[00:01.00]City lights are calling\n[00:05.00]Down the empty avenue\n[00:09.00]\n"
            "[00:12.00]We drive until the morning\n[00:16.00]Radio is playing you\n[00:20.00]Hold on\n"
            "[00:24.00]Hold on to the night\n[00:28.00]Every signal turning green\n[00:32.00]Last line"));
        l.found = true;
        music.setLyrics(l);
    }
};

} // namespace

TEST(MusicCard, TakesNoSpaceWithoutATrackAndFollowsTheTrack) {
    Rig rig;
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    bool opened = false;
    // The page is the card's parent and deletes it, so the plain pointer needs no cleanup. The
    // callback is what a click on the artwork runs.
    auto* card = new MusicCard(rig.music, [&] { opened = true; }, &page);
    layout->addWidget(card);
    page.resize(300, 200);
    page.show();
    // The page is on screen by now, so the card is invisible because it hides itself while there
    // is no track.
    EXPECT_FALSE(card->isVisible());
    rig.play(QStringLiteral("Neon Highway, extended version with a very long title"));
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->playButton()->symbol(), QStringLiteral("pause.fill"));
    EXPECT_TRUE(card->bars()->animating());
    // Play/pause swaps at once, before the player reports back.
    card->playButton()->click();
    EXPECT_EQ(card->playButton()->symbol(), QStringLiteral("play.fill"));
    EXPECT_FALSE(card->bars()->animating());
    // The fake notes a command as the player's bus name, a colon and the command.
    EXPECT_EQ(rig.players.sent.last(), player + QStringLiteral(":playpause"));
    // Only the artwork opens the media page.
    widgettest::click(*card, QPointF(card->width() - 20, 20));
    EXPECT_FALSE(opened);
    widgettest::enter(*card->artwork());
    EXPECT_TRUE(card->artworkHovered());
    widgettest::click(*card->artwork());
    EXPECT_TRUE(opened);
    page.hide();
    // The click above left the model paused, so this toggle sets it playing again. That the bars
    // stay still is then due to the hidden page and not to a paused track.
    rig.music.send(QStringLiteral("playpause"));
    EXPECT_FALSE(card->bars()->animating()); // nothing runs off screen
}

TEST(MusicCard, FillsTheColumnItIsPlacedIn) {
    Rig rig;
    rig.play(QStringLiteral("Neon Highway"));
    QWidget side;
    side.setFixedWidth(210);
    auto* layout = new QVBoxLayout(&side);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new MusicCard(rig.music, {}, &side);
    // A layout gives an aligned widget its size hint instead of the whole cell, so the card has to
    // ask for the full 210 itself. Without the alignment the layout would stretch it and the test
    // would show nothing.
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    side.resize(210, 400);
    side.show();
    EXPECT_EQ(card->width(), 210);
    EXPECT_GE(card->height(), 76);
}

TEST(MusicCard, Renders) {
    Rig rig;
    rig.play(QStringLiteral("Neon Highway"));
    MusicCard card(rig.music, {});
    card.resize(300, 76);
    widgettest::render(card, QStringLiteral("media"), QStringLiteral("music-card"));
    // Without artwork the tint is white and the placeholder shows.
    rig.music.setArtwork({});
    // Artwork and tint are separate setters, so clearing the image has to be paired with the white
    // tint by hand.
    rig.music.setTint(Qt::white);
    widgettest::render(card, QStringLiteral("media"), QStringLiteral("music-card-no-artwork"));
}

// Four bars have three gaps of 2 between them, so each bar is (30 - 6) / 4 = 6 wide and the
// centres fall at 3, 11, 19 and 27.
TEST(Visualizer, BarsShareTheWidthWithTwoPointGaps) {
    const QSizeF size(30, 10);
    for (int i = 0; i < 4; ++i) {
        const QRectF bar = Visualizer::barRect(i, 4, size);
        EXPECT_DOUBLE_EQ(bar.width(), 6);
        EXPECT_DOUBLE_EQ(bar.center().x(), 3 + 8 * i);
    }
    // With no bars there is no width to share out, and the answer is a null rectangle.
    EXPECT_TRUE(Visualizer::barRect(0, 0, size).isNull());
    // Each bar swings between its own ends, out of step with the others.
    EXPECT_NEAR(Visualizer::bounceScale(0, 0), 0.2, 1e-9);
    // Bar 0 climbs from 0.2 to 1.0 in 0.32 s. Bar 1 has figures of its own: it stands at 0.88
    // after 0.37 s, written as 0.50 less its offset of 0.13.
    EXPECT_NEAR(Visualizer::bounceScale(0, 0.32), 1.0, 1e-9);
    EXPECT_NEAR(Visualizer::bounceScale(1, 0.50 - 0.13), 0.88, 1e-9);
    EXPECT_NE(Visualizer::bounceScale(0, 0.1), Visualizer::bounceScale(1, 0.1));
    Visualizer bars(4);
    EXPECT_DOUBLE_EQ(bars.scale(0), 1.0); // full height until it has bounced
    // Stopping bars that have not yet played leaves them at full height. It takes a start followed
    // by a stop to bring them down to 0.2.
    bars.update(false, Qt::red);
    EXPECT_DOUBLE_EQ(bars.scale(0), 1.0);
    bars.update(true, Qt::red);
    bars.update(false, Qt::red);
    EXPECT_DOUBLE_EQ(bars.scale(2), 0.2);
    // A visualizer without bars must get through both an update and a paint.
    Visualizer none(0);
    none.update(true, Qt::red);
    none.resize(10, 10);
    widgettest::render(none, QStringLiteral("media"), QStringLiteral("visualizer-none"));
}

TEST(MediaSlider, FillDragAndCommit) {
    // The third argument is the narrowest fill allowed: a value of 0 still draws 4 wide. Half of
    // 200 is 100, 1.7 is cut to the full 200, and a value that is not a number falls back to the
    // minimum, here 7.
    EXPECT_DOUBLE_EQ(MediaSlider::fillWidth(0, 200, 4), 4);
    EXPECT_DOUBLE_EQ(MediaSlider::fillWidth(0.5, 200, 4), 100);
    EXPECT_DOUBLE_EQ(MediaSlider::fillWidth(1.7, 200, 4), 200);
    EXPECT_DOUBLE_EQ(MediaSlider::fillWidth(std::nan(""), 200, 7), 7);
    // A position beyond the end of a very narrow track gives 1.0 and not 5 / 0.5 = 10.
    EXPECT_DOUBLE_EQ(MediaSlider::fractionAt(5, 0.5), 1.0);
    QList<double> drags, commits;
    MediaSlider slider(0.2, Qt::white, [&](double f) { drags << f; }, [&](double f) { commits << f; });
    slider.resize(200, 16);
    // On a width of 200 the press at 150 reports 0.75 and the move to 400 is cut to 1.0. The
    // release at -30 is cut to 0.0 and goes to the commit callback alone, so drags keeps two
    // entries.
    widgettest::mouse(slider, QEvent::MouseButtonPress, QPointF(150, 8));
    widgettest::mouse(slider, QEvent::MouseMove, QPointF(400, 8));
    widgettest::mouse(slider, QEvent::MouseButtonRelease, QPointF(-30, 8));
    EXPECT_EQ(drags, (QList<double>{0.75, 1.0}));
    EXPECT_EQ(commits, QList<double>{0.0});
    EXPECT_DOUBLE_EQ(slider.value(), 0.2); // the caller decides
    // A disabled slider ignores the pointer: the bar keeps its resting height of 4 under it, and
    // the click adds nothing to the one commit from before.
    slider.setEnabled(false);
    widgettest::enter(slider);
    EXPECT_DOUBLE_EQ(slider.barHeight(), 4);
    widgettest::click(slider, QPointF(50, 8));
    EXPECT_EQ(commits.size(), 1);
}

TEST(Artwork, CropsTheCentreToASquare) {
    // The square takes the shorter side and is centred on the longer one: (300 - 100) / 2 leaves
    // 100 on either side.
    EXPECT_EQ(Artwork::cropOf(QSize(300, 100)), QRectF(100, 0, 100, 100));
    EXPECT_EQ(Artwork::cropOf(QSize(100, 300)), QRectF(0, 100, 100, 100));
    // The size comes from the requested side, not from the image, so a missing cover leaves the
    // layout unchanged.
    Artwork none(QImage(), 56, 12);
    EXPECT_EQ(none.size(), QSize(56, 56));
}

TEST(LyricChangeDates, OneDatePerUpcomingLineLessTheLead) {
    ManualClock clock;
    PlaybackClock pc(clock);
    QList<Lyrics::Line> lines;
    for (int i = 0; i < 500; ++i)
        lines.append({i, 12.0 + i, QString()});
    const QDateTime now = clock.now();
    EXPECT_EQ(lyricChangeDates(&lines, pc, now), QList<QDateTime>{now}); // paused
    EXPECT_EQ(lyricChangeDates(nullptr, pc, now), QList<QDateTime>{now});
    // At 10 s all 500 lines, the first at 12 s, are still ahead.
    pc.sync(10, 0, true);
    const QList<QDateTime> dates = lyricChangeDates(&lines, pc, now);
    // The list is the present moment followed by at most 400 upcoming changes, so 100 of the 500
    // lines are left out.
    ASSERT_EQ(dates.size(), 401);
    EXPECT_EQ(dates[0], now);
    EXPECT_EQ(now.msecsTo(dates[1]), 1750); // the line at 12 s is current from 11.75 s
}

TEST(LyricsPane, StatesFollowTheLookup) {
    Rig rig;
    rig.play(QStringLiteral("Song"));
    LyricsPane pane(rig.music, rig.store);
    // A track without a lyrics result counts as loading. The model separates "no answer yet" from
    // an answer that says not found.
    EXPECT_EQ(pane.state(), LyricsPane::State::loading);
    rig.music.setLyrics(Lyrics::notFound());
    EXPECT_EQ(pane.state(), LyricsPane::State::none);
    Lyrics plain;
    plain.plain = QStringLiteral("Words without time");
    plain.found = true;
    rig.music.setLyrics(plain);
    // A result that was found but has no timed lines shows as plain text; timed lines make it
    // synced.
    EXPECT_EQ(pane.state(), LyricsPane::State::plain);
    rig.lyrics();
    EXPECT_EQ(pane.state(), LyricsPane::State::synced);
    // The header's switch writes the setting.
    pane.notchSwitch()->click();
    EXPECT_TRUE(rig.store.settings().lyricsInNotch);
}

TEST(LyricsPane, TheCurrentLineIsBrightAndAClickSeeksToItsTime) {
    Rig rig;
    rig.play(QStringLiteral("Song"));
    rig.lyrics();
    LyricsPane pane(rig.music, rig.store);
    pane.resize(420, 360);
    pane.show();
    SyncedLyrics* synced = pane.synced();
    EXPECT_FALSE(synced->current()); // before the first line's lead
    // The line at 12 s becomes current a quarter of a second early, at 11.75 s, so 11.8 s is just
    // enough to reach index 3.
    rig.env.clock.advance(11.8);
    synced->advance(rig.env.clock.now(), false);
    EXPECT_EQ(synced->current(), 3);
    EXPECT_EQ(SyncedLyrics::rowColor(3, 3), QColor(Qt::white));
    // Rows other than the current one have an alpha of 56. Building the expected value with QColor
    // as well gives both sides the same rounding.
    EXPECT_EQ(SyncedLyrics::rowColor(2, 3).alphaF(), QColor(255, 255, 255, 56).alphaF());
    // Before any line is current the rows are a little brighter, with an alpha of 82.
    EXPECT_EQ(SyncedLyrics::rowColor(1, std::nullopt), QColor(255, 255, 255, 82));
    // Rows up to three away from the current one stay sharp; the fourth is blurred.
    EXPECT_FALSE(SyncedLyrics::rowBlurred(6, 3));
    EXPECT_TRUE(SyncedLyrics::rowBlurred(7, 3));
    // The current line sits 38 % down.
    EXPECT_NEAR(synced->rowRect(3).top() - synced->scrollOffset(), 0.38 * synced->height(), 1);
    // rowRect is measured in the scrolled content, so the scroll offset is taken off to get the
    // point in the widget. Row 2 is the break without text, and clicking it still seeks to its own
    // 9 s, without the early lead.
    const QRectF third = synced->rowRect(2).translated(0, -synced->scrollOffset());
    widgettest::click(*synced, third.center());
    ASSERT_FALSE(rig.players.seeks.isEmpty());
    EXPECT_DOUBLE_EQ(rig.players.seeks.last(), 9.0);
    widgettest::render(pane, QStringLiteral("media"), QStringLiteral("lyrics-pane"));
}

TEST(NotchLyricRow, ShowsTheCurrentLineAndWatchesWhileOnScreen) {
    Rig rig;
    rig.play(QStringLiteral("Song"));
    rig.lyrics();
    NotchLyricRow row(rig.music);
    row.resize(440, 28);
    EXPECT_EQ(row.text(), QStringLiteral("♪"));
    row.show();
    // Showing the row registers it as a watcher and hiding it must give that back, or the model
    // would go on polling for a row nobody sees.
    EXPECT_EQ(rig.music.watchers(), 1);
    rig.env.clock.advance(5);
    EXPECT_EQ(row.lineAt(rig.env.clock.now()), QStringLiteral("Down the empty avenue"));
    rig.env.clock.advance(4);
    EXPECT_EQ(row.lineAt(rig.env.clock.now()), QStringLiteral("♪")); // an instrumental break
    rig.env.clock.advance(3);
    // The clock has reached 12 s, so this sync agrees with the running estimate and changes
    // nothing. The next one is 0.8 s ahead and has another length, which makes the clock announce
    // a change and the row take up its new text.
    rig.music.clock().sync(12, 200, true);
    rig.music.clock().sync(12.8, 201, true);
    EXPECT_EQ(row.text(), QStringLiteral("We drive until the morning"));
    transitions::finishAll();
    // A condition that stays false turns spinUntil into a fixed wait, here 400 ms, before the
    // picture is taken.
    widgettest::spinUntil([] { return false; }, 400);
    widgettest::render(row, QStringLiteral("media"), QStringLiteral("notch-lyric-row"));
    row.hide();
    EXPECT_EQ(rig.music.watchers(), 0);
}

TEST(MediaView, EmptyStateThenThePlayerWithItsTimes) {
    Rig rig;
    MediaView view(rig.music, rig.store);
    view.resize(680, 380);
    view.show();
    EXPECT_FALSE(view.showsPlayer());
    // The page watches even while it is empty.
    EXPECT_EQ(rig.music.watchers(), 1);
    widgettest::render(view, QStringLiteral("media"), QStringLiteral("media-page-empty"));
    // A length of 0 means unknown: there is nothing to scrub along, and the remaining time shows
    // dashes.
    rig.play(QStringLiteral("Neon Highway"), 0);
    EXPECT_TRUE(view.showsPlayer());
    PlayerColumn* column = view.player();
    EXPECT_EQ(column->artwork()->toolTip(), QStringLiteral("Open Spotify"));
    EXPECT_FALSE(column->scrubber()->isEnabled());
    EXPECT_EQ(column->remainingText(), QStringLiteral("--:--"));
    EXPECT_FALSE(column->volume()->isEnabled()); // volume not known yet
    EXPECT_DOUBLE_EQ(column->volume()->opacity(), 0.4);
    EXPECT_EQ(column->tickInterval(), 500);
    widgettest::click(*column->artwork());
    EXPECT_EQ(rig.players.raised, QStringList{player});
}

TEST(MediaView, ScrubbingSeeksOnceOnRelease) {
    Rig rig;
    MediaView view(rig.music, rig.store);
    view.resize(680, 380);
    view.show();
    rig.play(QStringLiteral("Neon Highway"), 200);
    MediaSlider* scrubber = view.player()->scrubber();
    ASSERT_TRUE(scrubber->isEnabled());
    // The width is read after the page is shown, so the points are fractions of the slider as laid
    // out.
    const double w = scrubber->width();
    widgettest::mouse(*scrubber, QEvent::MouseButtonPress, QPointF(w * 0.5, 8));
    widgettest::mouse(*scrubber, QEvent::MouseMove, QPointF(w * 0.75, 8));
    // Moving previews the new time without a seek: 0.75 of 200 s is 150 s, shown as 02:30. The
    // release then sends that one seek and clears the scrub value.
    EXPECT_TRUE(rig.players.seeks.isEmpty());
    EXPECT_EQ(view.player()->elapsedText(), QStringLiteral("02:30"));
    widgettest::mouse(*scrubber, QEvent::MouseButtonRelease, QPointF(w * 0.75, 8));
    EXPECT_EQ(rig.players.seeks, QList<double>{150});
    EXPECT_FALSE(view.player()->scrub());
    // Volume: a drag to 0.375 sends 38.
    rig.music.clock().setVolume(50);
    MediaSlider* volume = view.player()->volume();
    ASSERT_TRUE(volume->isEnabled());
    // 0.375 of 100 is 37.5, which is rounded to 38. The volume is sent after a short delay, hence
    // the wait below.
    widgettest::click(*volume, QPointF(volume->width() * 0.375, 8));
    widgettest::spinUntil([&] { return !rig.players.volumes.isEmpty(); }, 500);
    EXPECT_EQ(rig.players.volumes, QList<int>{38});
}

TEST(MediaView, ArtistLineAndPauseCadence) {
    EXPECT_EQ(PlayerColumn::artistLine(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("A · B"));
    EXPECT_EQ(PlayerColumn::artistLine(QStringLiteral("A"), QString()), QStringLiteral("A"));
    // The dot appears just between two parts that are both there, so a missing album or artist
    // leaves no stray separator.
    EXPECT_EQ(PlayerColumn::artistLine(QString(), QString()), QString());
    Rig rig;
    MediaView view(rig.music, rig.store);
    view.show();
    rig.play(QStringLiteral("Song"), 200, false);
    // A paused track's times stand still, so the column ticks once a minute instead of every 500
    // ms. Hiding the view stops the tick and ends the watch.
    EXPECT_EQ(view.player()->tickInterval(), 60'000);
    EXPECT_EQ(view.player()->playButton()->symbol(), QStringLiteral("play.fill"));
    view.hide();
    EXPECT_FALSE(view.player()->ticking());
    EXPECT_EQ(rig.music.watchers(), 0);
}

TEST(MediaView, RendersWithLyrics) {
    Rig rig;
    MediaView view(rig.music, rig.store);
    view.resize(680, 380);
    view.show();
    rig.play(QStringLiteral("Neon Highway"), 214);
    rig.music.clock().setVolume(64);
    rig.lyrics();
    rig.music.clock().sync(12.5, 214, true);
    // The synced lines are given the time directly. At 12.5 s the line at 12 s is the current one.
    view.lyrics()->synced()->advance(rig.env.clock.now(), false);
    widgettest::spinUntil([] { return false; }, 300);
    widgettest::render(view, QStringLiteral("media"), QStringLiteral("media-page-lyrics"));
}

// The track's times keep their width as they run: each digit sits in a cell
// of the rounded face's widest digit.
TEST(MediaView, TheTrackTimesKeepTheirWidthFromSecondToSecond) {
    QList<QPair<int, int>> widths;
    // In a proportional face 11 is likely to be narrower than 40, so these two positions would
    // show a width that follows the digits.
    for (const double position : {11.0, 40.0}) {
        SCOPED_TRACE(position);
        Rig rig;
        MediaView view(rig.music, rig.store);
        view.resize(680, 380);
        view.show();
        rig.play(QStringLiteral("Neon Highway"), 200, false);
        // The track is paused, so both times stay put while they are measured.
        rig.music.clock().sync(position, 200, false);
        PlayerColumn* column = view.player();
        ASSERT_TRUE(column);
        column->refresh();
        // Changed label texts post layout requests, and the widths are right once those have been
        // handled.
        QCoreApplication::processEvents();
        QLabel* elapsed = nullptr;
        QLabel* remaining = nullptr;
        // The labels are found by the text they show. The elapsed and remaining times differ at
        // both positions, so one cannot be taken for the other.
        for (QLabel* l : column->findChildren<QLabel*>()) {
            if (l->text() == column->elapsedText())
                elapsed = l;
            else if (l->text() == column->remainingText())
                remaining = l;
        }
        ASSERT_TRUE(elapsed && remaining) << column->elapsedText().toStdString();
        widgettest::render(view, QStringLiteral("media"),
                           QStringLiteral("media-times-%1s").arg(int(position)));
        widths << qMakePair(elapsed->width(), remaining->width());
    }
    EXPECT_EQ(widths[0].first, widths[1].first) << "elapsed 00:11 and 00:40";
    // Of 200 s, 11 s played leaves 189 s, or 03:09, and 40 s leaves 160 s, or 02:40.
    EXPECT_EQ(widths[0].second, widths[1].second) << "remaining 03:09 and 02:40";
}
