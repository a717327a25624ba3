/*
 * Posts one read for events Xlib already holds.
 */
#include "platform/linux/X11QueuedEvents.h"

#include <QObject>

#include <X11/Xlib.h>

void X11QueuedEvents::readSoon() const {
    if (!display_ || queued_ || XQLength(display_) == 0)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        owner_,
        [this] {
            // Cleared first, so events read_() leaves queued can post another.
            queued_ = false;
            read_();
        },
        Qt::QueuedConnection);
}
