#include "platform/AccessoryWindow.h"

#include "platform/CompositorPresence.h"
#include "platform/DesktopSession.h"

#include "platform/linux/X11Compositors.h"
#include "platform/linux/X11FlushSoon.h"
#include "platform/linux/X11Keyboard.h"
#include "platform/linux/X11Stacking.h"
#include "platform/linux/XErrorTrap.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <utility>

namespace x11accessory {

Display* x11Display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

QList<QPointer<QWidget>>& accessoryWindows() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}

QList<quint64>& promptWindows() {
    static QList<quint64> windows;
    return windows;
}

// The child of the root that holds `window`: its frame under a reparenting
// window manager; 0 when it is gone.
Window topLevelOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

} // namespace x11accessory

using namespace x11accessory;

namespace {

constexpr const char* levelProperty = "tallyoWindowLevel";
constexpr const char* inputRegionProperty = "tallyoInputRegion";
constexpr const char* blurRegionProperty = "tallyoBlurRegion";
constexpr const char* xcbWindowTypeProperty = "_q_xcb_wm_window_type";
constexpr int xcbDockType = 0x4;
constexpr int xcbUtilityType = 0x20;

// Every window that told what it draws, accessory or not, with what it
// draws: each one's cut follows the compositor and outlives a new native
// window. Kept here, not as a property of the window: the mascot tells a new
// cut nearly every frame, and a property's change event would pass every
// event filter of the application. An entry whose window is gone matches no
// window, not even a new one made at the same address.
struct ShapedWindow {
    QPointer<QWidget> window;
    QRegion drawn;
};

QList<ShapedWindow>& shapedWindows() {
    static QList<ShapedWindow> windows;
    return windows;
}

ShapedWindow* shapedEntry(const QWidget& window) {
    for (ShapedWindow& entry : shapedWindows()) {
        if (entry.window.data() == &window)
            return &entry;
    }
    return nullptr;
}

// _NET_WM_STATE and _NET_WM_DESKTOP: on every desktop, out of the taskbar and
// pager. Written on the unmapped window (Qt keeps atoms it did not set) and
// asked of the window manager when it is already mapped. Window managers drop
// both when they let a window go, so every map needs them again.
// The atoms the hints use, asked for in one round trip (one each would hold
// up the first show of every window).
struct Atoms {
    Atom wmState = 0;
    Atom wmDesktop = 0;
    Atom states[3] = {};
    Atom blurRegion = 0;
};

const Atoms& atoms(Display* display) {
    static Display* known = nullptr;
    static Atoms atoms;
    if (known != display) {
        char* names[] = {const_cast<char*>("_NET_WM_STATE"), const_cast<char*>("_NET_WM_DESKTOP"),
                         const_cast<char*>("_NET_WM_STATE_STICKY"), const_cast<char*>("_NET_WM_STATE_SKIP_TASKBAR"),
                         const_cast<char*>("_NET_WM_STATE_SKIP_PAGER"),
                         const_cast<char*>("_KDE_NET_WM_BLUR_BEHIND_REGION")};
        Atom values[6] = {};
        XInternAtoms(display, names, 6, False, values);
        atoms = Atoms{values[0], values[1], {values[2], values[3], values[4]}, values[5]};
        known = display;
    }
    return atoms;
}

void applyDesktopHints(QWidget& window, bool mapped) {
    Display* display = x11Display();
    if (!display || !window.windowHandle())
        return;
    const Window id = Window(window.winId());
    const Atoms& names = atoms(display);
    const Atom wmState = names.wmState;
    const Atom wmDesktop = names.wmDesktop;
    const Atom* states = names.states;
    const unsigned long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, id, wmDesktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&allDesktops), 1);

    QList<Atom> present;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, id, wmState, 0, 1024, False, XA_ATOM, &type, &format, &count, &remaining,
                           &data) == Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* items = reinterpret_cast<const Atom*>(data);
            present = QList<Atom>(items, items + count);
        }
        XFree(data);
    }
    for (int i = 0; i < 3; ++i) {
        if (!present.contains(states[i]))
            present << states[i];
    }
    XChangeProperty(display, id, wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(present.constData()), int(present.size()));

    if (mapped) {
        const Window root = DefaultRootWindow(display);
        auto ask = [&](Atom message, long a, long b, long c) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = id;
            event.xclient.message_type = message;
            event.xclient.format = 32;
            event.xclient.data.l[0] = a;
            event.xclient.data.l[1] = b;
            event.xclient.data.l[2] = c;
            event.xclient.data.l[3] = 1; // from an application
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        };
        ask(wmDesktop, long(allDesktops), 1, 0);
        ask(wmState, 1, long(states[0]), long(states[1]));
        ask(wmState, 1, long(states[2]), 0);
    }
    XFlush(display);
}

