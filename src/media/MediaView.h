#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

class Artwork;
class IconButton;
class LyricsPane;
class MediaSlider;
class NowPlaying;
class PlayPauseButton;
class QLabel;
class QStackedLayout;
class Store;
class Visualizer;

// The player column: artwork, title line, bars, scrubber with times,
// transport and the player's volume.
class PlayerColumn : public QWidget {
    Q_OBJECT
public:
    PlayerColumn(NowPlaying& music, QWidget* parent = nullptr);
    void refresh();

    // "Artist · Album", either alone when the other is empty.
    static QString artistLine(const QString& artist, const QString& album);
    QString elapsedText() const;
    QString remainingText() const;
    MediaSlider* scrubber() const { return scrubber_; }
    MediaSlider* volume() const { return volume_; }
    Artwork* artwork() const { return artwork_; }
    PlayPauseButton* playButton() const { return play_; }
    QString titleText() const;
    QString artistText() const;
    std::optional<double> scrub() const { return scrub_; }
    bool ticking() const { return tick_.isActive(); }
    int tickInterval() const { return tick_.interval(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePosition();

    NowPlaying& music_;
    Artwork* artwork_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* artist_ = nullptr;
    Visualizer* bars_ = nullptr;
    MediaSlider* scrubber_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* remaining_ = nullptr;
    PlayPauseButton* play_ = nullptr;
    MediaSlider* volume_ = nullptr;
    QWidget* volumeRow_ = nullptr;
    std::optional<double> scrub_;
    QTimer tick_;
};

// The media tab: the player column beside the lyrics pane, or "Nothing
// playing". While on screen it watches the position and asks for lyrics.
class MediaView : public QWidget {
    Q_OBJECT
public:
    MediaView(NowPlaying& music, Store& store, QWidget* parent = nullptr);
    bool showsPlayer() const;
    PlayerColumn* player() const { return player_; }
    LyricsPane* lyrics() const { return lyrics_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    NowPlaying& music_;
    QStackedLayout* stack_ = nullptr;
    PlayerColumn* player_ = nullptr;
    LyricsPane* lyrics_ = nullptr;
    std::optional<QString> lyricsKey_;
    std::optional<QString> shownKey_;
    bool watching_ = false;
};
