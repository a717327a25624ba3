#pragma once

#include "mascot/BackdropScene.h"
#include "mascot/JorvCharacter.h"
#include "mascot/JorvCoat.h"
#include "mascot/JorvMood.h"
#include "platform/Clock.h"
#include "platform/FrameClock.h"
#include "platform/FramePresenter.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QPainter;
class QWindow;

// The view that shows the mascot. Its owner sets the mood, facing, coat,
// late-night mask and scene prop, supplies the gaze, and receives drags,
// clicks and the context menu through callbacks. It redraws at the mood's
// frame rate and keeps no timer while nothing can be seen. Each frame is
// drawn into an image first (the still and moving parts from caches); a frame
// whose pixels equal the last one's is not repainted. A sprite that fills its
// own window puts each new frame straight onto it through the frame
// presenter; its paint draws the same frame, so an expose shows it too. A
// resting cat's frames are made of part images only: each part goes to the
// display server once and the server composes every frame from them, with
// no pixels sent and none blended here (but for the cut of a window nothing
// composites). Where the display cannot compose, a sleeping or peeking cat,
// which comes back to the same few frames, sends each frame once and shows
// it again by one copy.
class JorvSprite : public QWidget {
    Q_OBJECT
public:
    // The repeating redraw timer; tests replace it with one that follows a manual clock.
    class Ticker {
    public:
        virtual ~Ticker() = default;
        // Replaces any running schedule: `fire` every `intervalSeconds`.
        virtual void start(double intervalSeconds, std::function<void()> fire) = 0;
        virtual void stop() = 0;
        virtual bool active() const = 0;
    };

    // The ticker on the process's frame clock. Intervals below
    // `preciseBelowSeconds` fire on time; longer ones up to a fifth of the
    // interval late, to share a wake-up with the other animations.
    class TimerTicker final : public Ticker {
    public:
        explicit TimerTicker(double preciseBelowSeconds = 0.0, FrameClock& clock = FrameClock::shared());
        ~TimerTicker() override;
        void start(double intervalSeconds, std::function<void()> fire) override;
        void stop() override;
        bool active() const override;

    private:
        double preciseBelow_;
        FrameClock& clock_;
        FrameClock::Id entry_ = 0;
    };

    explicit JorvSprite(const Clock& clock = Clock::system(), QWidget* parent = nullptr);
    JorvSprite(const Clock& clock, std::unique_ptr<Ticker> ticker, QWidget* parent = nullptr);
    ~JorvSprite() override;

    // Setting a field to the value it has does nothing.
    JorvMood mood() const { return mood_; }
    void setMood(JorvMood mood);
    bool facingRight() const { return facingRight_; }
    void setFacingRight(bool facingRight);
    bool masked() const { return masked_; }
    void setMasked(bool masked);
    BackdropScene prop() const { return prop_; }
    void setProp(BackdropScene prop);
    QString coatName() const { return coatName_; }
    void setCoatName(const QString& name);
    const JorvCoat& coat() const { return coat_; }

    // Where new frames go when the sprite fills its window; unset, the display's.
    void setFramePresenter(FramePresenter& presenter);

    // The gaze (dx, dy), asked once per redraw; (0, 0) when unset.
    void setLook(std::function<QPointF()> look);

    // Points handed to the callbacks are pointer locations on the screen.
    // Without an onDragBegan callback the cat lets every press through.
    void setOnDragBegan(std::function<void()> callback);
    void setOnDragMoved(std::function<void(QPointF)> callback);
    void setOnDragEnded(std::function<void(QPointF)> callback);
    void setOnClick(std::function<void()> callback);
    void setOnDoubleClick(std::function<void()> callback);
    // Built each time the menu is asked for; nullptr shows none.
    void setContextMenu(std::function<std::unique_ptr<QMenu>()> build);

    // The power monitor's state: while paused nothing is redrawn; in Low Power
    // Mode the slower rates apply. Each change restarts the redraw timer.
    void setPowerPaused(bool paused);
    void setLowPowerMode(bool on);

    // Redraws per second for the current mood and power mode.
    int frameRate() const;
    bool timerRunning() const;

    // Whether a press at this point (view coordinates) lands on the cat: the
    // oval inside the bounds inset by 14 % of the width left and right and 4 %
    // of the height top and bottom.
    bool hitTest(const QPointF& point) const;

    // Stops the redraw timer and starts it again at the current rate when the
    // cat can be seen.
    void restartTimer();

    QSize sizeHint() const override { return QSize(48, 36); }