QList<QRect> deviceRects(const QWidget& window, const QRegion& region) {
    const qreal ratio = window.devicePixelRatioF();
    QList<QRect> rects;
    for (const QRect& rect : region)
        rects << QRect(QPoint(qRound(rect.x() * ratio), qRound(rect.y() * ratio)),
                       QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)));
    return rects;
}

void applyInputRegion(QWidget& window) {
    Display* display = x11Display();
    if (!display || !window.windowHandle())
        return;
    QList<XRectangle> rects;
    for (const QRect& device : deviceRects(window, inputRegion(window)))
        rects << XRectangle{short(device.x()), short(device.y()), ushort(device.width()),
                            ushort(device.height())};
    XShapeCombineRectangles(display, Window(window.winId()), ShapeInput, 0, 0, rects.data(),
                            int(rects.size()), ShapeSet, Unsorted);
    XFlush(display);
}

// Cut to what it draws only while nothing composites: a compositor blends
// the clear pixels with what lies below, and a cut would take its shadows
// and soft edges. The cut leaves with the pixels put straight after it (the
// mascot's frames).
void applyBoundingShape(QWidget& window) {
    Display* display = x11Display();
    if (!display || !window.windowHandle())
        return;
    const Window id = Window(window.winId());
    const std::optional<QRegion> drawn = drawnRegion(window);
    if (drawn && !CompositorPresence::system().compositing()) {
        QList<XRectangle> rects;
        for (const QRect& device : deviceRects(window, *drawn))
            rects << XRectangle{short(device.x()), short(device.y()), ushort(device.width()),
                                ushort(device.height())};
        XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                                Unsorted);
    } else {
        XShapeCombineMask(display, id, ShapeBounding, 0, 0, None, ShapeSet);
    }
    x11FlushSoon(display);
}

// The blur-behind region as compositors read it: x, y, width, height per
// rectangle; no property at all asks for no blur.
void applyBlurRegion(QWidget& window) {
    Display* display = x11Display();
    if (!display || !window.windowHandle())
        return;
    const Atom atom = atoms(display).blurRegion;
    const QRegion region = blurBehind(window);
    if (region.isEmpty()) {
        XDeleteProperty(display, Window(window.winId()), atom);
    } else {
        QList<unsigned long> values;
        for (const QRect& r : deviceRects(window, region))
            values << r.x() << r.y() << r.width() << r.height();
        XChangeProperty(display, Window(window.winId()), atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    }
    XFlush(display);
}

// A compositor's window manager for XWayland tiles docks among the user's
// windows, framed; a utility window it floats, where it is put, and leaves
// unframed when the window asks for no frame. An unmanaged window of any
// type but a few (utility, menu, tooltip, ...) gets the keyboard there when
// it is mapped or clicked: the notch and the cat would take the user's
// typing into nowhere.
bool typedUtility() {
    return DesktopSession::current().wayland;
}

void applyNative(QWidget& window) {
    if (QWindow* handle = window.windowHandle()) {
        const bool utility = typedUtility();
        const auto attribute = utility ? Qt::WA_X11NetWmWindowTypeUtility : Qt::WA_X11NetWmWindowTypeDock;
        // Qt's X11 integration rewrites _NET_WM_WINDOW_TYPE on every change
        // of the window flags from this property (its DOCK bit)...
        handle->setProperty(xcbWindowTypeProperty, utility ? xcbUtilityType : xcbDockType);
        // ...and writes the widget attribute only when it changes on a window
        // that exists.
        window.setAttribute(attribute, false);
        window.setAttribute(attribute, true);
    }
    applyDesktopHints(window, window.isVisible());
    applyBoundingShape(window);
    applyInputRegion(window);
    applyBlurRegion(window);
}

// Under the lowest shown frame of the prompts, the notch band's unmanaged
// windows (the window manager keeps the others in its layers). Those of a
// higher band go first, so each band stays above the one below it.
void stackUnderPrompts(Display* display, const QList<QWidget*>& shown) {
    // A prompt that went meanwhile fails its own reads, nothing more.
    XErrorTrap trap(display);
    QList<Window> frames;
    for (const quint64 id : promptWindows()) {
        XWindowAttributes attributes;
        const Window frame = topLevelOf(display, Window(id));
        if (frame && XGetWindowAttributes(display, frame, &attributes) && attributes.map_state == IsViewable)
            frames << frame;
    }
    Window lowest = 0;
    if (!frames.isEmpty()) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !lowest; ++i) {
                if (frames.contains(children[i]))
                    lowest = children[i];
            }
            if (children)
                XFree(children);
        }
    }
    if (lowest) {
        Window above = lowest;
        for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
            QWidget* window = *it;
            if (!window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
                continue;
            XWindowChanges changes{};
            changes.sibling = above;
            changes.stack_mode = Below;
            const Window id = Window(window->winId());
            XConfigureWindow(display, id, CWSibling | CWStackMode, &changes);
            above = id;
        }
    }
}

