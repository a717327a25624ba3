/*
 * Plays a view's arrival or departure by painting a snapshot of it in a sibling widget, so the
 * view itself stays where its layout put it. The builders just fill in a ViewTransition; arrive()
 * and leave() check the view and create a Ghost, which renders it once, runs a progress from 0 to
 * 1 and paints from that. A registry of guarded pointers lets leave(), finishAll() and running()
 * find the ghosts. The animation's end, a hide and an early stop meet in finish(), which gives the
 * real view back and deletes the ghost.
 */
#include "ui/Transition.h"

#include "ui/Spring.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

// The default opacity of 0 does the fading; offset, scale and blur stay at identity. The duration
// and easing count here because the timing is set to curve.
ViewTransition ViewTransition::fade(int ms, QEasingCurve easing) {
    ViewTransition t;
    t.timing = Timing::curve;
    t.durationMs = ms;
    t.easing = easing;
    return t;
}

ViewTransition ViewTransition::slide(Qt::Edge edge) {
    ViewTransition t;
    switch (edge) {
    case Qt::LeftEdge:
        t.offset = {-1, 0};
        break;
    case Qt::RightEdge:
        t.offset = {1, 0};
        break;
    case Qt::TopEdge:
        t.offset = {0, -1};
        break;
    case Qt::BottomEdge:
        t.offset = {0, 1};
        break;
    }
    return t;
}

ViewTransition ViewTransition::grow(double fromScale, Qt::Alignment anchor) {
    ViewTransition t;
    t.scale = fromScale;
    t.anchor = anchor;
    return t;
}

ViewTransition ViewTransition::blurReplace() {
    ViewTransition t;
    t.scale = 0.9;
    t.blur = 1.0;
    return t;
}

namespace {

class Ghost;

// Entries turn null when a ghost is destroyed, so readers must test them before use.
QList<QPointer<Ghost>>& registry() {
    static QList<QPointer<Ghost>> ghosts;
    return ghosts;
}

// Draws a snapshot of a view on its way in or out, above the view's place
// among its siblings.
class Ghost : public QWidget {
public:
    // A leaving ghost keeps no pointer to its view, which may be gone right after this returns.
    // Being a child of the view's parent, the ghost shares the coordinates of place_ and the clip.
    Ghost(QWidget* view, const ViewTransition& t, bool arriving, std::function<QPainterPath()> clip)
        : QWidget(view->parentWidget()), view_(arriving ? view : nullptr), t_(t), arriving_(arriving),
          clip_(std::move(clip)), place_(view->geometry()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        view->ensurePolished();
        // Drawn over transparency: the view's own background only where it
        // paints one.
        const qreal ratio = view->devicePixelRatioF();
        // The pixmap is sized in device pixels: a 100 by 40 view at ratio 2 gets 200 by 80. With
        // the ratio set on it, rendering still works in the view's own units.
        sharp_ = QPixmap(view->size() * ratio);
        sharp_.setDevicePixelRatio(ratio);
        sharp_.fill(Qt::transparent);
        // This must come before the hold below, whose opacity of 0 would leave the snapshot blank.
        view->render(&sharp_, QPoint(), QRegion(), QWidget::DrawChildren);
        if (t_.blur > 0 && !sharp_.isNull()) {
            // A cheap blur: down to a sixth and smoothly back up.
            const QSize small = (QSizeF(sharp_.size()) / 6.0).toSize().expandedTo(QSize(1, 1));
            // A 120 by 60 snapshot goes through 20 by 10; the floor of one pixel keeps very thin
            // views from scaling to nothing.
            blurred_ = sharp_.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .scaled(sharp_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            blurred_.setDevicePixelRatio(sharp_.devicePixelRatio());
        }
        // Set once for the whole run and cut to the parent; the movement happens in the painting,
        // not by moving this widget.
        setGeometry(reach().toAlignedRect() & parentWidget()->rect());
        // Take the view's place in the stacking order.
        stackUnder(view);
        // The first call puts the ghost right below the view, this one swaps the two. Siblings
        // that were above the view stay above the ghost.
        view->stackUnder(this);
        if (arriving_) {
            // Opacity 0 instead of hiding keeps the view's slot in its layout. The view owns the
            // effect once it is set.
            hold_ = new QGraphicsOpacityEffect(view);
            hold_->setOpacity(0.0);
            view->setGraphicsEffect(hold_);
            connect(view, &QObject::destroyed, this, [this] { finish(); });
        }

        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        switch (t_.timing) {
        case ViewTransition::Timing::snappy:
            applySpringSnappy(animation_);
            break;
        case ViewTransition::Timing::quick:
            applySpringQuick(animation_);
            break;
        case ViewTransition::Timing::curve:
            // A duration of 0 or less becomes 1 ms, so the animation still has a run to finish.
            animation_->setDuration(std::max(1, t_.durationMs));
            animation_->setEasingCurve(t_.easing);
            break;
        }
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progress_ = v.toDouble();
            update();
        });
        connect(animation_, &QVariantAnimation::finished, this, [this] { finish(); });
        // Clears out destroyed ghosts whenever a new one joins, so the list doesn't grow without
        // end.
        registry().removeIf([](const QPointer<Ghost>& g) { return g.isNull(); });
        registry().append(this);
        show();
        // During a delay the ghost already shows progress 0: an arriving view waits in its
        // starting state, a leaving one in place. The timer is tied to the animation and lapses if
        // that is destroyed first.
        if (t_.delayMs > 0)
            QTimer::singleShot(t_.delayMs, animation_, [a = animation_] { a->start(); });
        else
            animation_->start();
    }

