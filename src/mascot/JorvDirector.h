#pragma once

#include "mascot/BackdropScene.h"
#include "mascot/JorvMood.h"
#include "mascot/JorvSprite.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class FramePresenter;
class QMenu;
class Screens;
class Store;

// What the brain reads of the store, with the notch's two flags and whether
// the cat roams. The running entry and the Today list are read only when the
// earlier rules leave them a say.
JorvBrainInput brainInput(const Store& store, bool expanded, bool hiddenForFullscreen, bool roaming);
// The same with the Today list's emptiness told by `todayTasksEmpty`, asked
// only when the rules leave it a say.
JorvBrainInput brainInput(const Store& store, bool expanded, bool hiddenForFullscreen, bool roaming,
                          const std::function<bool()>& todayTasksEmpty);
// The same with the setting that shows the cat as the caller read it.
JorvBrainInput brainInput(const Store& store, bool showJorv, bool expanded, bool hiddenForFullscreen, bool roaming,
                          const std::function<bool()>& todayTasksEmpty);

// The mascot's own top-level window: frameless, translucent, out of the
// taskbar, never focused; the sprite fills it.
class JorvWindow : public QWidget {
    Q_OBJECT
public:
    explicit JorvWindow(QWidget* parent = nullptr);
    void setSprite(QWidget* sprite);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* sprite_ = nullptr;
};

// Moves the cat. At home it sits in the top band just beside the collapsed
// notch, changes sides after the pointer, peeks when the pointer comes near
// and sways outward while walking; roaming, it walks the screen's work area
// in legs, rests, swats at the pointer and after a few legs walks back home.
// It can be dragged (a drop near the notch sends it home), petted with a
// click, sent home with a double click, and has a context menu. One
// repeating frame timer drives it at 0.025 s while something moves, 0.25 s
// while it is still and 0.5 s while it is hidden or the power monitor has
// paused. Coordinates are global screen coordinates, y downward; the cat's
// anchor `pos` is the horizontal centre of its bottom edge. Main thread only.
class JorvDirector : public QObject {
    Q_OBJECT
public:
    enum class Mode { home, roam };
    enum class Side { left, right };
    enum class Pace { fast, idle, dormant };

    // Everything the director reads and writes outside the store: the notch
    // model's fields, the pointer, the power monitor and the ambient scene.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool expanded() const = 0;
        virtual bool hiddenForFullscreen() const = 0;
        // The side the pointer puts the cat on, and whether it is near.
        virtual Side jorvSide() const = 0;
        virtual bool jorvNear() const = 0;
        // True exactly while the cat roams.
        virtual void setJorvRoaming(bool roaming) = 0;
        // The notch screen's frame; the zero rectangle before the notch was placed.
        virtual QRectF screenFrame() const = 0;
        // The notch's height and the collapsed strip's width.
        virtual double notchHeight() const = 0;
        virtual double collapsedWidth() const = 0;
        // The pointer in screen coordinates.
        virtual QPointF pointer() const = 0;
        virtual bool paused() const = 0;
        virtual bool lowPowerMode() const = 0;
        virtual BackdropScene backdropScene() const { return BackdropScene::none; }
        // Whether the strip hides the part of the cat behind it. X stacks
        // the cat below the notch; a Wayland compositor shows XWayland's
        // windows in the order they were mapped, and would show the cat
        // over the strip and give it the pointer there.
        virtual bool stripHidesCat() const { return true; }
    };

    struct Options {
        // The frame timer and the sprite's redraw timer; null: real timers.
        std::unique_ptr<JorvSprite::Ticker> frameTicker = {};
        std::unique_ptr<JorvSprite::Ticker> redrawTicker = {};
        // A uniform draw from [lo, hi]; unset: the system's random source.
        std::function<double(double lo, double hi)> uniform = {};
        // Where the sprite puts its frames; null: the display's.
        FramePresenter* presenter = nullptr;
    };

    // Builds the window (faded out, not yet shown) and the sprite, places the
    // cat at the notch's centre and starts the frame timer at the still pace.
    JorvDirector(Store& store, Host& host, Screens& screens, const Clock& clock, QObject* parent = nullptr);
    JorvDirector(Store& store, Host& host, Screens& screens, const Clock& clock, Options options,
                 QObject* parent = nullptr);
    ~JorvDirector() override;

    // One frame (the frame timer runs it).
    void tick();
    void tick(const QDateTime& now);

    // The power monitor's change: the sprite restarts its redraw timer.
    void powerChanged();

    // The sprite's events and the menu's actions.
    void dragBegan();
    void dragMoved(const QPointF& pointer);
    void dragEnded(const QPointF& pointer);
    void pet();
    // Home at the side of `point` (or of the cat when none is given).
    void settleHome(std::optional<QPointF> point = std::nullopt);
    void startRoam();
    void hideJorv();
    // "Send Jorv home" or "Let Jorv roam", then "Hide Jorv".
    std::unique_ptr<QMenu> buildMenu();

    // Geometry, computed afresh on every call.
    QRectF screenFrame() const;
    QRectF roamFrame() const;
    double homeBaseline() const;
    double homeWidth() const;
    QSizeF catSize() const;
    QPointF homePoint() const;
    // The gaze: toward the pointer, length 1 from 60 points on, y downward.
    QPointF lookVector() const;

    Mode mode() const { return mode_; }
    QPointF pos() const { return pos_; }
    bool visible() const { return visible_; }
    bool dragging() const { return dragging_; }
    Side homeSide() const { return homeSide_; }
    Pace pace() const { return pace_; }
    std::optional<QPointF> roamTarget() const { return roamTarget_; }
    int roamLegs() const { return roamLegs_; }
    // The cat's alpha now, and the one the current (or last) fade goes to.
    double opacity() const { return opacity_; }
    double fadeTarget() const { return fadeTo_; }

    JorvWindow& window() const { return *window_; }
    JorvSprite& sprite() const { return *sprite_; }

    static constexpr double fadeSeconds = 0.3;
    // How far from the strip the cat at home keeps where the strip does not
    // hide it: the margin in which hovering opens the notch.
    static constexpr double stripClearance = 6;
    static constexpr double roamWidth = 76;
    static constexpr double roamHeight = 57;