QWidget* windowWithId(const QList<QPointer<QWidget>>& windows, xcb_window_t id) {
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->windowHandle() && xcb_window_t(window->winId()) == id)
            return window.data();
    }
    return nullptr;
}

// A reparenting window manager copies a client's input shape to its frame
// only when the shape changes after it took the window: the shape set
// before the first map would leave the whole frame taking clicks. Setting it
// again once the window is framed and mapped makes the frame follow.
class FrameShapeWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t id = 0;
        switch (event->response_type & ~0x80) {
        case XCB_MAP_NOTIFY:
            id = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            id = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        default:
            return false;
        }
        if (QWidget* window = windowWithId(accessoryWindows(), id)) {
            applyBoundingShape(*window);
            applyInputRegion(*window);
        } else {
            for (const ShapedWindow& entry : shapedWindows()) {
                if (entry.window && entry.window->windowHandle() && xcb_window_t(entry.window->winId()) == id) {
                    applyBoundingShape(*entry.window);
                    break;
                }
            }
        }
        if (promptWindows().contains(quint64(id))) {
            // A prompt the window manager has just framed and mapped.
            restackAccessoryWindows();
        }
        return false;
    }
};

// Keeps an accessory window's native hints across re-creation and restacks
// on every show.
class AccessoryWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(object);
        if (!window)
            return false;
        const bool accessory = accessoryWindows().contains(window);
        if (event->type() == QEvent::WinIdChange) {
            if (accessory)
                applyNative(*window);
            else
                applyBoundingShape(*window);
        } else if (!accessory) {
            return false;
        } else if (event->type() == QEvent::Show) {
            // Sent before the window is mapped.
            applyDesktopHints(*window, false);
            QTimer::singleShot(0, window, [] { restackAccessoryWindows(); });
        }
        return false;
    }
};

AccessoryWatch& watch() {
    static FrameShapeWatch shapes;
    static auto* watch = [] {
        if (qGuiApp)
            qGuiApp->installNativeEventFilter(&shapes);
        if (Display* display = x11Display(); display && DesktopSession::current().wayland)
            watchStacking(display);
        auto* made = new AccessoryWatch();
        // A compositor that comes or goes takes the cut away or brings it;
        // asking now starts following the desktop's.
        (void)CompositorPresence::system().compositing();
        QObject::connect(&CompositorPresence::system(), &CompositorPresence::compositingChanged, made, [] {
            auto& windows = shapedWindows();
            windows.removeIf([](const ShapedWindow& entry) { return !entry.window; });
            for (const ShapedWindow& entry : windows)
                applyBoundingShape(*entry.window);
        });
        return made;
    }();
    return *watch;
}

} // namespace

void makeAccessoryWindow(QWidget& window, WindowLevel level) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    // Window managers keep a focused fullscreen window above every layer they
    // manage, docks included; the notch stays above it only unmanaged, stacked
    // by us. Unmanaged, it also has no frame and is on every desktop.
    // Through XWayland the compositor may frame a managed window and place it
    // itself, deaf to every move: the mascot, which walks and never takes the
    // keyboard, goes unmanaged there too.
    // Weston frames every window it manages, places it by where it was made
    // and keeps it below the unmanaged ones (the open panel): the floating
    // windows go unmanaged there as well, and take the keyboard as the notch
    // does (takeKeyboard()).
    if (level == WindowLevel::notch || (level == WindowLevel::mascot && DesktopSession::current().wayland) ||
        (level == WindowLevel::floating && DesktopSession::current().wayland && x11Display() &&
         westonManages(x11Display())))
        flags |= Qt::X11BypassWindowManagerHint;
    window.setWindowFlags(flags);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    // _NET_WM_WINDOW_TYPE_DOCK: window managers keep docks above ordinary
    // windows, undecorated and on every desktop.
    window.setAttribute(typedUtility() ? Qt::WA_X11NetWmWindowTypeUtility : Qt::WA_X11NetWmWindowTypeDock);
    window.setProperty(levelProperty, int(level));
    window.setProperty(inputRegionProperty, QVariant::fromValue(QRegion()));
    auto& windows = accessoryWindows();
    windows.removeAll(nullptr);
    if (!windows.contains(&window))
        windows << &window;
    window.installEventFilter(&watch());
    window.winId();
    applyNative(window);
}

