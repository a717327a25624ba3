#include "platform/FramePresenter.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// What a window needs for puts, asked of the server once per native window.
struct Target {
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
};

class X11FramePresenter final : public FramePresenter {
public:
    bool present(QWidget& widget, const QImage& image, QPoint devicePos) override {
        Display* display = x11Display();
        QWidget* window = widget.window();
        if (!display || !window || !window->isVisible() || !window->windowHandle() || image.isNull() ||
            image.format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        const Window id = Window(window->winId());
        const Target* target = targetFor(display, id);
        if (!target || target->depth != 32)
            return false;
        // The image lends its pixels for the one request; Xlib copies them
        // into its output buffer before XPutImage returns.
        XImage* x = XCreateImage(display, target->visual, 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uchar*>(image.constBits())),
                                 unsigned(image.width()), unsigned(image.height()), 32, int(image.bytesPerLine()));
        if (!x)
            return false;
        // Premultiplied ARGB32 in memory is the 32-bit pixel 0xAARRGGBB in
        // the host's order; the server must read it the same way.
        const bool sameOrder = x->byte_order == ImageByteOrder(display);
        if (sameOrder)
            XPutImage(display, id, target->gc, x, 0, 0, devicePos.x(), devicePos.y(), unsigned(image.width()),
                      unsigned(image.height()));
        x->data = nullptr;
        XDestroyImage(x);
        if (!sameOrder)
            return false;
        XFlush(display);
        return true;
    }

private:
    // The application's own connection, looked up once: a put is made
    // several times a second.
    Display* x11Display() {
        if (!display_) {
            auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            display_ = x11 ? x11->display() : nullptr;
        }
        return display_;
    }

    const Target* targetFor(Display* display, Window id) {
        if (auto found = targets_.constFind(id); found != targets_.cend())
            return &found.value();
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, id, &attributes))
            return nullptr;
        Target target{.gc = XCreateGC(display, id, 0, nullptr), .visual = attributes.visual,
                      .depth = attributes.depth};
        // A window id outlives no window: a new native window means a new
        // id, so the table only ever grows by the windows that animate.
        return &targets_.insert(id, target).value();
    }

    Display* display_ = nullptr;
    QHash<Window, Target> targets_;
};

} // namespace

FramePresenter& FramePresenter::system() {
    static X11FramePresenter presenter;
    return presenter;
}
