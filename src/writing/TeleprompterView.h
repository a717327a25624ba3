#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class Chip;
class Clock;
class IconButton;
class Pasteboard;
class QLabel;
class RollingLabel;
class QPlainTextEdit;
class QSlider;
class QStackedLayout;
class Store;
class PrompterStage;

// The Prompter page: one script, written or pasted, scrolled upward at the
// chosen speed and size from a reading line near the top, with the reading
// time left; wheel, touchpad and drag move the text. Its frame timer runs
// only while the script plays and the page is shown.
class TeleprompterView : public QWidget {
    Q_OBJECT
public:
    // The notch's part: the pin that keeps it open, and whether the script
    // plays (which keeps it open too).
    struct Notch {
        std::function<bool()> pinned;
        std::function<void()> togglePin;
        std::function<void(bool)> setRolling;
    };

    TeleprompterView(Store& store, const Clock& clock, Pasteboard& pasteboard, Notch notch,
                     QWidget* parent = nullptr);

    bool editing() const { return editing_; }
    bool playing() const { return playing_; }
    QWidget* playButton() const { return play_; }
    double offset() const { return offset_; }
    // The offset the text is drawn at now (it springs back to the top).
    double shownOffset() const;
    // The player's opacity now (it fades in as it replaces the editor).
    double playerOpacity() const;
    // The stage shows the editor, not the player.
    bool showsEditor() const;
    double textHeight() const { return textHeight_; }
    double endOffset() const;
    bool isBlank() const;
    QString timeLeft() const;
    // The stored size and speed; a value that is not a finite, non-negative
    // number reads as its default.
    double fontSize() const;
    double speed() const;
    static constexpr double defaultFontSize = 30;
    static constexpr double defaultSpeed = 40;

    void toggleEditing();
    void togglePlay();
    void backToTop();
    void pasteScript();
    void clearScript();
    void stepFontSize(double step);
    void advance(double seconds);
    void scrub(double delta);
    // One displayed frame at `now`; the frame timer calls it.
    void frame(const QDateTime& now);
    bool frameTimerRunning() const { return frames_.isActive(); }
    // The time-left text as drawn in the header; empty while it is hidden.
    QString shownTimeLeft() const;
    // Scrub input as the stage receives it: a wheel's step (precise or in
    // lines) and a drag's vertical move.
    static double wheelDelta(QPoint pixelDelta, QPoint angleDelta);

    void pinnedChanged();
    // The player measured the laid-out script.
    void measured(double textHeight);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setPlaying(bool playing);
    void refresh();
    void relayout();
    void syncFrames();
    void showStage(bool editor);
    void writeText(const QString& text);

    Store& store_;
    const Clock& clock_;
    Pasteboard& pasteboard_;
    Notch notch_;
    bool appeared_ = false;
    bool editing_ = false;
    bool playing_ = false;
    double offset_ = 0;
    double textHeight_ = 0;
    bool measuring_ = false;
    bool crossFade_ = false;
    std::optional<QDateTime> lastFrame_;
    QTimer frames_;

    RollingLabel* timeLeft_;
    Chip* paste_;
    Chip* clear_;
    IconButton* pin_;
    QStackedLayout* stage_;
    QWidget* editorGround_;
    QPlainTextEdit* editor_;
    QLabel* placeholder_;
    PrompterStage* player_ = nullptr;
    IconButton* editToggle_;
    QWidget* play_;
    IconButton* smaller_;
    RollingLabel* size_;
    IconButton* larger_;
    QSlider* slider_;
};