void setWindowLevel(QWidget& window, WindowLevel level) {
    window.setProperty(levelProperty, int(level));
    restackAccessoryWindows();
}

WindowLevel windowLevel(const QWidget& window) {
    const QVariant value = window.property(levelProperty);
    return value.isValid() ? WindowLevel(value.toInt()) : WindowLevel::floating;
}

namespace {

// Weston stacks the unmanaged windows as they were mapped, deaf to
// restacking, and XWayland gives the pointer to the window X stacks on top:
// the floating windows, unmanaged there and shown after the notch, go above
// it in X too, or the open panel below would take their clicks. Sway does the
// same with the mascot, unmanaged on every Wayland session: where it overlaps
// the notch sway shows it and gives it the pointer, and a notch above it in X
// would have the crossings, never hearing the pointer go.
int stackingRank(const QWidget& window) {
    const WindowLevel level = windowLevel(window);
    if (!DesktopSession::current().wayland || !window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        return int(level);
    if (level == WindowLevel::floating || (level == WindowLevel::mascot && wlrootsManages(x11Display())))
        return int(WindowLevel::notch) + 1;
    return int(level);
}

} // namespace

void restackAccessoryWindows() {
    auto& windows = accessoryWindows();
    windows.removeAll(nullptr);
    if (!x11Display())
        return; // nothing on screen to stack
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& window : windows) {
        if (window->isVisible())
            shown << window.data();
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](QWidget* a, QWidget* b) { return stackingRank(*a) < stackingRank(*b); });
    for (QWidget* window : shown)
        window->raise();
    if (!promptWindows().isEmpty())
        stackUnderPrompts(x11Display(), shown);
}

void keepAccessoryWindowsBelow(const QList<quint64>& windows) {
    if (windows == promptWindows())
        return;
    promptWindows() = windows;
    (void)watch(); // hears the prompts being framed
    restackAccessoryWindows();
}

QList<quint64> windowsAboveAccessories() {
    return promptWindows();
}

void setInputRegion(QWidget& window, const QRegion& region) {
    if (inputRegion(window) == region && window.property(inputRegionProperty).isValid())
        return;
    window.setProperty(inputRegionProperty, QVariant::fromValue(region));
    applyInputRegion(window);
}

QRegion inputRegion(const QWidget& window) {
    return window.property(inputRegionProperty).value<QRegion>();
}

void setDrawnRegion(QWidget& window, const QRegion& region) {
    if (ShapedWindow* entry = shapedEntry(window)) {
        if (entry->drawn == region)
            return;
        entry->drawn = region;
    } else {
        auto& windows = shapedWindows();
        windows.removeIf([](const ShapedWindow& gone) { return !gone.window; });
        windows.append({&window, region});
        // An accessory window has it already; installing it again moves it
        // to the front, no more.
        window.installEventFilter(&watch());
    }
    // Whole while composited: nothing to tell the server.
    if (!CompositorPresence::system().compositing())
        applyBoundingShape(window);
}

std::optional<QRegion> drawnRegion(const QWidget& window) {
    if (const ShapedWindow* entry = shapedEntry(window))
        return entry->drawn;
    return std::nullopt;
}

void setBlurBehind(QWidget& window, const QRegion& region) {
    if (blurBehind(window) == region)
        return;
    window.setProperty(blurRegionProperty, QVariant::fromValue(region));
    applyBlurRegion(window);
}

bool blurBehindOffered() {
    static const bool offered = [] {
        Display* display = x11Display();
        if (!display)
            return false;
        const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
        const Atom blur = XInternAtom(display, "_KDE_NET_WM_BLUR_BEHIND_REGION", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                               &format, &count, &remaining, &data) == Success &&
            data) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, blur) != atoms + count;
            XFree(data);
        }
        return found;
    }();
    return offered;
}

QRegion blurBehind(const QWidget& window) {
    return window.property(blurRegionProperty).value<QRegion>();
}
