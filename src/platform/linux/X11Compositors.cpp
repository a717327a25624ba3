#include "platform/linux/X11Compositors.h"

#include "platform/linux/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace x11accessory {

// The name the compositor's window manager for XWayland gives itself.
QByteArray windowManagerName(Display* display) {
    static const QByteArray wmName = [display] {
        const Window root = DefaultRootWindow(display);
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        auto read = [&](Window window, Atom property, Atom type) {
            QByteArray value;
            Atom actual = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actual, &format, &count,
                                   &remaining, &data) == Success &&
                data) {
                if (actual == type)
                    value = QByteArray(reinterpret_cast<const char*>(data),
                                       int(format == 32 ? count * sizeof(long) : count));
                XFree(data);
            }
            return value;
        };
        const QByteArray checked = read(root, check, XA_WINDOW);
        if (checked.size() < int(sizeof(long)))
            return QByteArray();
        XErrorTrap trap(display); // a window manager that went
        return read(Window(*reinterpret_cast<const long*>(checked.constData())), name, utf8);
    }();
    return wmName;
}

// Whether the compositor's window manager for XWayland is weston's.
bool westonManages(Display* display) {
    return windowManagerName(display) == "Weston WM";
}

// Whether the compositor's window manager for XWayland is wlroots' (sway's).
bool wlrootsManages(Display* display) {
    return windowManagerName(display) == "wlroots wm";
}

// Whether the holder is a window the compositor's window manager for
// XWayland manages: weston's, mutter's (GNOME's), which never focus an
// unmanaged one, and wlroots' (sway's), where focusing the user's window
// again must be a change it hears. Sway floats it at its least floating
// size, clear, in the output's middle.
bool holderManaged(Display* display) {
    const QByteArray name = windowManagerName(display);
    return westonManages(display) || wlrootsManages(display) || name == "Mutter" || name == "GNOME Shell";
}

} // namespace x11accessory
