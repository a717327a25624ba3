#pragma once

struct _XDisplay;

// Catches the X errors that requests on one display cause while it lives, so
// a refused grab or a vanished window is an answer instead of the end of the
// process (Xlib's default handler exits). Main thread only; traps on
// different displays may be nested.
//
//     XErrorTrap trap(display);
//     XGrabKey(display, ...);
//     if (trap.sync()) ... // the server refused
class XErrorTrap {
public:
    explicit XErrorTrap(_XDisplay* display);
    // Waits for the server's answers to every request made inside the trap.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server's answers so far; true when any request made on
    // the display since the trap (or the last reset) failed.
    bool sync();
    // The X error code of the first failure since the last reset; 0 for none.
    int errorCode() const { return errorCode_; }
    void reset() { errorCode_ = 0; }

private:
    static int handle(_XDisplay* display, void* event);

    _XDisplay* display_;
    int errorCode_ = 0;
    int (*previous_)(_XDisplay*, void*) = nullptr;
    XErrorTrap* outer_ = nullptr;
};