private:
    bool tickHome(JorvMood mood, const QDateTime& now, double dt);
    bool tickRoam(JorvMood mood, const QDateTime& now, double dt);
    bool rest(JorvMood mood, const QDateTime& now);
    bool step(JorvMood mood, double tx, double speed, double dt, bool faceRight);
    void applyFrame();
    void fade(double alpha, const QDateTime& now);
    void advanceFade(const QDateTime& now);
    void applyOpacity(double alpha);
    void setPace(Pace pace);
    void syncRoaming();
    void updateLevel();
    void updateInputRegion();
    void syncPower();
    double uniform(double lo, double hi) const;
    QSizeF homeSize() const;
    // Whether the store's Today list is empty at `now`, read again only once
    // the tasks changed or the day it was read for is over.
    bool todayTasksEmpty(const QDateTime& now);
    // Copies the settings the tick reads.
    void readSettings();
    // Whether `now` falls in the late night, read again once a quarter hour.
    bool lateNight(const QDateTime& now);

    Store& store_;
    Host& host_;
    Screens& screens_;
    const Clock& clock_;
    std::unique_ptr<JorvSprite::Ticker> frameTicker_;
    std::function<double(double, double)> uniform_;

    std::unique_ptr<JorvWindow> window_;
    JorvSprite* sprite_ = nullptr; // owned by the window

    Mode mode_ = Mode::home;
    QPointF pos_;
    bool visible_ = false;
    Side homeSide_ = Side::right;
    std::optional<Side> pendingSide_;
    QDateTime pendingSince_;
    QDateTime walkStart_;
    JorvMood lastBrainMood_ = JorvMood::hidden;
    bool dragging_ = false;
    QDateTime pettedUntil_;
    int roamLegs_ = 0;
    bool headingHome_ = false;
    QDateTime swatUntil_;
    std::optional<QPointF> roamTarget_;
    QDateTime restUntil_;
    QDateTime restingSince_;
    Pace pace_ = Pace::idle;
    QDateTime lastTick_;
    // The Today list's emptiness as last read, and the day it holds for.
    std::optional<bool> todayEmpty_;
    QDateTime todayFrom_;
    QDateTime todayUntil_;
    bool showJorv_ = true;
    QString jorvCoat_;
    bool backdropReactions_ = true;
    std::optional<bool> lateNight_;
    qint64 lateNightQuarter_ = 0;

    // The fade runs on its own short-lived timer and on the clock.
    double opacity_ = 0;
    double fadeFrom_ = 0;
    double fadeTo_ = 0;
    QDateTime fadeStart_;
    bool fading_ = false;
    QTimer fadeTimer_;
};
