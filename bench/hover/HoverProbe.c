// Moves the pointer into the notch's top band and reports, for each try, the
// milliseconds until the notch window's first new shape (the first frame of
// the opening on a server without a compositor, where every frame sets the
// window's bounding shape).
//
//   HoverProbe WINDOW-ID BAND-X BAND-Y FROM-X FROM-Y TRIES
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void move(Display* d, int x, int y) {
    XTestFakeMotionEvent(d, 0, x, y, CurrentTime);
    XFlush(d);
}

// Waits up to `ms` for a shape change of `w`; returns its time or -1.
static double next_shape(Display* d, int base, double ms) {
    const double end = now_ms() + ms;
    while (now_ms() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            // The bounding shape is what is drawn; the input shape follows
            // the pointer and says nothing about frames.
            if (e.type == base + ShapeNotify && ((XShapeEvent*)&e)->kind == ShapeBounding)
                return now_ms();
        }
        usleep(500);
    }
    return -1;
}

// Lets the shape settle: no change for `quiet` ms.
static void settle(Display* d, int base, double quiet) {
    while (next_shape(d, base, quiet) >= 0) {
    }
}

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: %s WINDOW-ID BAND-X BAND-Y FROM-X FROM-Y TRIES\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 1;
    const Window w = (Window)strtoul(argv[1], NULL, 0);
    const int bx = atoi(argv[2]), by = atoi(argv[3]), fx = atoi(argv[4]), fy = atoi(argv[5]);
    const int tries = atoi(argv[6]);
    int base = 0, error = 0;
    if (!XShapeQueryExtension(d, &base, &error))
        return 1;
    XShapeSelectInput(d, w, ShapeNotifyMask);
    for (int i = 0; i < tries; ++i) {
        // Away to the far corner: the notch closes and forgets the pointer.
        move(d, DisplayWidth(d, 0) - 10, DisplayHeight(d, 0) - 10);
        settle(d, base, 1500);
        // Resting near the notch first, so its hover timer runs at its fast pace.
        move(d, fx, fy);
        usleep(600 * 1000);
        XSync(d, True);
        const double start = now_ms();
        move(d, bx, by);
        const double shaped = next_shape(d, base, 3000);
        printf("%.1f\n", shaped < 0 ? -1.0 : shaped - start);
        fflush(stdout);
        settle(d, base, 700);
    }
    XCloseDisplay(d);
    return 0;
}
