// The yardstick that counts in bench/idle.py: the Xlib floor's twin on Qt. A
// QGuiApplication with one translucent QWindow and a precise QTimer that wakes
// as often as tallyo does at rest and shows each frame by one copy of a pixmap
// already on the server (no pixels sent, no exposure events asked for), over
// Qt's own xcb connection. What it costs above the Xlib floor is what the
// toolkit's event loop and its X event thread cost; tallyo, built on the same
// toolkit, can come no lower.
//
//     QtTwin HZ [W×H/EVERY ...]
//
// wakes HZ times a second; each W×H/EVERY copies one of ten W × H pixmaps
// onto the window on every EVERY-th wake-up, all the wake-up's copies in one
// write.

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kept = 10;

struct Frame {
    quint16 width = 0;
    quint16 height = 0;
    int every = 1;
    xcb_pixmap_t pixmaps[kept] = {};
};

long long nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int hz = args.size() > 1 ? args[1].toInt() : 0;

    QWindow window;
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setSurfaceType(QSurface::RasterSurface);
    window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    window.setGeometry(0, 0, 200, 60);
    window.show();

    xcb_connection_t* connection = app.nativeInterface<QNativeInterface::QX11Application>()->connection();
    const xcb_window_t id = xcb_window_t(window.winId());
    // No GraphicsExpose or NoExpose event for each copy.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    std::vector<Frame> frames;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QStringList sizeAndEvery = args[i].split(u'/');
        const QStringList size = sizeAndEvery.value(0).split(u'x');
        Frame frame;
        frame.width = quint16(size.value(0).toInt());
        frame.height = quint16(size.value(1).toInt());
        frame.every = qMax(1, sizeAndEvery.value(1, QStringLiteral("1")).toInt());
        if (!frame.width || !frame.height)
            continue;
        // Ten frames sent once, each a different shade.
        std::vector<uint32_t> pixels(size_t(frame.width) * frame.height);
        for (int k = 0; k < kept; ++k) {
            std::fill(pixels.begin(), pixels.end(), 0x80000000u | uint32_t(0x10 * k) << 16 | 0x2010);
            frame.pixmaps[k] = xcb_generate_id(connection);
            xcb_create_pixmap(connection, 32, frame.pixmaps[k], id, frame.width, frame.height);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, frame.pixmaps[k], gc, frame.width, frame.height,
                          0, 0, 0, 32, uint32_t(pixels.size() * 4), reinterpret_cast<const uint8_t*>(pixels.data()));
        }
        frames.push_back(frame);
    }
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("tallyo-mark painted %lld\n", nowNs());
    std::fflush(stdout);

    long wakes = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++wakes;
        bool copied = false;
        for (const Frame& frame : frames) {
            if (wakes % frame.every != 0)
                continue;
            xcb_copy_area(connection, frame.pixmaps[(wakes / frame.every) % kept], id, gc, 0, 0, 0, 0, frame.width,
                          frame.height);
            copied = true;
        }
        if (copied)
            xcb_flush(connection);
    });
    if (hz > 0)
        timer.start(1000 / hz);
    return app.exec();
}
