#include "platform/linux/XScreenSaverIdleTime.h"

#include "platform/OnDemandLibrary.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The screen saver extension's client library, opened at the first use (see platform/OnDemandLibrary.h).
#define SCREENSAVER_FUNCTIONS(X) X(XScreenSaverQueryExtension) X(XScreenSaverAllocInfo) X(XScreenSaverQueryInfo)
TALLYO_ON_DEMAND_LIBRARY(ScreenSaverLibrary, "libXss.so.1", SCREENSAVER_FUNCTIONS)

const ScreenSaverLibrary& screenSaver() {
    return ScreenSaverLibrary::get();
}

} // namespace

XScreenSaverIdleTime::XScreenSaverIdleTime(std::optional<QByteArray> displayName)
    : displayName_(std::move(displayName)) {}

XScreenSaverIdleTime::~XScreenSaverIdleTime() {
    if (display_)
        XCloseDisplay(display_);
}

double XScreenSaverIdleTime::idleSeconds() const {
    std::call_once(opened_, [this] {
        display_ = XOpenDisplay(displayName_ ? displayName_->constData() : nullptr);
        int eventBase = 0;
        int errorBase = 0;
        hasExtension_ = display_ && screenSaver().complete && screenSaver().XScreenSaverQueryExtension(display_, &eventBase, &errorBase);
    });
    if (!hasExtension_)
        return 0.0;
    std::lock_guard lock(mutex_);
    XScreenSaverInfo* info = screenSaver().XScreenSaverAllocInfo();
    if (!info)
        return 0.0;
    double seconds = 0.0;
    if (screenSaver().XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info))
        seconds = double(info->idle) / 1000.0;
    XFree(info);
    return seconds;
}

IdleTime& IdleTime::system() {
    // Kept for the life of the process: the display stays open.
    static auto* idle = new XScreenSaverIdleTime();
    return *idle;
}