    QWidget* arrivingView() const { return view_; }

    // Runs once: hide() below comes back here through hideEvent(), and done_ stops that second
    // pass. Deletion is deferred because the call may come from the ghost's own animation or
    // event.
    void finish() {
        if (done_)
            return;
        done_ = true;
        animation_->stop();
        // Lifts nothing but the ghost's own hold; an effect set on the view in the meantime stays.
        if (view_ && view_->graphicsEffect() == hold_)
            view_->setGraphicsEffect(nullptr); // deletes the hold
        hide();
        deleteLater();
    }

protected:
    // Out of sight nothing moves: the view stands where it goes.
    void hideEvent(QHideEvent*) override { finish(); }

    void paintEvent(QPaintEvent*) override {
        // 1 at the transition's state, 0 in place; a spring's overshoot
        // carries it a little past 0.
        const double amount = arriving_ ? 1.0 - progress_ : progress_;
        // With t_.opacity 0.35 and amount 0.5 this gives 0.675. An overshoot below amount 0 would
        // pass 1, hence the clamp.
        const double opacity = std::clamp(1.0 + (t_.opacity - 1.0) * amount, 0.0, 1.0);
        if (opacity <= 0.0 || sharp_.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // From here on the painter works in the parent's coordinates, which clip_ and placed()
        // use.
        p.translate(-pos());
        if (clip_)
            p.setClipPath(clip_());
        const QRectF target = placed(amount);
        const double blur = std::clamp(t_.blur * amount, 0.0, 1.0);
        // Blurring is a cross-fade of two pictures: at opacity 0.5 and blur 0.5 the sharp and the
        // blurred one are both drawn at 0.25.
        p.setOpacity(opacity * (1.0 - blur));
        p.drawPixmap(target, sharp_, QRectF(sharp_.rect()));
        if (blur > 0 && !blurred_.isNull()) {
            p.setOpacity(opacity * blur);
            p.drawPixmap(target, blurred_, QRectF(blurred_.rect()));
        }
    }

private:
    // Where the snapshot lies at `amount` of the transition.
    QRectF placed(double amount) const {
        const double scale = 1.0 + (t_.scale - 1.0) * amount;
        QPointF anchor = place_.center();
        if (t_.anchor & Qt::AlignTop)
            anchor.setY(place_.top());
        else if (t_.anchor & Qt::AlignBottom)
            anchor.setY(place_.bottom());
        if (t_.anchor & Qt::AlignLeft)
            anchor.setX(place_.left());
        else if (t_.anchor & Qt::AlignRight)
            anchor.setX(place_.right());
        const QPointF shift(t_.offset.x() * place_.width() * amount,
                            t_.offset.y() * place_.height() * amount);
        // Scales the distance from the anchor as well as the size. A 100 by 40 view at the origin,
        // at scale 0.9 about its centre (49, 19), lands at (4.9, 1.9) and measures 90 by 36.
        const QRectF r(anchor + (QPointF(place_.topLeft()) - anchor) * scale, QSizeF(place_.size()) * scale);
        return r.translated(shift);
    }

    // Everything the snapshot may cover, with room for the overshoot.
    QRectF reach() const {
        // The union of both ends plus 5% a side: a 100 wide view sliding in from the left spans
        // 200, so it gets 10 more on the left and right.
        const QRectF r = placed(0.0).united(placed(1.0));
        return r.adjusted(-r.width() * 0.05, -r.height() * 0.05, r.width() * 0.05, r.height() * 0.05);
    }

    QPointer<QWidget> view_;
    ViewTransition t_;
    bool arriving_;
    std::function<QPainterPath()> clip_;
    QRect place_;
    QPixmap sharp_;
    QPixmap blurred_;
    // Null for a leaving ghost. Used after construction just to compare with the view's current
    // effect.
    QGraphicsOpacityEffect* hold_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    double progress_ = 0.0;
    bool done_ = false;
};

// A ghost needs a parent to live in and a size to draw.
bool playable(QWidget* view) {
    return view && view->parentWidget() && !view->size().isEmpty() && view->parentWidget()->isVisible();
}

} // namespace

namespace transitions {

// Setting the hold would delete an effect the view already has. The same test makes a second
// arrive() during the first do nothing, since the hold counts as an effect.
void arrive(QWidget* view, const ViewTransition& t, std::function<QPainterPath()> clip) {
    if (!playable(view) || !view->isVisible() || view->graphicsEffect())
        return;
    new Ghost(view, t, true, std::move(clip));
}

// Finishing the arriving ghost first lifts its hold, so the new snapshot is taken at full opacity.
void leave(QWidget* view, const ViewTransition& t, std::function<QPainterPath()> clip) {
    if (!playable(view) || !view->isVisible())
        return;
    // A view still arriving leaves from where it is now: its own drawing.
    for (const QPointer<Ghost>& ghost : QList<QPointer<Ghost>>(registry()))
        if (ghost && ghost->arrivingView() == view)
            ghost->finish();
    new Ghost(view, t, false, std::move(clip));
}

void finishAll() {
    const QList<QPointer<Ghost>> ghosts = registry();
    for (const QPointer<Ghost>& ghost : ghosts)
        if (ghost)
            ghost->finish();
}

// Finished ghosts waiting for deletion are hidden and don't count; those still in their delay do.
int running() {
    int n = 0;
    for (const QPointer<Ghost>& ghost : registry())
        if (ghost && ghost->isVisible())
            ++n;
    return n;
}

} // namespace transitions
