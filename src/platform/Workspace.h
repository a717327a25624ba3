#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The application that owns the active window.
struct RunningApp {
    qint64 pid = 0;     // 0 when its windows do not say
    QString identifier; // the window's class name (WM_CLASS), as launchers know the application
    bool operator==(const RunningApp&) const = default;
};

// The program a process runs, as its window's process id leads to it.
struct ProcessImage {
    QString executable; // the program's file, links resolved (as the process sees it)
    QString flatpakID;  // the Flatpak application it runs in; empty outside a sandbox
    // Where the program's bytes can be read, whatever namespace the process runs in.
    QString contentPath;
    // The program file's identity and version.
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const ProcessImage&) const = default;
};

// One window of any application on screen.
struct WindowInfo {
    quint64 id = 0;
    qint64 ownerPid = 0; // 0 when the window does not say
    QString ownerIdentifier;
    // In global desktop coordinates (device-independent pixels, y down).
    QRectF bounds;
    // An ordinary application window; false for panels, docks, notifications,
    // menus and windows kept above the others.
    bool normalLayer = true;
    bool fullscreen = false; // the window asked to be fullscreen
    // A prompt: a dialog, a modal window or one transient for another (a
    // password prompt of the keyring too), which nothing may cover.
    bool prompt = false;
    bool operator==(const WindowInfo&) const = default;
};

// Where the pointer is and which buttons are held, read together.
struct PointerState {
    QPointF position; // in global desktop coordinates
    Qt::MouseButtons buttons;
    bool operator==(const PointerState&) const = default;
};

// The desktop around the program: the pointer, the front application and the
// other applications' windows.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Workspace() override = default;

    // In global desktop coordinates.
    virtual QPointF pointerPosition() const = 0;
    // The buttons held now, whichever window they were pressed in.
    virtual Qt::MouseButtons pressedMouseButtons() const = 0;
    // Position and buttons in one reading (a single round trip to the X
    // server), kept as the latest reading.
    PointerState readPointer() const;
    // The latest reading of readPointer(), for those content with the
    // pointer as it was a moment ago; nothing before the first.
    std::optional<PointerState> latestPointer() const { return latest_; }
    // Nothing when no window is active.
    virtual std::optional<RunningApp> frontApplication() const = 0;
    // The windows on screen, front to back, desktop backgrounds left out;
    // nothing when the list cannot be read.
    virtual std::optional<QList<WindowInfo>> windows() const = 0;
    // The windows of `app` among windows(): those with its process id, or
    // without one but with its class name when `app` has no process id.
    virtual std::optional<QList<WindowInfo>> windowsOf(const RunningApp& app) const;
    static bool owns(const RunningApp& app, qint64 pid, const QString& identifier);
    // Grows by one each time an application starts a drag (takes the
    // drag-and-drop selection); 0 where drags cannot be seen.
    virtual qint64 dragChangeCount() const { return 0; }
    // The title a window shows (its _NET_WM_NAME, else WM_NAME); empty when
    // it has none or is gone.
    virtual QString windowTitle(quint64 window) const {
        Q_UNUSED(window);
        return {};
    }

    // Whether watchPointer() works: then a poller may rest while the pointer
    // is still.
    virtual bool canWatchPointer() const { return false; }
    // While on, the next motion, press or release of the pointer (or a
    // touch) anywhere emits pointerMoved() once and ends the watch.
    virtual void watchPointer(bool on) { Q_UNUSED(on); }

    // Whether a window of `bounds` covers `screen` as a fullscreen window
    // does: the full width and down to the bottom (within 2 px), its top
    // between 2 px above the screen's top and `top` below it (fullscreen
    // windows may start under a top band).
    static bool coversInFullscreen(const QRectF& bounds, const QRectF& screen, double top);
    // Whether the front application, when it is not this program, has an
    // ordinary window that covers `screen` in fullscreen. An unreadable
    // window list or no front application counts as no.
    bool frontAppIsFullscreenOn(const QRectF& screen, double top) const;

    // The X server of $DISPLAY (EWMH properties of the root window); with
    // none, no front application and no windows.
    static Workspace& system();

Q_SIGNALS:
    // Another application became the front one.
    void applicationActivated();
    // The user switched to another virtual desktop.
    void activeDesktopChanged();
    // Something the fullscreen rule reads may have changed: the active
    // window, the stacking of windows (a window shown or gone among them),
    // or the active window's state or size.
    void windowsChanged();
    // The watched pointer moved or a button changed.
    void pointerMoved();

protected:
    virtual PointerState queryPointer() const { return {pointerPosition(), pressedMouseButtons()}; }

private:
    mutable std::optional<PointerState> latest_;

public:
    // The app lock's hold on other applications' windows. Minimises a window
    // (as its title bar's button would); false when it is gone or nothing
    // could be asked.
    virtual bool iconifyWindow(quint64 window) {
        Q_UNUSED(window);
        return false;
    }
    // Brings a window back from its icon and makes it the active one.
    virtual bool activateWindow(quint64 window) {
        Q_UNUSED(window);
        return false;
    }
    // Whether a window is minimised now.
    virtual bool windowIconified(quint64 window) const {
        Q_UNUSED(window);
        return false;
    }
    // The program that process `pid` runs (the owner a window names);
    // nothing when the process is gone or not ours to look at.
    virtual std::optional<ProcessImage> processImage(qint64 pid) const {
        Q_UNUSED(pid);
        return std::nullopt;
    }
};
