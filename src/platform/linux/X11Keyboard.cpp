#include "platform/AccessoryWindow.h"

#include "platform/DesktopSession.h"

#include "platform/linux/X11Compositors.h"
#include "platform/linux/X11Keyboard.h"
#include "platform/linux/XErrorTrap.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <cstring>
#include <utility>

using namespace x11accessory;

namespace {

constexpr const char* previousFocusProperty = "tallyoPreviousFocus";

constexpr const char* heldByGrabProperty = "tallyoKeyboardGrabbed";

// On a Wayland session the compositor, not X, chooses who has the keyboard,
// and its window manager for XWayland sets the X focus back to what it chose
// whenever a client moves it. So an unmanaged window of ours takes the
// keyboard by mapping a one-pixel window the compositor gives it to, a
// holder, and keeps XWayland's keys by a keyboard grab, which that window
// manager leaves alone; the compositor gives the keyboard back to the window
// that had it once the holder goes. The holder is a window the compositor
// manages, so a click into the user's window is a change of focus it tells
// its window manager for XWayland (GrabWatch): sway, given an unmanaged one,
// still counts the user's window focused, and a click there moves nothing.
// XWayland hears nothing of a click on another program's Wayland window.
// Weston maps a managed window where it is put when the window asks for a
// place and no frame; the holder sits on the window's top edge, at its
// middle, where the notch draws its own black. Clear where it is managed, it
// is never seen.
Window& keyboardHolder() {
    static Window holder = 0;
    return holder;
}

// Where the holder was asked to be, and whether sway was told to put it
// there.
struct HolderPlace {
    QPoint at;
    bool told = false;
};

HolderPlace& holderPlace() {
    static HolderPlace place;
    return place;
}

// Sway floats a managed window of a fixed size at its least floating size in
// the output's middle, deaf to the place it asks for and to every move of
// X's, and gives that window the pointer there, whatever its input shape
// (XWayland tells the compositor none): a click over it would reach neither
// the user's window below nor its window manager. Sway's own command moves
// it under the open panel, which takes the pointer there. The answer is read
// before the connection goes: sway drops a command whose sender hung up.
void moveUnderThePanel(Window holder, const QPoint& at) {
    const QString path = qEnvironmentVariable("SWAYSOCK");
    if (path.isEmpty())
        return;
    const QByteArray command = QByteArrayLiteral("[id=") + QByteArray::number(qulonglong(holder)) +
                               "] move absolute position " + QByteArray::number(at.x()) + ' ' +
                               QByteArray::number(at.y());
    QByteArray message("i3-ipc");
    const quint32 header[2] = {quint32(command.size()), 0}; // RUN_COMMAND
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(command);
    auto* socket = new QLocalSocket(qGuiApp);
    const auto done = [socket] { socket->deleteLater(); };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        // The header's 14 bytes and the reply they announce.
        const QByteArray reply = socket->peek(socket->bytesAvailable());
        if (reply.size() < 14)
            return;
        quint32 length = 0;
        std::memcpy(&length, reply.constData() + 6, sizeof length);
        if (reply.size() >= 14 + qsizetype(length))
            socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, done);
    QObject::connect(socket, &QLocalSocket::errorOccurred, socket, done);
    // A sway that never answers holds the connection no longer.
    QTimer::singleShot(5000, socket, done);
    socket->connectToServer(path);
    socket->write(message);
}

QWidget* windowWithId(const QList<QPointer<QWidget>>& windows, xcb_window_t id) {
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->windowHandle() && xcb_window_t(window->winId()) == id)
            return window.data();
    }
    return nullptr;
}

// _NET_WM_STATE and the states of every accessory window: sticky, out of the
// taskbar and the pager.
struct HolderAtoms {
    Atom wmState = 0;
    Atom states[3] = {};
};

const HolderAtoms& atoms(Display* display) {
    static Display* known = nullptr;
    static HolderAtoms atoms;
    if (known != display) {
        char* names[] = {const_cast<char*>("_NET_WM_STATE"), const_cast<char*>("_NET_WM_STATE_STICKY"),
                         const_cast<char*>("_NET_WM_STATE_SKIP_TASKBAR"),
                         const_cast<char*>("_NET_WM_STATE_SKIP_PAGER")};
        Atom values[4] = {};
        XInternAtoms(display, names, 4, False, values);
        atoms = HolderAtoms{values[0], {values[1], values[2], values[3]}};
        known = display;
    }
    return atoms;
}

