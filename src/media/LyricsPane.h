#pragma once

#include "media/Lyrics.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <optional>

class NowPlaying;
class PlaybackClock;
class QLabel;
class QStackedLayout;
class QVariantAnimation;
class Store;
class ToggleSwitch;

// The moments the next lines become current: now, then each upcoming line's
// time less the lead (at most 400); just now while paused or without lines.
QList<QDateTime> lyricChangeDates(const QList<Lyrics::Line>* lines, const PlaybackClock& clock, const QDateTime& now);

// The synced lines, the current one large and white, the ones around it
// dimmed; a click seeks to a line.
class SyncedLyrics : public QWidget {
    Q_OBJECT
public:
    SyncedLyrics(NowPlaying& music, QWidget* parent = nullptr);
    std::optional<int> current() const { return current_; }
    // Recomputes the current line at `now` and scrolls to it when it moved.
    void advance(const QDateTime& now, bool animated);
    double scrollOffset() const { return offset_; }
    // Row i's rectangle in content coordinates (before scrolling).
    QRectF rowRect(int i) const;
    static QColor rowColor(int id, std::optional<int> current);
    static bool rowBlurred(int id, std::optional<int> current);
    static constexpr double anchor = 0.38;
    static constexpr double padding = 90;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();
    void scrollTo(int index, bool animated);

    NowPlaying& music_;
    std::optional<int> current_;
    QList<QRectF> rows_;
    double offset_ = 0;
    QVariantAnimation* scroll_ = nullptr;
};

// The right-hand column of the media page: the "Show under the notch"
// switch, then loading, plain, none or the synced lines.
class LyricsPane : public QWidget {
    Q_OBJECT
public:
    LyricsPane(NowPlaying& music, Store& store, QWidget* parent = nullptr);
    enum class State { loading, plain, none, synced };
    State state() const { return state_; }
    SyncedLyrics* synced() const { return synced_; }
    ToggleSwitch* notchSwitch() const { return switch_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void schedule();

    NowPlaying& music_;
    Store& store_;
    State state_ = State::loading;
    QStackedLayout* stack_ = nullptr;
    QLabel* plain_ = nullptr;
    SyncedLyrics* synced_ = nullptr;
    ToggleSwitch* switch_ = nullptr;
    QTimer next_;
};

// The current lyric line under the closed notch, in the artwork's tint.
class NotchLyricRow : public QWidget {
    Q_OBJECT
public:
    explicit NotchLyricRow(NowPlaying& music, QWidget* parent = nullptr);
    QString text() const { return text_; }
    // The line at `now`; "♪" without one.
    QString lineAt(const QDateTime& now) const;
    QSize sizeHint() const override { return {440, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    NowPlaying& music_;
    QString text_ = QStringLiteral("♪");
    QString old_;
    int index_ = -1;
    QTimer next_;
    QVariantAnimation* slide_ = nullptr;
    bool watching_ = false;
};
