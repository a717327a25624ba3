#pragma once

#include <QPoint>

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
    virtual ~FramePresenter() = default;

    // Puts `image` (premultiplied ARGB32, device pixels) at `devicePos`, in
    // device pixels of the native window that holds `widget`. False when the
    // frame could not be put (no native window of 32-bit colour, not shown):
    // the caller repaints the usual way.
    virtual bool present(QWidget& widget, const QImage& image, QPoint devicePos) = 0;

    // The display's presenter; on a platform without one, every present() is
    // refused.
    static FramePresenter& system();
};
