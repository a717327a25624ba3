/* The lower yardstick for bench/idle.py: a plain Xlib program that wakes as
 * often as tallyo does at rest and shows each frame by one copy of a pixmap
 * already on the server (no pixels sent), on a 32-bit window. Below this no
 * resting animation can go on this machine.
 *
 *     XlibFloor HZ [W×H/EVERY ...]
 *
 * wakes HZ times a second, on the multiples of the period on the monotonic
 * clock; each W×H/EVERY copies one of ten W × H pixmaps onto the window on
 * every EVERY-th wake-up, all the wake-up's copies in one write. */

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { maxFrames = 8, kept = 10 };

struct Frame {
    unsigned width, height;
    int every;
    Pixmap pixmaps[kept];
};

static int64_t nowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int main(int argc, char** argv) {
    const int hz = argc > 1 ? atoi(argv[1]) : 0;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XVisualInfo info;
    if (!XMatchVisualInfo(display, screen, 32, TrueColor, &info)) {
        fprintf(stderr, "no 32-bit visual\n");
        return 1;
    }
    XSetWindowAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.colormap = XCreateColormap(display, RootWindow(display, screen), info.visual, AllocNone);
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, 200, 60, 0, 32, InputOutput, info.visual,
                      CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display, window);
    /* No GraphicsExpose or NoExpose event for each copy. */
    XGCValues values;
    values.graphics_exposures = False;
    GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);

    struct Frame frames[maxFrames];
    int count = 0;
    for (int i = 2; i < argc && count < maxFrames; ++i) {
        struct Frame* frame = &frames[count];
        frame->every = 1;
        if (sscanf(argv[i], "%ux%u/%d", &frame->width, &frame->height, &frame->every) < 2 || !frame->width ||
            !frame->height)
            continue;
        if (frame->every < 1)
            frame->every = 1;
        /* Ten frames sent once, each a different shade. */
        uint32_t* pixels = malloc((size_t)frame->width * frame->height * 4);
        for (int k = 0; k < kept; ++k) {
            const uint32_t pixel = 0x80000000u | (uint32_t)(0x10 * k) << 16 | 0x2010;
            for (size_t p = 0; p < (size_t)frame->width * frame->height; ++p)
                pixels[p] = pixel;
            XImage* image = XCreateImage(display, info.visual, 32, ZPixmap, 0, (char*)pixels, frame->width,
                                         frame->height, 32, 0);
            frame->pixmaps[k] = XCreatePixmap(display, window, frame->width, frame->height, 32);
            XPutImage(display, frame->pixmaps[k], gc, image, 0, 0, 0, 0, frame->width, frame->height);
            image->data = NULL;
            XDestroyImage(image);
        }
        free(pixels);
        ++count;
    }
    XSync(display, False);
    printf("tallyo-mark painted %lld\n", (long long)nowNs());
    fflush(stdout);

    const int64_t period = hz > 0 ? 1000000000 / hz : 0;
    int64_t due = period ? (nowNs() / period + 1) * period : 0;
    long wakes = 0;
    struct pollfd fd = {.fd = ConnectionNumber(display), .events = POLLIN};
    for (;;) {
        int timeout = -1;
        if (period) {
            const int64_t left = due - nowNs();
            timeout = left > 0 ? (int)((left + 999999) / 1000000) : 0;
        }
        const int ready = poll(&fd, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return 1;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        if (!period || nowNs() < due)
            continue;
        due += period;
        ++wakes;
        int copied = 0;
        for (int i = 0; i < count; ++i) {
            const struct Frame* frame = &frames[i];
            if (wakes % frame->every != 0)
                continue;
            XCopyArea(display, frame->pixmaps[(wakes / frame->every) % kept], window, gc, 0, 0, frame->width,
                      frame->height, 0, 0);
            copied = 1;
        }
        if (copied)
            XFlush(display);
    }
}
