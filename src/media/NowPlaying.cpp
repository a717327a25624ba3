#include "media/NowPlaying.h"

NowPlaying::NowPlaying(QObject* parent) : QObject(parent) {}

void NowPlaying::setTrack(const std::optional<Track>& track) {
    if (track_ == track)
        return;
    track_ = track;
    Q_EMIT trackChanged();
    Q_EMIT changed();
}

void NowPlaying::setArtwork(const QImage& image) {
    artwork_ = image;
    Q_EMIT artworkChanged();
    Q_EMIT changed();
}

void NowPlaying::setTint(const QColor& tint) {
    if (tint_ == tint)
        return;
    tint_ = tint;
    Q_EMIT tintChanged();
    Q_EMIT changed();
}

std::optional<QString> NowPlaying::trackKey() const {
    if (!track_)
        return std::nullopt;
    return track_->player + QLatin1Char('|') + track_->artist + QLatin1Char('|') + track_->title;
}

void NowPlaying::fetchLyricsIfNeeded() {
    const auto key = trackKey();
    if (!key || key == lyricsKey_)
        return;
    lyricsKey_ = key;
}
