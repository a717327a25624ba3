#pragma once

#include "ui/Controls.h"
#include "ui/SpringValue.h"

#include <QWidget>

#include <functional>

class IconButton;
class NowPlaying;
class QLabel;
class Visualizer;

// The round play/pause button in the artwork's tint.
class PlayPauseButton : public PressButton {
    Q_OBJECT
public:
    PlayPauseButton(double side, double symbolSize, std::function<void()> action, QWidget* parent = nullptr);
    void setState(bool playing, const QColor& tint);
    QString symbol() const { return playing_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }
    QSize sizeHint() const override { return {int(side_), int(side_)}; }
    // The symbol that gives way while a swap runs: 0 at its start, 1 once the
    // new symbol stands alone.
    QString outgoing() const { return outgoing_; }
    double swap() const { return swap_->value(); }
    SpringValue* swapMotion() const { return swap_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    double side_;
    double symbolSize_;
    bool playing_ = false;
    QColor tint_ = Qt::white;
    QString outgoing_;
    SpringValue* swap_;
};

// The Today page's now-playing card: artwork, title, artist, bars and the
// transport. Nothing (no space) while no track is known; a click on the
// artwork opens the media tab.
class MusicCard : public QWidget {
    Q_OBJECT
public:
    MusicCard(NowPlaying& music, std::function<void()> openMedia, QWidget* parent = nullptr);

    bool artworkHovered() const;
    QWidget* artwork() const { return artwork_; }
    PlayPauseButton* playButton() const { return play_; }
    QString title() const;
    QString artist() const;
    Visualizer* bars() const { return bars_; }
    // As wide as the column it is placed in.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    NowPlaying& music_;
    QWidget* artwork_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* artist_ = nullptr;
    Visualizer* bars_ = nullptr;
    PlayPauseButton* play_ = nullptr;
};
