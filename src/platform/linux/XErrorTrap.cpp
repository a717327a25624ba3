/*
 * Xlib has one error handler per process, so live traps form a chain from the innermost outwards,
 * and the handler gives each error to the nearest trap on its display. Traps must end in reverse
 * order of their making, since each puts back the handler and trap it found.
 */
#include "platform/linux/XErrorTrap.h"

#include <X11/Xlib.h>

namespace {
XErrorTrap* activeTrap = nullptr;
} // namespace

XErrorTrap::XErrorTrap(Display* display) : display_(display), outer_(activeTrap) {
    // Answers to requests made before the trap belong to whoever made them.
    XSync(display_, False);
    activeTrap = this;
    previous_ = reinterpret_cast<int (*)(Display*, void*)>(
        XSetErrorHandler(reinterpret_cast<XErrorHandler>(&XErrorTrap::handle)));
}

XErrorTrap::~XErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
    activeTrap = outer_;
}

bool XErrorTrap::sync() {
    XSync(display_, False);
    return errorCode_ != 0;
}

int XErrorTrap::handle(Display* display, void* event) {
    const auto* error = static_cast<const XErrorEvent*>(event);
    for (XErrorTrap* trap = activeTrap; trap; trap = trap->outer_) {
        if (trap->display_ == display) {
            if (trap->errorCode_ == 0)
                trap->errorCode_ = error->error_code;
            return 0;
        }
    }
    // Another connection's error: whatever handled errors before us decides.
    XErrorTrap* outermost = activeTrap;
    // An inner trap's previous_ is this very handler, and calling it would recurse without end.
    // Only the outermost trap holds the handler from before.
    while (outermost && outermost->outer_)
        outermost = outermost->outer_;
    if (outermost && outermost->previous_)
        return outermost->previous_(display, event);
    return 0;
}
