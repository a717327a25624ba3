/*
 * Fills gaps in the X keymap for a while: the constructor puts each missing key symbol on a free
 * key code and notes the code, and the destructor writes NoSymbol back to the noted codes before
 * it closes the connection. Both use the one connection kept in display_. ok_ ends up true only if
 * the display opened and each name was known and found a place.
 */
#include "SpareKeys.h"

#include <X11/Xlib.h>

SpareKeys::SpareKeys(const QStringList& keysyms) {
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    if (!display)
        return;
    int low = 0;
    int high = 0;
    XDisplayKeycodes(display, &low, &high);
    ok_ = true;
    for (const QString& name : keysyms) {
        KeySym sym = XStringToKeysym(name.toLatin1().constData());
        if (sym == NoSymbol) {
            ok_ = false;
            continue;
        }
        // A symbol the keymap already has needs no code, and the destructor must leave its code
        // alone.
        if (XKeysymToKeycode(display, sym) != 0)
            continue;
        bool mapped = false;
        // Goes from the highest code down and stops at the first free one, passing over codes this
        // object has already taken.
        for (int code = high; code >= low && !mapped; --code) {
            if (codes_.contains(code))
                continue;
            int per = 0;
            KeySym* syms = XGetKeyboardMapping(display, KeyCode(code), 1, &per);
            const bool spare = syms && syms[0] == NoSymbol;
            if (syms)
                XFree(syms);
            if (spare) {
                XChangeKeyboardMapping(display, code, 1, &sym, 1);
                codes_ << code;
                mapped = true;
            }
        }
        ok_ = ok_ && mapped;
    }
    // Changing the mapping only queues a request; this waits until the server has handled them
    // all, so the symbols are in place when the constructor returns.
    XSync(display, False);
}

SpareKeys::~SpareKeys() {
    auto* display = static_cast<Display*>(display_);
    if (!display)
        return;
    for (const int code : codes_) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display, code, 1, &none, 1);
    }
    XCloseDisplay(display);
}
