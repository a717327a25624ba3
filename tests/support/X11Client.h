#pragma once

// A second X client for the tests that need a real X server: it types
// through XTest, grabs keys and sets window properties as a window manager
// or another application would. Include after Qt and GoogleTest headers
// (Xlib's macros).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Whether the test runs against the fixture's Xvfb (tests/support/xvfb.sh).
inline bool hasTestDisplay() {
    return qEnvironmentVariable("TALLYO_TEST_X11") == u"1";
}

// Whether a window manager (openbox) runs on that display (xvfb.sh --wm).
inline bool hasTestWindowManager() {
    return qEnvironmentVariable("TALLYO_TEST_WM") == u"1";
}

// Runs the event loop until `condition` holds or `timeoutMs` passed.
// Where the pointer is on `display`'s screen, in root coordinates.
inline QPoint pointerOn(Display* display) {
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int winX = 0;
    int winY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

// The display's keymap with every key but the modifiers taken out (as a
// virtual keyboard's can be), while it lives; the keymap is put back after.
class BareKeymap {
public:
    explicit BareKeymap(Display* display) : display_(display) {
        XDisplayKeycodes(display_, &minCode_, &maxCode_);
        saved_ = XGetKeyboardMapping(display_, KeyCode(minCode_), count(), &perCode_);
        if (!saved_)
            return;
        std::vector<KeySym> bare(saved_, saved_ + count() * perCode_);
        for (KeySym& sym : bare) {
            if (!IsModifierKey(sym))
                sym = NoSymbol;
        }
        XChangeKeyboardMapping(display_, minCode_, perCode_, bare.data(), count());
        XSync(display_, False);
    }
    ~BareKeymap() {
        if (!saved_)
            return;
        XChangeKeyboardMapping(display_, minCode_, perCode_, saved_, count());
        XFree(saved_);
        XSync(display_, False);
    }
    BareKeymap(const BareKeymap&) = delete;
    BareKeymap& operator=(const BareKeymap&) = delete;
    // False where the keymap could not be read.
    bool made() const { return saved_ != nullptr; }

private:
    int count() const { return maxCode_ - minCode_ + 1; }
    Display* display_;
    int minCode_ = 0;
    int maxCode_ = 0;
    int perCode_ = 0;
    KeySym* saved_ = nullptr;
};

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Whether what is sampled has stayed the same for a while. A growing window
// stalled on one frame under load looks still for a few samples; it does
// not for long.
template <typename T>
class Stillness {
public:
    explicit Stillness(int forMs = 300) : forMs_(forMs) {}
    bool sample(const T& now) {
        if (!last_ || !(*last_ == now)) {
            last_ = now;
            since_.start();
            return false;
        }
        return since_.elapsed() >= forMs_;
    }

private:
    int forMs_;
    std::optional<T> last_;
    QElapsedTimer since_;
};

class X11Client {
public:
    X11Client() : display(XOpenDisplay(nullptr)), root(display ? DefaultRootWindow(display) : 0) {}
    ~X11Client() {
        if (display)
            XCloseDisplay(display);
    }
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    // Presses the keys in order, then releases them in reverse.
    void type(std::initializer_list<KeySym> keys) const {
        std::vector<KeyCode> codes;
        for (KeySym key : keys)
            codes.push_back(XKeysymToKeycode(display, key));
        for (KeyCode code : codes)
            XTestFakeKeyEvent(display, code, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            XTestFakeKeyEvent(display, *it, False, CurrentTime);
        XSync(display, False);
    }

    // A passive grab of this client; false when the server refused it.
    bool grab(KeySym key, unsigned int modifiers) const {
        refused() = false;
        XSync(display, False);
        auto* old = XSetErrorHandler([](Display*, XErrorEvent*) {
            refused() = true;
            return 0;
        });
        XGrabKey(display, XKeysymToKeycode(display, key), modifiers, root, False, GrabModeAsync,
                 GrabModeAsync);
        XSync(display, False);
        XSetErrorHandler(old);
        return !refused();
    }
    void ungrab(KeySym key, unsigned int modifiers) const {
        XUngrabKey(display, XKeysymToKeycode(display, key), modifiers, root);
        XSync(display, False);
    }

    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

    void setLongs(Window window, const char* property, Atom type,
                  const std::vector<unsigned long>& values) const {
        XChangeProperty(display, window, atom(property), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
        XSync(display, False);
    }
    void remove(Window window, const char* property) const {
        XDeleteProperty(display, window, atom(property));
        XSync(display, False);
    }
    std::vector<unsigned long> longs(Window window, const char* property, Atom type) const {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display, window, atom(property), 0, 1024, False, type, &actual, &format,
                               &count, &remaining, &data) == Success &&
            data) {
            if (format == 32) {
                const auto* items = reinterpret_cast<const unsigned long*>(data);
                values.assign(items, items + count);
            }
            XFree(data);
        }
        return values;
    }

    // Whether the atom-list property holds the atom named `value`.
    bool hasAtom(Window w, const char* property, const char* value) const {
        const auto atoms = longs(w, property, XA_ATOM);
        return std::find(atoms.begin(), atoms.end(), atom(value)) != atoms.end();
    }
    // Whether the window asks the window manager for keyboard input.
    bool takesInput(Window w) const {
        XWMHints* hints = XGetWMHints(display, w);
        const bool input = !hints || !(hints->flags & InputHint) || hints->input;
        if (hints)
            XFree(hints);
        return input;
    }

    // The child of the root that holds `w`: its frame under a reparenting
    // window manager, else `w` itself; 0 when it is gone.
    Window topLevel(Window w) const {
        for (;;) {
            Window rootReturn = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, w, &rootReturn, &parent, &children, &count))
                return 0;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                return w;
            w = parent;
        }
    }
    // The window's children, bottom first.
    std::vector<Window> children(Window w) const {
        Window rootReturn = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, w, &rootReturn, &parent, &list, &count)) {
            found.assign(list, list + count);
            if (list)
                XFree(list);
        }
        return found;
    }
    // Where the window's top level sits among the root's children, bottom
    // first; -1 when it is not there.
    int stackIndex(Window w) const {
        const std::vector<Window> tops = children(root);
        const auto at = std::find(tops.begin(), tops.end(), topLevel(w));
        return at == tops.end() ? -1 : int(at - tops.begin());
    }
    // The root's child the pointer is over; 0 for none.
    Window topLevelUnderPointer() const {
        Window rootReturn = 0;
        Window child = 0;
        int rootX = 0;
        int rootY = 0;
        int x = 0;
        int y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        return child;
    }
    // The first window below `from` (depth first) whose WM_CLASS class is
    // `resClass`, as another program's window is found; 0 for none.
    Window findClass(Window from, const char* resClass) const {
        for (const Window w : children(from)) {
            XClassHint hint{};
            if (XGetClassHint(display, w, &hint)) {
                const bool match = hint.res_class && std::strcmp(hint.res_class, resClass) == 0;
                XFree(hint.res_name);
                XFree(hint.res_class);
                if (match)
                    return w;
            }
            if (const Window inside = findClass(w, resClass))
                return inside;
        }
        return 0;
    }
    bool viewable(Window w) const {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable;
    }
    // Whether the process `pid` has a window of its own on the screen.
    bool showsWindowOf(qint64 pid) const {
        for (const Window w : children(root)) {
            const auto pids = longs(w, "_NET_WM_PID", XA_CARDINAL);
            if (!pids.empty() && pids.front() == static_cast<unsigned long>(pid) && viewable(w))
                return true;
        }
        return false;
    }

    void moveTo(int x, int y) const {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
    }
    // A left click at (x, y) in root coordinates.
    void click(int x, int y) const {
        moveTo(x, y);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    // Whether an event of `type` reaches `w` (which selected it) within
    // `timeoutMs`, with the program's event loop running meanwhile.
    bool receives(Window w, int type, int timeoutMs = 2000) const {
        XEvent event;
        return waitUntil([&] { return XCheckTypedWindowEvent(display, w, type, &event) == True; }, timeoutMs);
    }
    // Asks the window manager to make `w` the active window.
    void activate(Window w) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager: no focus-stealing rule applies
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    }

    // A mapped window of another application.
    // `events` are selected before it is mapped; `states` are _NET_WM_STATE
    // atoms it asks for when mapped.
    Window window(int x, int y, int width, int height, unsigned long pid, const char* className,
                  long events = NoEventMask, std::initializer_list<const char*> states = {}) const {
        const Window w = XCreateSimpleWindow(display, root, x, y, unsigned(width), unsigned(height), 0, 0, 0);
        XSelectInput(display, w, events);
        setLongs(w, "_NET_WM_PID", XA_CARDINAL, {pid});
        if (states.size() > 0) {
            std::vector<unsigned long> atoms;
            for (const char* state : states)
                atoms.push_back(atom(state));
            setLongs(w, "_NET_WM_STATE", XA_ATOM, atoms);
        }
        // Placed where asked, not where the window manager would put it.
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = width;
        hints.height = height;
        XSetWMNormalHints(display, w, &hints);
        XClassHint hint{const_cast<char*>(className), const_cast<char*>(className)};
        XSetClassHint(display, w, &hint);
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }

    Display* display;
    Window root;

private:
    static bool& refused() {
        static bool value = false;
        return value;
    }
};
