#include "platform/FramePresenter.h"

#include <QAbstractEventDispatcher>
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
    Window id = 0;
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
        const Target* target = targetFor(display, *window->windowHandle(), id);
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
        flushSoon(display);
        return true;
    }

private:
    // The puts of one pass of the event loop (the cat's frame, the dot's
    // step, the second's time) leave in one write, when the loop next looks
    // for work.
    void flushSoon(Display* display) {
        flushPending_ = true;
        if (flushWatched_)
            return;
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher) {
            flush(display);
            return;
        }
        flushWatched_ = true;
        const auto flushNow = [this, display] { flush(display); };
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, flushNow);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, flushNow);
    }
    void flush(Display* display) {
        if (!flushPending_)
            return;
        flushPending_ = false;
        XFlush(display);
    }

    // The application's own connection, looked up once: a put is made
    // several times a second.
    Display* x11Display() {
        if (!display_) {
            auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
            display_ = x11 ? x11->display() : nullptr;
        }
        return display_;
    }

    // Kept per window and dropped with it; a window made anew (a new id,
    // maybe another visual) is asked again.
    const Target* targetFor(Display* display, QWindow& handle, Window id) {
        auto found = targets_.find(&handle);
        if (found != targets_.end() && found->id == id)
            return &found.value();
        if (found != targets_.end())
            drop(display, found);
        else
            QObject::connect(&handle, &QObject::destroyed, [this, display, window = &handle] {
                if (const auto gone = targets_.find(window); gone != targets_.end())
                    drop(display, gone);
            });
        XWindowAttributes attributes{};
        // A window the server does not know takes no frames (depth 0).
        if (!XGetWindowAttributes(display, id, &attributes))
            return &targets_.insert(&handle, Target{.id = id}).value();
        const Target target{.id = id, .gc = XCreateGC(display, id, 0, nullptr), .visual = attributes.visual,
                            .depth = attributes.depth};
        return &targets_.insert(&handle, target).value();
    }

    using Targets = QHash<const QWindow*, Target>;
    void drop(Display* display, Targets::iterator target) {
        if (target->gc)
            XFreeGC(display, target->gc);
        targets_.erase(target);
    }

    Display* display_ = nullptr;
    bool flushPending_ = false;
    bool flushWatched_ = false;
    Targets targets_;
};

} // namespace

FramePresenter& FramePresenter::system() {
    static X11FramePresenter presenter;
    return presenter;
}
