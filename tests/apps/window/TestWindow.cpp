// A stand-in application for the tests of the app lock: one window that says
// which process it belongs to (_NET_WM_PID) and which class it has (WM_CLASS,
// by default its program's file name as toolkits do, or --class NAME), open
// until the process is ended.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string name = argv[0];
    if (const auto slash = name.rfind('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    std::string cls = name;
    if (!cls.empty())
        cls[0] = char(std::toupper(static_cast<unsigned char>(cls[0])));
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--class") == 0)
            cls = argv[i + 1];

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 80, 80, 320, 200, 0, 0, 0x336699);
    XClassHint hint{const_cast<char*>(name.c_str()), const_cast<char*>(cls.c_str())};
    XSetClassHint(display, window, &hint);
    XStoreName(display, window, cls.c_str());
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
