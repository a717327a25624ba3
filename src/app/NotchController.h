#pragma once

#include "platform/DesktopSession.h"
#include "platform/FrameClock.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class NotchModel;
class NotchPanel;
class Power;
class QKeyEvent;
class QWidget;

// Turns the pointer into the behaviour of the notch: places the panel at the
// top centre of the chosen screen, opens the collapsed notch under a resting
// pointer, closes the open panel once the pointer has left it, opens the
// Shelf for a drag from another application, lets the mouse through outside
// the visible notch, closes on Escape and when the panel loses the keyboard,
// and tells when a fullscreen window covers the notch's screen. A panel opened
// away from the pointer (by a hot key or from the bar) takes the keyboard and
// waits for the pointer to visit it before the pointer's leaving closes it.
// Every decision is written into the NotchModel. Main thread only.
class NotchController : public QObject {
    Q_OBJECT
public:
    struct Services {
        Screens& screens;
        Workspace& workspace;
        const Clock& clock;
        // Null: never paused.
        Power* power = nullptr;
        // Whether the program runs through XWayland.
        bool wayland = DesktopSession::current().wayland;
    };

    // Builds the panel around `rootView` (which it takes), shows it and starts
    // watching the pointer, the screens and the front application.
    NotchController(NotchModel& model, QWidget* rootView, Services services, QObject* parent = nullptr);
    ~NotchController() override;

    NotchPanel& panel() const { return *panel_; }

    // Moves the panel to the chosen screen and refreshes the model's metrics
    // and screen frame. With no screen at all everything stays as it was.
    void place();
    // The screen that carries the notch; nothing when there is none.
    std::optional<ScreenInfo> targetScreen() const;

    // Starts, re-paces or stops the hover timer.
    void scheduleTimer();
    // The hover timer's interval; nothing while it is stopped.
    std::optional<int> timerIntervalMs() const;
    static constexpr int activeIntervalMs = 50;
    static constexpr int idleIntervalMs = 200;
    // While resting: device events wake the timer at once; this slow look
    // finds a pointer that moved without one. With the mascot hidden on X11
    // there is no look at all (restLooks()).
    static constexpr int restIntervalMs = 2000;

    // One evaluation of the pointer (the hover timer runs it).
    void tick();
    // Whether the hover timer rests until the pointer moves: it was still
    // for a tick, far from the notch, with nothing pending. It then looks
    // only every restIntervalMs, or not at all when restLooks() says no.
    bool resting() const { return resting_; }
    // Whether a resting notch still looks at the pointer now and then.
    bool restLooks() const;

    // Whether the pointer is over the visible notch grown by `margin` on every
    // side (the zone also reaches 4 above the panel's top edge).
    bool pointerInZone(double margin) const;
    // Whether the pointer is within the notch's height band (+2).
    bool pointerInTopBand() const;
    // Whether the fast pace is needed.
    bool isActive() const;
    void trackDrag();
    bool shouldStayOpen() const;

    // Key presses in the panel: the edit keys, then Escape. True when the
    // event was used and must go no further.
    bool handleKeyDown(QKeyEvent* event, QWidget* window);
    void panelDidResignKey();

    void updateFullscreen();
    bool frontAppIsFullscreen() const;

    // Whether the open panel waits for the pointer's first visit.
    bool awaitsPointer() const { return awaitsPointer_; }

    // Another window of ours that may lie over the notch (the mascot's): on a
    // Wayland session the pointer leaving it is heard as leaving the panel's.
    void watchCrossings(QWidget& window);

    // Prompts: a dialog of ours opens where the notch does not cover it and
    // stays above the panel, which holds open under it; another program's
    // prompt closes the panel when it appears and keeps it below itself
    // while it is shown.
    // Whether `window` is one of our prompts (a top-level dialog).
    bool isPrompt(const QWidget* window) const;
    // Marks a window of ours that asks something of the user although it has
    // no parent and holds nothing up (the owner check's): it is placed and
    // stacked as the panel's own prompts are.
    static void markPrompt(QWidget& window);
    // Where a prompt of ours is centred: the screen below the open panel,
    // or the whole screen while the notch is collapsed.
    QRectF promptArea() const;
    // Whether a prompt of ours is on screen.
    bool ownPromptShown() const;
    static constexpr double promptGap = 8;

    static constexpr double hoverDelaySeconds = 0.14;
    static constexpr double exitDelaySeconds = 0.28;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The visible notch grown by `margin`, in global coordinates.
    QRectF zone(double margin) const;
    QRectF zone(const QSizeF& size, double margin) const;
    void setPassThrough(bool inside);
    void tickWithSample();
    void rest();
    void wake();
    void pointerMoved();
    void expandedChanged();
    // The pointer as read at the start of the tick in progress, else now.
    QPointF pointer() const;
    Qt::MouseButtons buttons() const;
    void placePrompt(QWidget& prompt) const;
    // Reads the prompts on screen and stacks the panel under them.
    void updatePrompts();

    NotchModel& model_;
    Services services_;
    std::unique_ptr<NotchPanel> panel_;
    // On the frame clock, within a twentieth of its interval, so that its
    // ticks fall with the cat's frames.
    FrameClock::Timer timer_{idleIntervalMs, idleIntervalMs / 20, [this] { tick(); }};
    bool placed_ = false;
    bool awaitsPointer_ = false;
    bool hideInFullscreen_ = false;
    bool mouseWasDown_ = false;
    std::optional<PointerState> sample_;
    std::optional<PointerState> lastSample_;
    // Where the pointer was read when it left a window of ours on a Wayland
    // session: XWayland keeps that position while the pointer is over
    // another program's window, so it stands for "away" until it changes.
    std::optional<QPointF> leftAt_;
    // Whether the panel's window was moved or resized since the pointer left.
    bool movedSinceLeft_ = false;
    QList<QPointer<QWidget>> crossed_;
    bool crossesHere(const QObject* watched) const;
    bool resting_ = false;
    qint64 dragBaseline_ = 0;
    std::optional<QDateTime> hoverSince_;
    std::optional<QDateTime> exitSince_;
    // The open panel's size at the last tick, and where it was before a
    // change of size under the pointer: the panel holds while the pointer
    // stays there, until it reaches the new panel.
    std::optional<QSizeF> openSize_;
    std::optional<QRectF> formerZone_;
    QList<QPointer<QWidget>> ownPrompts_;
    QList<quint64> otherPrompts_;
};