    // The redraw timer's step: draws the frame of now and repaints only when
    // its pixels differ from the frame on screen.
    void advanceFrame();
    // The frame on screen (device pixels; drawn now if it was composed by
    // the display alone) and the parts it was drawn with.
    const QImage& frameImage();
    const JorvCharacter::Composition& frameComposition() const { return compositions_[shown_]; }
    // The frames and part images kept on the display server now.
    qsizetype keptFrames() const { return kept_.size(); }
    qsizetype keptParts() const { return keptParts_.size(); }
    const JorvCharacter::StillParts& stillParts() const { return still_; }
    const JorvCharacter::MovingParts& movingParts() const { return moving_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void endDrag();
    // Marks the view for display with a fresh frame.
    void invalidate();
    // A painter kept on a frame image between frames, and the pixels it paints.
    struct KeptPainter {
        std::unique_ptr<QPainter> painter;
        const uchar* bits = nullptr;
    };
    // The moment to draw now.
    JorvCharacter::Frame frameOfNow() const;
    // Draws frame `index` of the two for `frame`; without `pixels` only its
    // parts are listed where they make it whole.
    void renderFrame(int index, const JorvCharacter::Frame& frame, bool pixels);
    // The pixels of frame `index`, drawn now if they were not.
    void drawPixels(int index);
    // Whether the frames `a` and `b` show the same pixels.
    bool sameFrame(int a, int b);
    // Shows the frame on screen composed by the display from its parts;
    // false where it cannot be.
    bool composeFrame();
    void letPartsGo();
    // Lets the parts on the server and the cuts go once the caches let theirs go.
    void followParts();
    // Whether the sprite is all its window holds, so frames may go straight onto it.
    bool fillsWindow() const;
    // Puts the frame onto the window (`fills`: the sprite is all it holds);
    // false when it must be repainted instead.
    bool presentFrame(bool fills);
    // Shows the frame on screen again, as an expose asks; false when it must
    // be repainted instead.
    bool showAgain();
    void watchExposes(QWindow* native);
    // Asks the display for the window's exposes again, or no more.
    void wantExposes(bool wanted);
    void letKeptGo();
    // Tells the window the cat's outline in the frame on screen, where the
    // sprite is all the window holds and nothing composites it.
    void tellDrawnRegion();

    const Clock& clock_;
    std::unique_ptr<Ticker> ticker_;
    FramePresenter* presenter_ = &FramePresenter::system();
    // The native window frames were put on: its expose would show the
    // toolkit's copy of the window, painted before the last put.
    QPointer<QWindow> putOnto_;
    // The frames of moods that come back to them, and the one on screen (0
    // when it was put).
    KeptFrames kept_{FramePresenter::system()};
    FramePresenter::Kept shownKept_ = 0;
    bool exposesOff_ = false;
    // The part images on the server by id, for the caches' generations they
    // were sent from; the cut of each set of parts a sleeping or peeking cat
    // showed uncomposited.
    QHash<quint64, FramePresenter::Kept> keptParts_;
    // The parts of the last frame composed and their images on the server.
    std::vector<std::pair<quint64, FramePresenter::Kept>> lastComposed_;
    std::pair<int, int> keptGeneration_{-1, -1};
    QHash<QList<quint64>, QRegion> cuts_;
    // Whether frames go to the display as their parts: not once it failed to
    // compose one, nor while the frames drawn do not decompose; asked again
    // when what the cat shows changes.
    bool composes_ = true;
    // The frame on screen composed by the display.
    bool shownComposed_ = false;

    JorvMood mood_ = JorvMood::sleeping;
    bool facingRight_ = true;
    bool masked_ = false;
    BackdropScene prop_ = BackdropScene::none;
    QString coatName_ = QStringLiteral("tabby");
    JorvCoat coat_;
    std::function<QPointF()> look_;

    std::function<void()> onDragBegan_;
    std::function<void(QPointF)> onDragMoved_;
    std::function<void(QPointF)> onDragEnded_;
    std::function<void()> onClick_;
    std::function<void()> onDoubleClick_;
    std::function<std::unique_ptr<QMenu>()> contextMenu_;

    std::optional<QPointF> downPoint_;
    bool dragging_ = false;
    int clickCount_ = 0;

    // The frame on screen and the one the next is drawn into take turns; each
    // keeps its painter, which paints on that image object (declared after
    // the images: ended first).
    QImage images_[2];
    KeptPainter painters_[2];
    // The moment each frame is of, its parts, and whether its image holds its pixels.
    JorvCharacter::Frame frames_[2];
    JorvCharacter::Composition compositions_[2];
    bool drawn_[2] = {false, false};
    int shown_ = 0;
    bool frameStale_ = true;
    JorvCharacter::StillParts still_;
    JorvCharacter::MovingParts moving_;

    bool onScreen_ = false;
    bool powerPaused_ = false;
    bool lowPowerMode_ = false;
};
