#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

// The now-playing model as the notch reads it. Inert: the player bridge sets
// the track, artwork and tint; until then there is no track.
class NowPlaying : public QObject {
    Q_OBJECT
public:
    struct Track {
        QString title;
        QString artist;
        QString album;
        bool playing = false;
        QString player; // the player's bundle id
        bool operator==(const Track&) const = default;
    };

    explicit NowPlaying(QObject* parent = nullptr);

    std::optional<Track> track() const { return track_; }
    void setTrack(const std::optional<Track>& track);
    QImage artwork() const { return artwork_; }
    void setArtwork(const QImage& image);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);

    // Player, artist and title joined with "|"; none without a track.
    std::optional<QString> trackKey() const;
    // Remembers the key of a track not asked for yet. The fetching itself
    // belongs to the lyrics engine.
    void fetchLyricsIfNeeded();
    std::optional<QString> lyricsKey() const { return lyricsKey_; }

Q_SIGNALS:
    void trackChanged();
    void artworkChanged();
    void tintChanged();
    void changed();

private:
    std::optional<Track> track_;
    QImage artwork_;
    QColor tint_ = Qt::white;
    std::optional<QString> lyricsKey_;
};
