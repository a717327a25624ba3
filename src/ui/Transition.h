#pragma once

#include <QEasingCurve>
#include <QPainterPath>
#include <QPointF>

#include <functional>

class QWidget;

// How a view arrives or leaves: the state it comes from when arriving, or
// goes to when leaving, and the timing of the move. The identity state is
// fully opaque, in place, unscaled and sharp.
struct ViewTransition {
    enum class Timing { snappy, quick, curve };

    double opacity = 0.0;
    // A move by a fraction of the view's own size: (-1, 0) just past the
    // leading edge, (1, 0) the trailing edge, (0, -1) the top, (0, 1) the bottom.
    QPointF offset = {};
    double scale = 1.0;
    Qt::Alignment anchor = Qt::AlignCenter; // the fixed point of the scaling
    double blur = 0.0;                      // 0 sharp ... 1 fully blurred

    Timing timing = Timing::snappy;
    int durationMs = 0; // with Timing::curve
    QEasingCurve easing = QEasingCurve::Linear;
    int delayMs = 0;

    // A plain opacity change over `ms`.
    static ViewTransition fade(int ms, QEasingCurve easing);
    // A move in from (or out to) `edge` with a fade, on springSnappy.
    static ViewTransition slide(Qt::Edge edge);
    // Growing from `fromScale` about `anchor` with a fade, on springSnappy.
    static ViewTransition grow(double fromScale, Qt::Alignment anchor = Qt::AlignCenter);
    // The arriving view sharpens and grows into place; the leaving one blurs
    // and shrinks away. On springSnappy.
    static ViewTransition blurReplace();
};

namespace transitions {

// Plays `t` for `view`, which is already shown at its final place: a
// snapshot of it moves from the transition's state into place while the view
// itself is held invisible, then the view shows. `clip`, in the parent's
// coordinates, bounds the snapshot. Nothing happens when the view is not
// visible or has a graphics effect of its own.
void arrive(QWidget* view, const ViewTransition& t, std::function<QPainterPath()> clip = {});

// Plays `t` on a snapshot of `view` taken now, in its place among its
// siblings; the caller hides or deletes `view` right after.
void leave(QWidget* view, const ViewTransition& t, std::function<QPainterPath()> clip = {});

// Ends every running transition at once (before a render, in tests).
void finishAll();
// The transitions in progress.
int running();

} // namespace transitions