// Made where it shows, each time: weston places a managed window by where it
// was made.
Window makeKeyboardHolder(Display* display, const QPoint& at) {
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    if (!holderManaged(display)) {
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        return XCreateWindow(display, root, at.x(), at.y(), 1, 1, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    }
    // Managed: clear, unframed, of a fixed size, where it is put.
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &visual))
        return 0;
    attributes.colormap = XCreateColormap(display, root, visual.visual, AllocNone);
    const Window holder = XCreateWindow(display, root, at.x(), at.y(), 1, 1, 0, 32, InputOutput,
                                        visual.visual, CWColormap | CWBackPixel | CWBorderPixel, &attributes);
    XFreeColormap(display, attributes.colormap);
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    const long noFrame[5] = {2, 0, 0, 0, 0}; // decorations: none
    XChangeProperty(display, holder, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(noFrame), 5);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(display, holder, &hints);
    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.x = at.x();
    size.y = at.y();
    size.min_width = size.max_width = 1;
    size.min_height = size.max_height = 1;
    XSetWMNormalHints(display, holder, &size);
    const HolderAtoms& names = atoms(display);
    XChangeProperty(display, holder, names.wmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(names.states), 3);
    // Heard by GrabWatch: the keyboard going elsewhere.
    XSelectInput(display, holder, FocusChangeMask);
    return holder;
}

bool holdsByGrab(const QWidget& window) {
    return DesktopSession::current().wayland && window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

void watchFocusLeavingRoot(Display* display);

void grabKeyboard(Display* display, QWidget& window) {
    const Window id = Window(window.winId());
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    // One grab and one holder at a time: a window of ours that holds them
    // (the open panel's field, as the capture bar opens) hands them over,
    // with the focus to give back at the end, and returning the keyboard
    // later takes nothing from the new one.
    Window handedOver = 0;
    for (const QPointer<QWidget>& other : accessoryWindows()) {
        if (!other || other == &window || !other->property(heldByGrabProperty).toBool())
            continue;
        focused = Window(other->property(previousFocusProperty).toULongLong());
        other->setProperty(heldByGrabProperty, QVariant());
        other->setProperty(previousFocusProperty, QVariant());
        handedOver = std::exchange(keyboardHolder(), Window(0));
    }
    // From a focus of None, as that window manager leaves it, a grab tells
    // the window nothing; from the pointer's root it tells the window it
    // has the focus, which that window manager lets pass.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    if (XGrabKeyboard(display, id, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
        if (handedOver) {
            XUngrabKeyboard(display, CurrentTime);
            XDestroyWindow(display, handedOver);
        }
        XSetInputFocus(display, focused, RevertToPointerRoot, CurrentTime);
        return;
    }
    window.setProperty(heldByGrabProperty, true);
    window.setProperty(previousFocusProperty, qulonglong(focused));
    watchFocusLeavingRoot(display);
    const qreal ratio = window.devicePixelRatioF();
    const QRect frame = window.geometry();
    Window& holder = keyboardHolder();
    const QPoint at(qRound((frame.x() + frame.width() / 2) * ratio), qRound(frame.y() * ratio));
    holder = makeKeyboardHolder(display, at);
    holderPlace() = HolderPlace{at, false};
    if (holder) {
        XStoreName(display, holder, "tallyo keyboard");
        // It takes no pointer of X's: a click X gives it would reach no
        // window. The compositor hears nothing of the shape; sway, which
        // floats it in the output's middle, moves it (moveUnderThePanel()).
        XShapeCombineRectangles(display, holder, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        XMapRaised(display, holder);
    }
    // Gone once the new one is there, so the compositor moves the keyboard
    // between the two and never back to the user's window.
    if (handedOver)
        XDestroyWindow(display, handedOver);
    XFlush(display);
}

// Lets the grab go and the holder with it, the X focus left as it is.
void releaseGrab(Display* display, QWidget& window) {
    window.setProperty(heldByGrabProperty, QVariant());
    XUngrabKeyboard(display, CurrentTime);
    if (Window& holder = keyboardHolder()) {
        XDestroyWindow(display, holder);
        holder = 0;
    }
    XFlush(display);
}

// The compositor gives the keyboard to another window without telling the
// holder; when that window is one of XWayland's, its window manager moves
// the X focus away from the pointer's root (or from a holder it manages and
// focused), and the grab would keep that window's keys. The grab goes then,
// and the window hears it lost the focus.
class GrabWatch final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        Display* display = x11Display();
        if (!display)
            return false;
        if (kind == XCB_FOCUS_IN) {
            // The holder focused: sway has it placed by then, and a command
            // naming it finds it.
            const auto* in = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            HolderPlace& place = holderPlace();
            if (keyboardHolder() && in->event == xcb_window_t(keyboardHolder()) && !place.told &&
                wlrootsManages(display)) {
                place.told = true;
                moveUnderThePanel(keyboardHolder(), place.at);
            }
            return false;
        }
        if (kind != XCB_FOCUS_OUT)
            return false;
        const auto* out = reinterpret_cast<const xcb_focus_out_event_t*>(event);
        // A window manager that manages the holder gives it the X focus and
        // takes it away as the compositor gives the keyboard to another
        // window, of XWayland's or not.
        if (keyboardHolder() && out->event == xcb_window_t(keyboardHolder()) &&
            (out->mode == XCB_NOTIFY_MODE_NORMAL || out->mode == XCB_NOTIFY_MODE_WHILE_GRABBED) &&
            out->detail != XCB_NOTIFY_DETAIL_INFERIOR && out->detail != XCB_NOTIFY_DETAIL_POINTER) {
            releaseGrabs(display);
            return false;
        }
        if (out->event != xcb_window_t(DefaultRootWindow(display)) || out->detail != XCB_NOTIFY_DETAIL_POINTER_ROOT)
            return false;
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        if (focused == None || focused == PointerRoot || focused == keyboardHolder() ||
            windowWithId(accessoryWindows(), xcb_window_t(focused)))
            return false;
        releaseGrabs(display);
        return false;
    }

