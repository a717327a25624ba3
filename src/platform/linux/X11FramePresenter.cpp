#include "platform/FramePresenter.h"
#include "platform/linux/X11FlushSoon.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QVarLengthArray>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

namespace {

// What a window needs for puts, asked of the server once per native window.
struct Target {
    Window id = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    // Where composed frames are made before one copy puts them on the
    // window, so that nothing ever shows a frame half composed.
    Pixmap scratch = 0;
    Picture scratchPicture = 0;
    QSize scratchSize;
};

// A kept image: its size, and its picture once it is composed.
struct KeptImage {
    QSize size;
    Picture picture = 0;
};

class X11FramePresenter final : public FramePresenter {
public:
    bool present(QWidget& widget, const QImage& image, QPoint devicePos) override {
        Display* display = x11Display();
        const Target* target = targetTaking(display, widget, image);
        if (!target)
            return false;
        XImage* x = lend(display, *target, image);
        if (!x)
            return false;
        XPutImage(display, target->id, target->gc, x, 0, 0, devicePos.x(), devicePos.y(),
                  unsigned(image.width()), unsigned(image.height()));
        x->data = nullptr;
        XDestroyImage(x);
        flushSoon(display);
        return true;
    }

    Kept keep(QWidget& widget, const QImage& image) override {
        Display* display = x11Display();
        const Target* target = targetTaking(display, widget, image);
        if (!target)
            return 0;
        XImage* x = lend(display, *target, image);
        if (!x)
            return 0;
        const Pixmap pixmap =
            XCreatePixmap(display, target->id, unsigned(image.width()), unsigned(image.height()), 32);
        XPutImage(display, pixmap, target->gc, x, 0, 0, 0, 0, unsigned(image.width()),
                  unsigned(image.height()));
        x->data = nullptr;
        XDestroyImage(x);
        kept_.insert(Kept(pixmap), KeptImage{QSize(image.width(), image.height())});
        return Kept(pixmap);
    }

    bool show(QWidget& widget, Kept frame, QPoint devicePos) override {
        Display* display = x11Display();
        const auto found = kept_.constFind(frame);
        if (found == kept_.constEnd())
            return false;
        const Target* target = targetOf(display, widget);
        if (!target)
            return false;
        XCopyArea(display, Pixmap(frame), target->id, target->gc, 0, 0, unsigned(found->size.width()),
                  unsigned(found->size.height()), devicePos.x(), devicePos.y());
        flushSoon(display);
        return true;
    }

    bool composes(QWidget& widget) override {
        Display* display = x11Display();
        return renders(display) && targetOf(display, widget);
    }

    bool compose(QWidget& widget, QSize size, std::span<const Layer> layers, QPoint devicePos) override {
        Display* display = x11Display();
        if (size.isEmpty() || !renders(display))
            return false;
        Target* target = targetOf(display, widget);
        if (!target)
            return false;
        // Each layer's image looked up once; nothing is kept or let go
        // before the frame is composed.
        QVarLengthArray<const KeptImage*, 16> images;
        for (const Layer& layer : layers) {
            const auto found = kept_.find(layer.image);
            if (found == kept_.end())
                return false;
            if (!found->picture)
                found->picture = XRenderCreatePicture(display, Pixmap(layer.image), argb_, 0, nullptr);
            images.append(&found.value());
        }
        if (target->scratchSize != size) {
            freeScratch(display, *target);
            target->scratch = XCreatePixmap(display, target->id, unsigned(size.width()), unsigned(size.height()), 32);
            target->scratchPicture = XRenderCreatePicture(display, target->scratch, argb_, 0, nullptr);
            target->scratchSize = size;
        }
        const XRenderColor clear{};
        XRenderFillRectangle(display, PictOpSrc, target->scratchPicture, &clear, 0, 0, unsigned(size.width()),
                             unsigned(size.height()));
        for (qsizetype i = 0; i < images.size(); ++i) {
            const Layer& layer = layers[std::size_t(i)];
            const KeptImage& image = *images[i];
            const int alpha = alphaOf(layer.opacity);
            if (alpha == 0)
                continue;
            XRenderComposite(display, PictOpOver, image.picture, alpha == 255 ? None : solidMask(display, alpha),
                             target->scratchPicture, 0, 0, 0, 0, layer.at.x(), layer.at.y(),
                             unsigned(image.size.width()), unsigned(image.size.height()));
        }
        XCopyArea(display, target->scratch, target->id, target->gc, 0, 0, unsigned(size.width()),
                  unsigned(size.height()), devicePos.x(), devicePos.y());
        flushSoon(display);
        return true;
    }

    void setExposesWanted(QWidget& widget, bool wanted) override {
        Display* display = x11Display();
        QWidget* window = widget.window();
        if (!display || !window || !window->windowHandle())
            return;
        // This connection's own selection on the window, which the toolkit made.
        const Window id = Window(window->winId());
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, id, &attributes))
            return;
        const long mask = wanted ? attributes.your_event_mask | ExposureMask
                                 : attributes.your_event_mask & ~ExposureMask;
        if (mask != attributes.your_event_mask) {
            XSelectInput(display, id, mask);
            flushSoon(display);
        }
    }

    void release(Kept frame) override {
        // Once the application has gone, so has its connection and all it kept.
        Display* display = qGuiApp ? x11Display() : nullptr;
        const auto found = kept_.constFind(frame);
        if (found == kept_.constEnd())
            return;
        if (display) {
            if (found->picture)
                XRenderFreePicture(display, found->picture);
            XFreePixmap(display, Pixmap(frame));
        }
        kept_.erase(found);
    }

