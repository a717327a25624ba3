/*
 * Remembers one display as pending and flushes it when the event dispatcher is about to block or
 * wakes, so calls in between share one XFlush.
 */
#include "platform/linux/X11FlushSoon.h"

#include <QAbstractEventDispatcher>
#include <QObject>

#include <X11/Xlib.h>

void x11FlushSoon(Display* display) {
    static Display* pending = nullptr;
    static bool watched = false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) {
        XFlush(display);
        return;
    }
    // There is room for one pending display, so another's requests are flushed before it is
    // replaced.
    if (pending && pending != display)
        XFlush(pending);
    pending = display;
    if (watched)
        return;
    watched = true;
    const auto flush = [] {
        if (Display* d = pending) {
            pending = nullptr;
            XFlush(d);
        }
    };
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, flush);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, flush);
}
