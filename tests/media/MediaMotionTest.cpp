/*
 * Checks the media page's animations by stopping them at chosen times and drawing frames, and by
 * comparing their course with the expected spring. It covers the scrub bar's height, the exchange
 * of pages and covers when the track changes, and the swap of the play and pause symbols. Each
 * case also checks that a widget that is not on screen changes at once, without animating.
 */
#include "media/MediaSlider.h"
#include "media/MediaView.h"
#include "media/MusicCard.h"
#include "media/NowPlaying.h"
#include "support/FakeMediaPlayers.h"
#include "support/MotionFrames.h"
#include "support/StoreEnvironment.h"
#include "ui/Transition.h"

#include <gtest/gtest.h>

namespace {

using motionframes::at;
using motionframes::expectSpring;
using motionframes::named;

const QString folder = QStringLiteral("motion/media");
const QString player = QStringLiteral("org.mpris.MediaPlayer2.spotify");

TEST(MediaMotion, TheScrubBarSpringsBetweenItsHeights) {
    MediaSlider slider(0.4, QColor(0xFF, 0x8A, 0x4C), {}, {});
    slider.resize(220, 16);
    // Off screen a change just lands.
    widgettest::enter(slider);
    EXPECT_EQ(slider.barHeight(), 7);
    widgettest::leave(slider);
    EXPECT_EQ(slider.barHeight(), 4);

    slider.show();
    QVariantAnimation* height = named(slider, "barHeight");
    widgettest::enter(slider);
    EXPECT_TRUE(motionframes::running(height));
    // The last frame is taken 1 ms before the end, because reaching the full duration would finish
    // the animation.
    for (const auto& [ms, name] :
         {std::pair{0, "start"}, {height->duration() / 8, "early"}, {height->duration() - 1, "end"}}) {
        at(height, ms);
        motionframes::frame(slider, folder, QStringLiteral("scrub-bar-grow-%1").arg(QLatin1String(name)));
    }
    expectSpring(height, springQuick(), 4, 7);
    EXPECT_EQ(slider.barHeight(), 7);
    // Disabling shrinks it although the pointer is still over it.
    slider.setEnabled(false);
    expectSpring(height, springQuick(), 7, 4);
}

TEST(MediaMotion, ANewTrackBlurReplacesThePageAndUpdatesDoNot) {
    StoreEnvironment env;
    Store store{env.services()};
    FakeMediaPlayers players;
    NowPlaying music;
    players.running = {player};
    players.names.insert(player, QStringLiteral("Spotify"));
    music.attach(players, env.clock, {QUrl(), QUrl()});
    // Reports a track from the player. Artist, album and length stay the same, so the title alone
    // makes a new track and the playing flag alone must not.
    auto play = [&](const QString& title, bool playing = true) {
        players.report(player, {{QStringLiteral("Player State"),
                                 playing ? QStringLiteral("Playing") : QStringLiteral("Paused")},
                                {QStringLiteral("Name"), title},
                                {QStringLiteral("Artist"), QStringLiteral("The Night Shift")},
                                {QStringLiteral("Album"), QStringLiteral("Midnight Drive")},
                                {QStringLiteral("Total Time"), 200000}});
    };
    MediaView view(music, store);
    view.resize(680, 380);
    view.show();
    EXPECT_EQ(transitions::running(), 0);

    // The player arriving replaces the empty state.
    play(QStringLiteral("Neon Highway"));
    ASSERT_TRUE(view.showsPlayer());
    // One animation for the page that leaves and one for the page that arrives.
    EXPECT_EQ(transitions::running(), 2);
    // Ends the running transitions so that the next count starts from zero.
    transitions::finishAll();

    // Pausing is the same track: it changes in place.
    play(QStringLiteral("Neon Highway"), false);
    EXPECT_EQ(transitions::running(), 0);

    // Another track: the old page blurs away upwards as the new one comes up,
    // both on springSnappy.
    play(QStringLiteral("Glass Tower"));
    EXPECT_EQ(transitions::running(), 2);
    const QList<QVariantAnimation*> ghosts = view.findChildren<QVariantAnimation*>();
    int springs = 0;
    for (QVariantAnimation* a : ghosts) {
        // The view has other animations too. The two of the page change are picked out by running
        // at this moment and by lasting as long as springSnappy takes to settle, in milliseconds.
        if (!motionframes::running(a) || a->duration() != std::lround(springSnappy().settleDuration() * 1000))
            continue;
        ++springs;
        EXPECT_EQ(a->easingCurve().type(), QEasingCurve::Custom);
    }
    EXPECT_EQ(springs, 2);
    for (const auto& [ms, name] : {std::pair{0, "start"}, {60, "early"}, {180, "middle"}}) {
        // Setting a time leaves an animation paused, so from the second frame on the paused ones
        // must be moved as well, or the frames would not advance.
        for (QVariantAnimation* a : ghosts)
            if (motionframes::running(a) || a->state() == QAbstractAnimation::Paused)
                at(a, ms);
        motionframes::frame(view, folder, QStringLiteral("media-track-change-%1").arg(QLatin1String(name)));
    }
    transitions::finishAll();
    motionframes::frame(view, folder, "media-track-change-end");

    // A cover that arrives cross-fades from the placeholder on springSnappy.
    QImage cover(120, 120, QImage::Format_RGB32);
    cover.fill(QColor(0xE6, 0x7A, 0x3C));
    QVariantAnimation* fade = named(*view.player(), "artworkFade");
    // A new track without a cover must not start the fade; only the arriving image does.
    EXPECT_FALSE(motionframes::running(fade));
    music.setArtwork(cover);
    motionframes::frame(view, folder, "media-artwork-fade-start");
    ASSERT_TRUE(motionframes::running(fade));
    at(fade, fade->duration() / 8);
    motionframes::frame(view, folder, "media-artwork-fade-early");
    expectSpring(fade, springSnappy(), 0, 1);
    view.hide();
    // Another new track, but with the view hidden, so the page is replaced without a transition.
    play(QStringLiteral("Off Screen"));
    EXPECT_EQ(transitions::running(), 0);
}

TEST(MediaMotion, PlayAndPauseReplaceEachOtherInPlace) {
    // The two symbols standing alone, drawn where nothing animates.
    auto still = [](bool playing) {
        PlayPauseButton button(46, 18, {});
        button.setState(playing, Qt::white);
        return motionframes::frame(button, folder, QStringLiteral("play-symbol-still"));
    };
    const QImage play = still(false);
    const QImage pause = still(true);
    // If both symbols drew the same, the comparisons below would pass or fail for no reason.
    ASSERT_NE(play, pause);

    PlayPauseButton button(46, 18, {});
    button.setState(false, Qt::white);
    // Hidden, a change swaps at once.
    button.setState(true, Qt::white);
    // A swap of 1 means finished: the new symbol stands alone.
    EXPECT_EQ(button.swap(), 1.0);
    button.setState(false, Qt::white);

    button.show();
    button.setState(true, Qt::white);
    QVariantAnimation* swap = named(button, "symbolSwap");
    ASSERT_TRUE(motionframes::running(swap));
    EXPECT_EQ(button.outgoing(), QStringLiteral("play.fill"));
    EXPECT_EQ(button.symbol(), QStringLiteral("pause.fill"));
    at(swap, 0);
    // At time 0 the picture must match the old symbol exactly, and at the end the new one, so the
    // animation adds no jump at either side.
    EXPECT_EQ(motionframes::frame(button, folder, QStringLiteral("play-pause-start")), play);
    at(swap, swap->duration() / 4);
    const QImage middle = motionframes::frame(button, folder, QStringLiteral("play-pause-middle"));
    EXPECT_NE(middle, play);
    EXPECT_NE(middle, pause);
    at(swap, swap->duration());
    EXPECT_EQ(motionframes::frame(button, folder, QStringLiteral("play-pause-end")), pause);
    expectSpring(swap, springQuick(), 0, 1);

    // Pressed again: the other way round, pause giving way.
    button.setState(false, Qt::white);
    // The outgoing symbol is the one shown before this press, and the same animation object runs
    // again from 0 to 1 instead of backwards.
    EXPECT_EQ(button.outgoing(), QStringLiteral("pause.fill"));
    ASSERT_TRUE(motionframes::running(swap));
    expectSpring(swap, springQuick(), 0, 1);
    // Leaving the screen mid-swap ends it.
    at(swap, swap->duration() / 4);
    button.hide();
    EXPECT_FALSE(motionframes::running(swap));
    EXPECT_EQ(button.swap(), 1.0);
}

} // namespace
