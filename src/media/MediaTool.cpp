/*
 * Describes the Now Playing tool as a set of functions for the notch to call. The start function
 * creates the NowPlaying model and hands it to ToolModels; the page, wing and banner functions
 * look it up there by type, so start has to run before them. The watch function passes the model's
 * change signal on to a receiver.
 */
#include "media/MediaTool.h"

#include "media/LyricsPane.h"
#include "media/MediaView.h"
#include "media/NowPlaying.h"
#include "model/Store.h"
#include "platform/Clock.h"

#include <QTimer>

namespace {

bool musicPlaying(ToolModels& models) {
    const NowPlaying& music = models.get<NowPlaying>();
    return music.track() && music.track()->playing;
}

double mediaWing(const NotchToolContext& c) {
    // A paused track keeps its wing; only having no track closes it.
    return c.models.get<NowPlaying>().track() ? 44 : 0;
}

void mediaWingInput(const NotchToolContext& c, WingInput& in) {
    const NowPlaying& music = c.models.get<NowPlaying>();
    if (const auto track = music.track()) {
        in.trackPresent = true;
        in.trackPlaying = track->playing;
    }
    // The tint is passed on even without a track.
    in.musicTint = music.tint();
}

QWidget* mediaPage(const NotchToolContext& c, NotchModel&, QWidget* parent) {
    return new MediaView(c.models.get<NowPlaying>(), c.store, parent);
}

QWidget* lyricsRow(const NotchToolContext& c, QWidget* parent) {
    return new NotchLyricRow(c.models.get<NowPlaying>(), parent);
}

std::optional<NotchModel::Peek> lyricsBanner(const NotchToolContext& c) {
    const ToolModels& m = c.models;
    // lyricsHaveLines is an empty function until start assigns it, so it is tested before it is
    // called.
    return shownIf(c.store.settings().lyricsInNotch && musicPlaying(c.models) && m.lyricsHaveLines &&
                       m.lyricsHaveLines(),
                   28, 440);
}

} // namespace

NotchTool mediaTool() {
    NotchTool media;
    media.tab = NotchModel::Tab::media;
    media.row = {.title = "Now Playing",
                 .symbol = "music.note",
                 .blurb = "Big artwork, controls, volume and lyrics (while music plays)",
                 .group = 0,
                 .place = 1};
    media.claimsOpening = [](const NotchToolContext& c) { return musicPlaying(c.models); };
    media.wingRank = 6;
    media.wingWidth = mediaWing;
    media.wingInput = mediaWingInput;
    media.wingClicks = {LeftWing::Primary::artwork};
    media.page = mediaPage;
    media.banners = {{CollapsedBanner::Kind::lyrics, lyricsBanner, lyricsRow}};
    // The players are followed from the next turn of the event loop.
    media.start = [](ToolServices& s) {
        // ToolModels takes ownership; the raw pointer is for the lambdas below.
        NowPlaying* music = &s.models.keep(std::make_unique<NowPlaying>());
        s.models.lyricsHaveLines = [music] { return music->lyrics() && !music->lyrics()->lines.isEmpty(); };
        if (MediaPlayers* players = s.players) {
            const NowPlaying::Addresses addresses = NowPlaying::addresses(s.defaults);
            const Clock* clock = &s.clock;
            // With music as the context object, the call is dropped if the model is destroyed
            // first. The addresses are read now and copied, while players and clock are captured
            // as pointers and must still exist when the timer fires.
            QTimer::singleShot(
                0, music, [music, players, clock, addresses] { music->attach(*players, *clock, addresses); });
        }
    };
    media.watch = [](const NotchToolContext& c, QObject* receiver, const std::function<void()>& changed) {
        QObject::connect(&c.models.get<NowPlaying>(), &NowPlaying::changed, receiver, changed);
    };
    return media;
}
