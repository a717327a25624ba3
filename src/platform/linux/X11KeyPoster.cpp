#include "platform/KeyPoster.h"

#include "platform/linux/XErrorTrap.h"

#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class X11KeyPoster final : public KeyPoster {
public:
    X11KeyPoster() = default;
    ~X11KeyPoster() override {
        if (display_)
            XCloseDisplay(display_);
    }

    std::optional<quint64> activeWindow() const override {
        if (!display())
            return std::nullopt;
        const Window root = DefaultRootWindow(display());
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window active = 0;
        XErrorTrap trap(display());
        if (XGetWindowProperty(display(), root, XInternAtom(display(), "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            active = Window(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        if (active == 0) {
            // No window manager: whoever has the input focus.
            int revert = 0;
            XGetInputFocus(display(), &active, &revert);
            if (active == PointerRoot || active == None)
                active = 0;
        }
        if (trap.sync() || active == 0)
            return std::nullopt;
        return quint64(active);
    }

    bool activate(quint64 id) override {
        if (!display())
            return false;
        const Window window = Window(id);
        XErrorTrap trap(display());
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display(), window, &attributes) || trap.sync() ||
            attributes.map_state != IsViewable)
            return false;
        const Window root = DefaultRootWindow(display());
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display(), "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager: obeyed without focus-stealing checks
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSetInputFocus(display(), window, RevertToPointerRoot, CurrentTime);
        if (trap.sync())
            return false;
        // The window manager answers on its own time.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (hasFocus(window))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    bool canPostKeys() const override {
        if (!display())
            return false;
        int event = 0, error = 0, major = 0, minor = 0;
        return XTestQueryExtension(display(), &event, &error, &major, &minor);
    }

    bool postPaste() override {
        if (!canPostKeys())
            return false;
        const KeyCode control = XKeysymToKeycode(display(), XK_Control_L);
        const KeyCode v = XKeysymToKeycode(display(), XK_v);
        if (!control || !v)
            return false;
        XErrorTrap trap(display());
        XTestFakeKeyEvent(display(), control, True, CurrentTime);
        XTestFakeKeyEvent(display(), v, True, CurrentTime);
        XTestFakeKeyEvent(display(), v, False, CurrentTime);
        XTestFakeKeyEvent(display(), control, False, CurrentTime);
        return !trap.sync();
    }

private:
    // The focus is on the window or inside it.
    bool hasFocus(Window window) const {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display(), &focused, &revert);
        while (focused != 0 && focused != PointerRoot) {
            if (focused == window)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display(), focused, &root, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            if (parent == root)
                break;
            focused = parent;
        }
        // A window manager may focus the frame around the window.
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XGetInputFocus(display(), &focused, &revert);
        if (!XQueryTree(display(), window, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        return parent != root && focused == parent;
    }

    // Opened at the first use: nothing of it is needed to start.
    Display* display() const {
        if (!opened_) {
            opened_ = true;
            display_ = XOpenDisplay(nullptr);
        }
        return display_;
    }

    mutable Display* display_ = nullptr;
    mutable bool opened_ = false;
};

} // namespace

KeyPoster& KeyPoster::system() {
    static X11KeyPoster poster;
    return poster;
}
