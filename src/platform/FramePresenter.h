#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <span>
#include <utility>

class QImage;
class QWidget;

// Puts finished pixels straight onto a shown window, past the toolkit's
// backing store and its paint pass: one request to the display server and no
// reply waited for. For small animations that change many times a second
// (the mascot, a pulsing dot), where a repaint's fixed cost is most of a
// frame. The window's own paint must draw the same pixels, so an expose
// shows what the last frame showed.
class FramePresenter {
public:
    // A frame kept by the display server; 0 is none.
    using Kept = quint64;

    virtual ~FramePresenter() = default;

    // Puts `image` (premultiplied ARGB32, device pixels) at `devicePos`, in
    // device pixels of the native window that holds `widget`. False when the
    // frame could not be put (no native window of 32-bit colour, not shown):
    // the caller repaints the usual way.
    virtual bool present(QWidget& widget, const QImage& image, QPoint devicePos) = 0;

    // Sends `image` to the display server once, to be shown on the window of
    // `widget` (or another of its kind) again and again by one copy, with no
    // pixels sent. 0 where present() would refuse the image.
    virtual Kept keep(QWidget& widget, const QImage& image) {
        (void)widget;
        (void)image;
        return 0;
    }
    // Shows a kept frame as present() would show its image.
    virtual bool show(QWidget& widget, Kept frame, QPoint devicePos) {
        (void)widget;
        (void)frame;
        (void)devicePos;
        return false;
    }
    // Lets the server drop a kept frame; 0 and unknown frames are ignored.
    virtual void release(Kept frame) { (void)frame; }

    // A kept image placed in a composed frame, in device pixels of the frame,
    // blended with `opacity` as the toolkit's painter set to it would blend
    // the image (1: as it is).
    struct Layer {
        Kept image = 0;
        QPoint at;
        double opacity = 1.0;
        bool operator==(const Layer&) const = default;
    };
    // Shows at `devicePos` the frame of `size` that is clear with `layers`
    // blended over it in order (source over), as present() would show that
    // frame's image, composed by the display server from images kept there:
    // no pixels are sent. The blend may round a channel one step away from
    // the toolkit's. False where the display composes nothing, a layer is
    // not kept or the window takes no frames: the caller puts the pixels.
    // Whether compose() can show frames on the window of `widget` now.
    virtual bool composes(QWidget& widget) {
        (void)widget;
        return false;
    }
    virtual bool compose(QWidget& widget, QSize size, std::span<const Layer> layers, QPoint devicePos) {
        (void)widget;
        (void)size;
        (void)layers;
        (void)devicePos;
        return false;
    }

    // Whether the display tells the window of `widget` where its pixels were
    // lost (an expose). A window that gets a new frame put on it nearly
    // every frame anyway, and whose cut grows with many of them (each
    // growth an expose that wakes the program), may do without.
    virtual void setExposesWanted(QWidget& widget, bool wanted) {
        (void)widget;
        (void)wanted;
    }

    // The display's presenter; on a platform without one, every present() is
    // refused.
    static FramePresenter& system();
};

// The kept frames of one animation, released together when what they show
// changes. Frames of equal pixels share one copy on the server; past `limit`
// frames the set starts over, so an animation that does not come back to
// its frames holds no more than that.
class KeptFrames {
public:
    explicit KeptFrames(FramePresenter& presenter, qsizetype limit = 1024)
        : presenter_(&presenter), limit_(limit) {}
    ~KeptFrames() { clear(); }
    KeptFrames(const KeptFrames&) = delete;
    KeptFrames& operator=(const KeptFrames&) = delete;

    // Frames kept from now on go to `presenter`; those kept before are released.
    void setPresenter(FramePresenter& presenter);
    // The kept frame with the pixels of `image`, sent now if none is; 0 when
    // the window takes none.
    FramePresenter::Kept keep(QWidget& widget, const QImage& image);
    bool show(QWidget& widget, FramePresenter::Kept frame, QPoint devicePos) {
        return presenter_->show(widget, frame, devicePos);
    }
    void clear();
    // Frames kept on the server now.
    qsizetype size() const { return kept_.size(); }

private:
    FramePresenter* presenter_;
    qsizetype limit_;
    // Two hashes of the pixels, of independent seeds, stand for them.
    QHash<std::pair<size_t, size_t>, FramePresenter::Kept> byPixels_;
    QList<FramePresenter::Kept> kept_;
};