private:
    // The puts of one pass of the event loop (the cat's frame, the dot's
    // step, the second's time) leave in one write.
    static void flushSoon(Display* display) { x11FlushSoon(display); }

    // The 8-bit alpha the toolkit's painter blends with at `opacity`: it
    // keeps opacity in 256 steps and scales an opaque colour's alpha by it.
    static int alphaOf(double opacity) {
        const int steps = qRound(std::clamp(opacity, 0.0, 1.0) * 256);
        return (255 * steps) >> 8;
    }
    // A solid mask of `alpha` (1 to 254), made on first use and kept with
    // the connection: a fade goes through a few dozen of them.
    Picture solidMask(Display* display, int alpha) {
        Picture& mask = masks_[size_t(alpha)];
        if (!mask) {
            // One repeating pixel: every version of the extension has them.
            XRenderPictFormat* a8 = XRenderFindStandardFormat(display, PictStandardA8);
            const Pixmap pixel = XCreatePixmap(display, DefaultRootWindow(display), 1, 1, 8);
            XRenderPictureAttributes repeat{};
            repeat.repeat = True;
            mask = XRenderCreatePicture(display, pixel, a8, CPRepeat, &repeat);
            XFreePixmap(display, pixel);
            const XRenderColor color{0, 0, 0, quint16(alpha * 257)};
            XRenderFillRectangle(display, PictOpSrc, mask, &color, 0, 0, 1, 1);
        }
        return mask;
    }

    // Whether the server composes (XRender, with its 32-bit ARGB format),
    // asked once.
    bool renders(Display* display) {
        if (!display)
            return false;
        if (!renderAsked_) {
            renderAsked_ = true;
            int event = 0;
            int error = 0;
            if (XRenderQueryExtension(display, &event, &error))
                argb_ = XRenderFindStandardFormat(display, PictStandardARGB32);
        }
        return argb_ != nullptr;
    }

    // The window of `widget`, shown and of 32-bit colour; null when it takes no frames.
    Target* targetOf(Display* display, QWidget& widget) {
        QWidget* window = widget.window();
        if (!display || !window || !window->isVisible() || !window->windowHandle())
            return nullptr;
        Target* target = targetFor(display, *window->windowHandle(), Window(window->winId()));
        return target && target->depth == 32 ? target : nullptr;
    }
    const Target* targetTaking(Display* display, QWidget& widget, const QImage& image) {
        if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
            return nullptr;
        return targetOf(display, widget);
    }

    // An XImage over the image's own pixels, for one request; null when the
    // server would read them in another byte order.
    static XImage* lend(Display* display, const Target& target, const QImage& image) {
        XImage* x =
            XCreateImage(display, target.visual, 32, ZPixmap, 0,
                         reinterpret_cast<char*>(const_cast<uchar*>(image.constBits())),
                         unsigned(image.width()), unsigned(image.height()), 32, int(image.bytesPerLine()));
        if (!x)
            return nullptr;
        // Premultiplied ARGB32 in memory is the 32-bit pixel 0xAARRGGBB in
        // the host's order; the server must read it the same way.
        if (x->byte_order != ImageByteOrder(display)) {
            x->data = nullptr;
            XDestroyImage(x);
            return nullptr;
        }
        return x;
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
    Target* targetFor(Display* display, QWindow& handle, Window id) {
        // Frame after frame the same window: asked of the hash only when another is.
        if (lastHandle_ == &handle && lastTarget_->id == id)
            return lastTarget_;
        Target* target = lookUpTarget(display, handle, id);
        lastHandle_ = &handle;
        lastTarget_ = target;
        return target;
    }
    Target* lookUpTarget(Display* display, QWindow& handle, Window id) {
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
        Target target;
        target.id = id;
        if (!XGetWindowAttributes(display, id, &attributes))
            return &targets_.insert(&handle, target).value();
        // Copies from kept frames ask for no GraphicsExpose or NoExpose
        // event: each would wake the program.
        XGCValues values{};
        values.graphics_exposures = False;
        target.gc = XCreateGC(display, id, GCGraphicsExposures, &values);
        target.visual = attributes.visual;
        target.depth = attributes.depth;
        return &targets_.insert(&handle, target).value();
    }

    using Targets = QHash<const QWindow*, Target>;
    void drop(Display* display, Targets::iterator target) {
        // The hash's entries may move once one goes.
        lastHandle_ = nullptr;
        lastTarget_ = nullptr;
        if (target->gc)
            XFreeGC(display, target->gc);
        freeScratch(display, *target);
        targets_.erase(target);
    }
    static void freeScratch(Display* display, Target& target) {
        if (target.scratchPicture)
            XRenderFreePicture(display, target.scratchPicture);
        if (target.scratch)
            XFreePixmap(display, target.scratch);
        target.scratch = 0;
        target.scratchPicture = 0;
        target.scratchSize = QSize();
    }

    Display* display_ = nullptr;
    bool renderAsked_ = false;
    XRenderPictFormat* argb_ = nullptr;
    std::array<Picture, 256> masks_{};
    Targets targets_;
    // The target last asked for: the window's entry in the hash, valid
    // until an entry is added or dropped (every look-up that adds one sets it).
    const QWindow* lastHandle_ = nullptr;
    Target* lastTarget_ = nullptr;
    // Each kept frame's pixmap, by its id.
    QHash<Kept, KeptImage> kept_;
};

} // namespace

FramePresenter& FramePresenter::system() {
    static X11FramePresenter presenter;
    return presenter;
}
