/*
 * Keeps the display awake by suspending the screen saver and switching off DPMS over a private X
 * connection. suspend() opens it, resume() undoes both and closes it, so an open connection is
 * itself the suspended state and repeating either call does nothing.
 */
#include "platform/linux/X11DisplaySleep.h"

#include "platform/OnDemandLibrary.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The screen saver extension's client library, opened at the first use (see platform/OnDemandLibrary.h).
#define SCREENSAVER_FUNCTIONS(X) X(XScreenSaverQueryExtension) X(XScreenSaverSuspend)
TALLYO_ON_DEMAND_LIBRARY(ScreenSaverLibrary, "libXss.so.1", SCREENSAVER_FUNCTIONS)

const ScreenSaverLibrary& screenSaver() {
    return ScreenSaverLibrary::get();
}

} // namespace

X11DisplaySleep::X11DisplaySleep(std::optional<QByteArray> displayName)
    : displayName_(std::move(displayName)) {}

X11DisplaySleep::~X11DisplaySleep() {
    resume();
}

bool X11DisplaySleep::suspend() {
    if (display_)
        return true;
    display_ = XOpenDisplay(displayName_ ? displayName_->constData() : nullptr);
    if (!display_)
        return false;
    int event = 0;
    int error = 0;
    const bool saver = screenSaver().complete && screenSaver().XScreenSaverQueryExtension(display_, &event, &error);
    const bool dpms = DPMSQueryExtension(display_, &event, &error) && DPMSCapable(display_);
    // With neither extension usable there is nothing to hold, so the connection is closed and a
    // later suspend() starts afresh.
    if (!saver && !dpms) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return false;
    }
    if (saver)
        screenSaver().XScreenSaverSuspend(display_, True);
    dpmsWasEnabled_ = false;
    if (dpms) {
        CARD16 level = 0;
        BOOL enabled = False;
        // Only DPMS found enabled is switched off and remembered; if it was off already, resume()
        // leaves it off.
        if (DPMSInfo(display_, &level, &enabled) && enabled) {
            dpmsWasEnabled_ = true;
            DPMSDisable(display_);
        }
    }
    // Pushes out the buffered requests, since this connection may see no other call until
    // resume().
    XSync(display_, False);
    return true;
}

void X11DisplaySleep::resume() {
    if (!display_)
        return;
    int event = 0;
    int error = 0;
    if (screenSaver().complete && screenSaver().XScreenSaverQueryExtension(display_, &event, &error))
        screenSaver().XScreenSaverSuspend(display_, False);
    if (dpmsWasEnabled_)
        DPMSEnable(display_);
    dpmsWasEnabled_ = false;
    XCloseDisplay(display_);
    display_ = nullptr;
}

DisplaySleep& DisplaySleep::system() {
    static X11DisplaySleep sleep;
    return sleep;
}