private:
    static void releaseGrabs(Display* display) {
        for (const QPointer<QWidget>& window : accessoryWindows()) {
            if (window && window->property(heldByGrabProperty).toBool())
                releaseGrab(display, *window);
        }
    }
};

void watchFocusLeavingRoot(Display* display) {
    static GrabWatch grabs;
    static const bool installed = [display] {
        if (qGuiApp)
            qGuiApp->installNativeEventFilter(&grabs);
        // Added to what this client hears of the root already.
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, DefaultRootWindow(display), &attributes))
            XSelectInput(display, DefaultRootWindow(display), attributes.your_event_mask | FocusChangeMask);
        return true;
    }();
    (void)installed;
}

void ungrabKeyboard(Display* display, QWidget& window) {
    if (!window.property(heldByGrabProperty).toBool())
        return;
    window.setProperty(heldByGrabProperty, QVariant());
    XUngrabKeyboard(display, CurrentTime);
    // The X focus as that window manager had it; the compositor gives the
    // keyboard back once the holder goes.
    Window previous = Window(window.property(previousFocusProperty).toULongLong());
    window.setProperty(previousFocusProperty, QVariant());
    XErrorTrap trap(display); // that window may be gone
    XWindowAttributes attributes;
    if (previous != None && previous != PointerRoot &&
        !(XGetWindowAttributes(display, previous, &attributes) && attributes.map_state == IsViewable))
        previous = None;
    XSetInputFocus(display, previous, RevertToPointerRoot, CurrentTime);
    if (Window& holder = keyboardHolder()) {
        XDestroyWindow(display, holder);
        holder = 0;
    }
    XFlush(display);
}

} // namespace

void setAcceptsKeyboard(QWidget& window, bool accepts) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    if (flags == window.windowFlags())
        return;
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(flags);
}

bool acceptsKeyboard(const QWidget& window) {
    return !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

void takeKeyboard(QWidget& window) {
    setAcceptsKeyboard(window, true);
    Display* display = x11Display();
    if (display && window.windowHandle() && window.isVisible() && holdsByGrab(window)) {
        if (!window.property(heldByGrabProperty).toBool())
            grabKeyboard(display, window);
        return;
    }
    if (display && window.windowHandle() && window.isVisible()) {
        const Window id = Window(window.winId());
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        if (focused != id && focused != None && focused != PointerRoot)
            window.setProperty(previousFocusProperty, qulonglong(focused));
        // Qt would ask with the time of the last event it saw, and the
        // server ignores that when another window was focused since; a hot
        // key reaches another connection, so Qt may have seen nothing.
        XSetInputFocus(display, id, RevertToPointerRoot, CurrentTime);
        XFlush(display);
    }
    window.activateWindow();
}

void returnKeyboard(QWidget& window) {
    setAcceptsKeyboard(window, false);
    Display* display = x11Display();
    if (display && window.windowHandle() && holdsByGrab(window)) {
        ungrabKeyboard(display, window);
        return;
    }
    const Window previous = Window(window.property(previousFocusProperty).toULongLong());
    window.setProperty(previousFocusProperty, QVariant());
    if (!display || !window.windowHandle())
        return;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    if (focused != Window(window.winId()))
        return; // someone took it already
    XWindowAttributes attributes;
    const bool shown = previous != 0 && XGetWindowAttributes(display, previous, &attributes) &&
                       attributes.map_state == IsViewable;
    // On a Wayland session X's focus was none when a Wayland window had the
    // keyboard, and X cannot name that window: the compositor gives it the
    // keyboard back once ours goes. The pointer's root, set now, would have
    // it give the keyboard to no window at all (mutter does).
    if (!shown && DesktopSession::current().wayland)
        return;
    XSetInputFocus(display, shown ? previous : PointerRoot, RevertToPointerRoot, CurrentTime);
    XFlush(display);
}
