#pragma once

#include "platform/Workspace.h"

#include "platform/linux/RunPace.h"
#include "platform/linux/X11QueuedEvents.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QSize>

#include <optional>

class QSocketNotifier;
struct _XDisplay;

// The desktop as an EWMH window manager describes it on the root window:
// _NET_ACTIVE_WINDOW, _NET_CLIENT_LIST_STACKING, _NET_CURRENT_DESKTOP, and per
// window _NET_WM_PID, WM_CLASS, _NET_WM_WINDOW_TYPE and _NET_WM_STATE. Uses a
// connection of its own and hears the root window's property changes, and the
// active window's state and size changes, through its socket. Without a window
// manager there is no front application and no window list.
class X11Workspace final : public Workspace {
    Q_OBJECT
public:
    // The display name as for XOpenDisplay; nothing means $DISPLAY.
    explicit X11Workspace(std::optional<QByteArray> displayName = std::nullopt, QObject* parent = nullptr);
    // On $DISPLAY, connected once the first window is on screen.
    struct AfterFirstFrame {};
    explicit X11Workspace(AfterFirstFrame, QObject* parent = nullptr);
    ~X11Workspace() override;

    bool isConnected() const { return display_ != nullptr; }

    QPointF pointerPosition() const override;
    Qt::MouseButtons pressedMouseButtons() const override;
    std::optional<RunningApp> frontApplication() const override;
    std::optional<QList<WindowInfo>> windows() const override;
    // Reads only the owner of the other applications' windows.
    std::optional<QList<WindowInfo>> windowsOf(const RunningApp& app) const override;
    qint64 dragChangeCount() const override { return dragChanges_; }
    QString windowTitle(quint64 window) const override;
    // Through XInput 2's raw events on the root window, which a still
    // pointer never sends (nor a warp of the pointer).
    bool canWatchPointer() const override { return xiOpcode_ >= 0; }
    void watchPointer(bool on) override;

protected:
    PointerState queryPointer() const override;

private:
    unsigned long atom(const char* name) const;
    // Every window, or only those of `owner`.
    std::optional<QList<WindowInfo>> list(const RunningApp* owner) const;
    // These two read inside the caller's XErrorTrap.
    // The class name is read only when asked for.
    RunningApp ownerOf(unsigned long window, bool withClass) const;
    unsigned long activeWindow() const;
    // Hears the state and size changes of the active window only.
    bool connectDisplay(const std::optional<QByteArray>& displayName);
    void watchFront(unsigned long window);
    void readEvents();
    void windowsChangedSoon();
    void tellWindowsChanged();
    // X reports device pixels; the desktop coordinates are device-independent.
    double scale() const;

    _XDisplay* display_ = nullptr;
    // The events a call's waits for replies have queued.
    X11QueuedEvents queuedEvents_{this, display_, [this] { readEvents(); }};
    unsigned long root_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    mutable QHash<QByteArray, unsigned long> atoms_;
    std::optional<RunningApp> lastFront_;
    unsigned long front_ = 0;
    QSize frontSize_;
    // XFixes' first event code; -1 without the extension.
    int fixesEventBase_ = -1;
    qint64 dragChanges_ = 0;
    // XInput 2's major opcode; -1 without version 2.2.
    int xiOpcode_ = -1;
    bool watchingPointer_ = false;
    static constexpr qint64 frameMs = 16;
    RunPace windowsPace_{frameMs};
    QElapsedTimer windowsClock_;
    // While windowsChanged() is told: the list read once for all listeners.
    struct SharedList {
        bool active = false;
        std::optional<std::optional<QList<WindowInfo>>> list;
    };
    struct ListShared {
        explicit ListShared(SharedList& shared) : shared_(shared) { shared_.active = true; }
        ~ListShared() {
            shared_.active = false;
            shared_.list.reset();
        }
        SharedList& shared_;
    };
    mutable SharedList sharedList_;

public:
    // XIconifyWindow's request to the window manager; _NET_ACTIVE_WINDOW to
    // bring a window back; _NET_WM_STATE_HIDDEN tells it is minimised.
    bool iconifyWindow(quint64 window) override;
    bool activateWindow(quint64 window) override;
    bool windowIconified(quint64 window) const override;
    // From /proc: the exe link and the sandbox's .flatpak-info. The process
    // id is the one the window's _NET_WM_PID gives.
    std::optional<ProcessImage> processImage(qint64 pid) const override;
    // The same under another /proc, for tests.
    static std::optional<ProcessImage> readProcessImage(const QString& procRoot, qint64 pid);
};
