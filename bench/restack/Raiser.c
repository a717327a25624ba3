/* Two X11 windows raised in turn RATE times a second for SECONDS, as a
 * program that keeps raising itself does; each raise also asks for the
 * window to be the active one, as a click would make it. Then prints what
 * it saw:
 *
 *   raised N restacks M
 *
 * where M counts the times an override-redirect window (tallyo's notch, its
 * cat) went up the stack, one per burst of such moves within 5 ms: the
 * restacks the program made against the raises. With a RATE of 0 it raises
 * nothing and only counts (sway raises them as it focuses them in turn). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s RATE SECONDS\n", argv[0]);
        return 2;
    }
    const double rate = atof(argv[1]);
    const double seconds = atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display || rate < 0) {
        fprintf(stderr, "raiser: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Window windows[2];
    for (int i = 0; i < 2; ++i) {
        windows[i] = XCreateSimpleWindow(display, root, 200 + 300 * i, 0, 500, 400, 0, 0,
                                         WhitePixel(display, DefaultScreen(display)));
        XStoreName(display, windows[i], i == 0 ? "raiser 0" : "raiser 1");
        XSelectInput(display, windows[i], StructureNotifyMask);
        XMapWindow(display, windows[i]);
    }
    for (int mapped = 0; mapped < 2;) {
        XEvent event;
        XNextEvent(display, &event);
        mapped += event.type == MapNotify;
    }
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    long raised = 0;
    long restacks = 0;
    double lastOurs = -1;
    const double start = now();
    double next = start;
    while (now() - start < seconds) {
        if (rate > 0) {
            // Raised, and asked to be the active window: a compositor's window
            // manager for XWayland raises a window in X as it focuses it.
            const Window window = windows[raised % 2];
            XRaiseWindow(display, window);
            XEvent activate = {0};
            activate.xclient.type = ClientMessage;
            activate.xclient.window = window;
            activate.xclient.message_type = activeWindow;
            activate.xclient.format = 32;
            activate.xclient.data.l[0] = 1; /* from an application */
            activate.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
            XFlush(display);
            ++raised;
            next += 1.0 / rate;
        } else {
            /* Raised by someone else (sway, told to focus them): only counted. */
            next += 0.01;
        }
        while (now() < next) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != ConfigureNotify || event.xconfigure.event != root ||
                    !event.xconfigure.override_redirect)
                    continue;
                const double at = now();
                if (lastOurs < 0 || at - lastOurs > 0.005)
                    ++restacks;
                lastOurs = at;
            }
            const double left = next - now();
            if (left > 0) {
                struct timespec wait = {0, (long)((left < 0.002 ? left : 0.002) * 1e9)};
                nanosleep(&wait, NULL);
            }
        }
    }
    printf("raised %ld restacks %ld\n", raised, restacks);
    XCloseDisplay(display);
    return 0;
}
