#pragma once

#include "media/Lyrics.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class Clock;
class MediaPlayers;
class QNetworkAccessManager;
class UserDefaults;

// The playback position as a base value and the moment it was taken, so views
// show a running position without asking the player.
class PlaybackClock : public QObject {
    Q_OBJECT
public:
    explicit PlaybackClock(const Clock& clock, QObject* parent = nullptr);

    double base() const { return base_; }
    QDateTime stamp() const { return stamp_; }
    double duration() const { return duration_; } // 0: unknown
    bool playing() const { return playing_; }
    int volume() const { return volume_; } // 0 to 100; -1: not known yet
    void setVolume(int volume);

    double position(const QDateTime& at) const;
    // Re-bases unless the flag and duration are the same and the position is
    // within half a second of the estimate.
    void sync(double position, double duration, bool playing);

    const Clock& clock() const { return *clock_; }
    void setClock(const Clock& clock) { clock_ = &clock; }

Q_SIGNALS:
    void changed();

private:
    const Clock* clock_;
    double base_ = 0;
    QDateTime stamp_;
    double duration_ = 0;
    bool playing_ = false;
    int volume_ = -1;
};

// What the desktop's players play: the player the user last used, its track,
// artwork, tint and lyrics, and its transport.
class NowPlaying : public QObject {
    Q_OBJECT
public:
    struct Track {
        QString title;
        QString artist;
        QString album;
        bool playing = false;
        QString player; // the player's bus name
        bool operator==(const Track&) const = default;
    };

    // Inert until attached to the players.
    explicit NowPlaying(QObject* parent = nullptr);
    ~NowPlaying() override;

    struct Addresses {
        QUrl lyrics;  // the lyrics service, ending in "api/"
        QUrl artwork; // the music-store search service
    };
    static Addresses defaultAddresses();
    // The user defaults "media.lyricsAddress" and "media.artworkAddress",
    // else the defaults.
    static Addresses addresses(const UserDefaults& defaults);
    // Follows the players from now on and asks each running one what it plays.
    void attach(MediaPlayers& players, const Clock& clock, Addresses addresses);
    // The network the lookups use; made at the first lookup when unset.
    void setNetwork(QNetworkAccessManager* network) { network_ = network; }

    std::optional<Track> track() const { return track_; }
    void setTrack(const std::optional<Track>& track);
    QImage artwork() const { return artwork_; }
    void setArtwork(const QImage& image);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);
    const std::optional<Lyrics>& lyrics() const { return lyrics_; }
    void setLyrics(const std::optional<Lyrics>& lyrics);
    PlaybackClock& clock() { return *clock_; }
    const PlaybackClock& clock() const { return *clock_; }

    bool isPlaying() const { return track_ && track_->playing; }
    // Player, artist and title joined with "|"; none without a track.
    std::optional<QString> trackKey() const;
    // Player, album and title joined with "|".
    static QString artworkKey(const Track& track);
    // "Open " and the player's name.
    QString openHelp() const;

    // "playpause", "next track" or "previous track".
    void send(const QString& command);
    void seek(double seconds);
    void setVolume(int volume);
    void openPlayer();
    // A view that shows the live position came (true) or went (false).
    void watch(bool on);
    int watchers() const { return watchers_; }
    bool polling() const { return pollTimer_.isActive(); }
    void fetchLyricsIfNeeded();
    std::optional<QString> lyricsKey() const { return lyricsKey_; }

    // One report of a player (see MediaPlayers).
    void handle(const QVariantMap& report, const QString& player);
    // Asks the player for position, duration and volume.
    void refresh();

    static constexpr int volumeDebounceMs = 60;

Q_SIGNALS:
    void trackChanged();
    void artworkChanged();
    void tintChanged();
    void lyricsChanged();
    void changed();

private:
    void clear();
    void playerQuit(const QString& player);
    void loadArtwork(const Track& track, const QString& artUrl);
    void searchArtwork(const Track& track, const QString& key);
    void downloadArtwork(const QUrl& url, const QString& key);
    void applyArtwork(const QImage& image, const QString& key);
    void applyLyrics(const std::optional<Lyrics>& lyrics, const QString& key);
    bool playerRunning() const;
    QNetworkAccessManager& network();

    MediaPlayers* players_ = nullptr;
    const Clock* time_ = nullptr;
    Addresses addresses_;
    std::unique_ptr<PlaybackClock> clock_;
    std::optional<Track> track_;
    QImage artwork_;
    QColor tint_ = Qt::white;
    std::optional<Lyrics> lyrics_;
    QString artworkKey_;
    std::optional<QString> lyricsKey_;
    int watchers_ = 0;
    QTimer pollTimer_;
    QTimer volumeWork_;
    int pendingVolume_ = 0;
    QString volumePlayer_;
    QDateTime volumeSetAt_;
    QNetworkAccessManager* network_ = nullptr;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
};

// The colour the media views take from a cover: its average hue, a little
// more saturated, never darker than 75 % brightness. None for a null image.
std::optional<QColor> artworkTint(const QImage& image);
