// The yardstick for bench/idle.py: a bare Qt program that wakes as often as
// tallyo does at rest and puts frames of the same sizes onto a translucent
// window, but draws nothing. What it costs is what waking and putting alone
// cost on this machine, below which no resting animation can go.
//
//     IdleFloor HZ [W×H/EVERY ...]
//
// wakes HZ times a second; each W×H/EVERY puts a W × H frame on every
// EVERY-th wake-up, all the wake-up's puts in one write.

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <vector>

namespace {

struct Frame {
    QImage image;
    int every = 1;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int hz = args.size() > 1 ? args[1].toInt() : 0;
    std::vector<Frame> frames;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QStringList sizeAndEvery = args[i].split(u'/');
        const QStringList size = sizeAndEvery.value(0).split(u'x');
        Frame frame{QImage(size.value(0).toInt(), size.value(1).toInt(), QImage::Format_ARGB32_Premultiplied),
                    qMax(1, sizeAndEvery.value(1, QStringLiteral("1")).toInt())};
        frame.image.fill(0x80402010);
        frames.push_back(frame);
    }
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setGeometry(0, 0, 200, 60);
    window.show();

    Display* display = app.nativeInterface<QNativeInterface::QX11Application>()->display();
    GC gc = nullptr;
    Visual* visual = nullptr;
    long wakes = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++wakes;
        const Window id = Window(window.winId());
        if (!gc) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, id, &attributes);
            visual = attributes.visual;
            gc = XCreateGC(display, id, 0, nullptr);
        }
        bool put = false;
        for (Frame& frame : frames) {
            if (wakes % frame.every != 0)
                continue;
            XImage* x = XCreateImage(display, visual, 32, ZPixmap, 0, reinterpret_cast<char*>(frame.image.bits()),
                                     unsigned(frame.image.width()), unsigned(frame.image.height()), 32,
                                     int(frame.image.bytesPerLine()));
            XPutImage(display, id, gc, x, 0, 0, 0, 0, unsigned(frame.image.width()), unsigned(frame.image.height()));
            x->data = nullptr;
            XDestroyImage(x);
            put = true;
        }
        if (put)
            XFlush(display);
    });
    if (hz > 0)
        timer.start(1000 / hz);
    std::printf("tallyo-mark painted 0\n");
    std::fflush(stdout);
    return app.exec();
}
