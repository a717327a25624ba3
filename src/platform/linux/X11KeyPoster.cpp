#include "platform/KeyPoster.h"

#include "platform/OnDemandLibrary.h"

#include "platform/linux/XErrorTrap.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QThread>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// XTest's client library, opened at the first use (see platform/OnDemandLibrary.h).
#define XTEST_FUNCTIONS(X) X(XTestQueryExtension) X(XTestFakeKeyEvent)
TALLYO_ON_DEMAND_LIBRARY(XTestLibrary, "libXtst.so.6", XTEST_FUNCTIONS)

const XTestLibrary& xtest() {
    return XTestLibrary::get();
}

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
        return xtest().complete && xtest().XTestQueryExtension(display(), &event, &error, &major, &minor);
    }

    bool postPaste() override {
        if (!canPostKeys())
            return false;
        const KeyCode control = XKeysymToKeycode(display(), XK_Control_L);
        const KeyCode v = XKeysymToKeycode(display(), XK_v);
        if (!control || !v)
            return false;
        XErrorTrap trap(display());
        xtest().XTestFakeKeyEvent(display(), control, True, CurrentTime);
        xtest().XTestFakeKeyEvent(display(), v, True, CurrentTime);
        xtest().XTestFakeKeyEvent(display(), v, False, CurrentTime);
        xtest().XTestFakeKeyEvent(display(), control, False, CurrentTime);
        return !trap.sync();
    }

    bool postText(const QString& text) override {
        if (text.isEmpty())
            return true;
        if (!canPostKeys())
            return false;
        const QList<KeyCode> spare = spareKeyCodes();
        if (spare.isEmpty())
            return false;
        QList<QString> chunks;
        for (qsizetype start = 0; start < text.size(); start += chunkUnits)
            chunks.append(text.mid(start, chunkUnits));
        bool posted = false;
        // The codes are mapped before any key of a batch is typed and stay so
        // until its end: a client reads each key with the map it had when the
        // key was pressed, however late it looks the map up. A new batch
        // starts only when the spare codes run out.
        for (qsizetype first = 0; first < chunks.size();) {
            QHash<uint, KeyCode> codes;
            qsizetype last = first;
            for (; last < chunks.size(); ++last) {
                QHash<uint, KeyCode> more = codes;
                for (uint point : chunks.at(last).toUcs4())
                    if (!more.contains(point))
                        more.insert(point, 0);
                if (more.size() > spare.size() && last > first)
                    break;
                codes = more;
            }
            qsizetype next = 0;
            for (auto it = codes.begin(); it != codes.end() && next < spare.size(); ++it) {
                it.value() = spare.at(next++);
                mapCode(it.value(), keysymFor(it.key()));
            }
            XSync(display(), False);
            QThread::msleep(mapSettleMs);
            for (qsizetype c = first; c < last; ++c) {
                for (uint point : chunks.at(c).toUcs4()) {
                    const KeyCode code = codes.value(point, 0);
                    if (code == 0)
                        continue; // more distinct characters in one chunk than spare codes
                    XErrorTrap trap(display());
                    xtest().XTestFakeKeyEvent(display(), code, True, CurrentTime);
                    xtest().XTestFakeKeyEvent(display(), code, False, CurrentTime);
                    posted |= !trap.sync();
                }
                QThread::msleep(8);
            }
            // The password's characters must not stay readable in the keymap;
            // the last keys are given a moment to be read first.
            QThread::msleep(mapSettleMs * 2);
            for (KeyCode code : std::as_const(codes))
                if (code)
                    mapCode(code, NoSymbol);
            XSync(display(), False);
            first = last;
        }
        return posted;
    }

    bool postTab() override {
        if (!canPostKeys())
            return false;
        const KeyCode tab = XKeysymToKeycode(display(), XK_Tab);
        if (!tab)
            return false;
        XErrorTrap trap(display());
        xtest().XTestFakeKeyEvent(display(), tab, True, CurrentTime);
        xtest().XTestFakeKeyEvent(display(), tab, False, CurrentTime);
        const bool posted = !trap.sync();
        QThread::msleep(30);
        return posted;
    }

private:
    static constexpr qsizetype chunkUnits = 16;
    // Time for clients to take in a changed keymap.
    static constexpr int mapSettleMs = 25;

    static KeySym keysymFor(uint point) {
        // Latin-1 has keysyms of its own value; the rest of Unicode is offset.
        if ((point >= 0x20 && point <= 0x7e) || (point >= 0xa0 && point <= 0xff))
            return KeySym(point);
        return KeySym(0x1000000 + point);
    }

    // Key codes that the keymap leaves without any symbol.
    QList<KeyCode> spareKeyCodes() const {
        int low = 0, high = 0;
        XDisplayKeycodes(display(), &low, &high);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display(), KeyCode(low), high - low + 1, &perCode);
        QList<KeyCode> spare;
        if (!map)
            return spare;
        for (int code = low; code <= high; ++code) {
            const KeySym* syms = map + (code - low) * perCode;
            if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
                spare.append(KeyCode(code));
        }
        XFree(map);
        return spare;
    }

    void mapCode(KeyCode code, KeySym symbol) {
        // The same symbol with and without Shift, so a held modifier does not change it.
        KeySym symbols[2] = {symbol, symbol};
        XErrorTrap trap(display());
        XChangeKeyboardMapping(display(), code, 2, symbols, 1);
        (void)trap.sync();
    }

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
