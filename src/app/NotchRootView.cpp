/*
 * Draws the notch surface and hosts what sits on it: the collapsed strip, the expanded panel and
 * two resize grips. A model change reaches refresh(), which aims a spring at the model's new size
 * and shape and creates or removes children to match. Each spring step goes through
 * setShownProgress(), which moves the strip, reports the drawn outline to the window and repaints.
 * Two rectangles run side by side: bodyRect() is the model's target, used for hit tests, blur and
 * the panel's layout, while shownBodyRect() is what is on screen mid-animation.
 */
#include "app/NotchRootView.h"

#include "app/CollapsedNotchView.h"
#include "tool/ToolModels.h"
#include "shelf/ShelfStore.h"
#include "tool/NotchModel.h"
#include "app/NotchTools.h"
#include "app/NotchWindow.h"
#include "model/SettingsWatch.h"
#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "platform/CompositorPresence.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/Shadow.h"
#include "ui/Spring.h"
#include "ui/Theme.h"
#include "ui/Transition.h"

#include <QDragEnterEvent>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

// MARK: ResizeGrip

ResizeGrip::ResizeGrip(NotchModel& model, bool leading, QWidget* parent)
    : QWidget(parent), model_(model), leading_(leading) {
    setFixedSize(30, 30);
    setCursor(leading ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
    setToolTip(QString::fromUtf8("Drag to resize · double-click to reset"));
}

void ResizeGrip::dragMoved(const QPointF& translation) {
    // The first move fixes the starting size, clamped so that the drag begins inside the limits.
    // Each later move adds the whole translation to that start, not to the last size, so clamping
    // on the way does not pile up.
    const QSizeF base = start_ ? *start_ : model_.clampPaneSize(model_.prompterSize());
    if (!start_) {
        start_ = base;
        model_.setResizing(true);
    }
    // The pane stays centred under the notch, so it grows on both sides.
    const double dx = leading_ ? -translation.x() : translation.x();
    // From 760 × 440, pulling the leading grip by (-10, 5) gives dx = 10 and asks for 780 × 445
    // before clamping. Twice dx keeps the grip under the pointer, as half of the growth goes to
    // the far side.
    model_.setPrompterSize(
        model_.clampPaneSize(QSizeF(base.width() + 2 * dx, base.height() + translation.y())));
    update();
}

void ResizeGrip::dragEnded() {
    if (!start_)
        return;
    // Cleared before the model is told, so a second call, from the release or from refresh()
    // removing the grips, returns at once. The moves merely set the dragged size; it is committed
    // here.
    start_.reset();
    model_.setResizing(false);
    model_.commitPrompterSize();
    update();
}

void ResizeGrip::resetSize() {
    model_.setPrompterSize(QSizeF(760, 440));
    model_.commitPrompterSize();
}

void ResizeGrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The arc is drawn for the trailing corner; the leading one mirrors it, x becoming 30 - x.
    if (leading_) {
        p.translate(30, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    const double r = 20;
    // From 18° to 72° around the widget's top left corner, in 16 straight pieces of 3.375°; y
    // points down, so the arc bulges toward the bottom right.
    const double from = std::numbers::pi / 10;
    const double to = 2 * std::numbers::pi / 5;
    arc.moveTo(r * std::cos(from), r * std::sin(from));
    for (int i = 1; i <= 16; ++i) {
        const double a = from + (to - from) * i / 16.0;
        arc.lineTo(r * std::cos(a), r * std::sin(a));
    }
    QPen pen(whiteAt(strokeOpacity()), 3, Qt::SolidLine, Qt::RoundCap,
             Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.drawPath(arc);
}

void ResizeGrip::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void ResizeGrip::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressAt_ = event->globalPosition();
    event->accept();
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_)
        return;
    // Global positions, because the grip moves along with the pane it resizes and local ones would
    // shift under the pointer.
    const QPointF translation = event->globalPosition() - *pressAt_;
    // Under one pixel a press is still a click: (0.6, 0.6) is about 0.85 long and is dropped. Once
    // a drag has begun, small translations count too, so the pane can return to its starting size.
    if (!start_ && std::hypot(translation.x(), translation.y()) < 1)
        return;
    dragMoved(translation);
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    pressAt_.reset();
    dragEnded();
    event->accept();
}

void ResizeGrip::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt delivers the second press of a double click here and not to mousePressEvent(), so
    // pressAt_ stays empty and no drag starts from it.
    resetSize();
    event->accept();
}

// MARK: NotchRootView

NotchRootView::NotchRootView(Store& store, NotchModel& model, ToolModels& features, const Clock& clock,
                             QWidget* parent, FramePresenter& presenter, FrameClock& frames)
    : QWidget(parent), store_(store), model_(model), features_(features), clock_(clock) {
    setAcceptDrops(true);
    // The notch is always drawn dark, whatever the desktop's scheme.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Base, Theme::fieldGround);
    dark.setColor(QPalette::AlternateBase, Theme::menuGround);
    dark.setColor(QPalette::Button, Theme::menuGround);
    dark.setColor(QPalette::PlaceholderText, whiteAt(100 / 255.0));
    dark.setColor(QPalette::ToolTipBase, Theme::menuGround);
    dark.setColor(QPalette::ToolTipText, Qt::white);
    setPalette(dark);
    collapsed_ = new CollapsedNotchView(model_, store_, features_, clock_,
                                        notchBannerViews(NotchToolContext{store_, features_, clock_}), this,
                                        presenter, frames);
    fromSize_ = toSize_ = model_.panelSize();
    fromShape_ = toShape_ = shape();
    spring_ = new QVariantAnimation(this);
    spring_->setStartValue(0.0);
    spring_->setEndValue(1.0);
    applySpringSnappy(spring_);
    connect(spring_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setShownProgress(v.toDouble()); });
    // The strip asks through this whether the outline is in motion; the lambda reads spring_,
    // which has to exist by then.
    collapsed_->surfaceMoving = [this] { return spring_->state() == QAbstractAnimation::Running; };
    connect(&model_, &NotchModel::changed, this, &NotchRootView::refresh);
    // The tools' wings and banners change the strip's size without the model.
    watchNotchTools(NotchToolContext{store_, features_, clock_}, this, [this] { refresh(); });
    watchSettings(
        store_, this, [](const Preferences& p) { return p.liquidGlass; },
        [this] {
            updateBlur();
            update();
        });
    // Without a compositor the glass turns opaque and the shadow goes.
    connect(&CompositorPresence::system(), &CompositorPresence::compositingChanged, this, [this] {
        updateDrawnRegion();
        update();
    });
    refresh();
}

NotchShape NotchRootView::shape() const {
    if (model_.expanded())
        return NotchShape{14, 30};
    return NotchShape{6, model_.peekSize().height != 0 ? 18.0 : 10.0};
}

QRectF NotchRootView::bodyRect() const {
    const QSizeF size = model_.panelSize();
    return QRectF((width() - size.width()) / 2, 0, size.width(), size.height());
}

QRectF NotchRootView::shownBodyRect() const {
    const QSizeF size = fromSize_ + (toSize_ - fromSize_) * progress_;
    // An overshooting spring can pass zero: from height 40 to 0, progress 1.1 gives -4, which is
    // held at 0.
    return QRectF((width() - size.width()) / 2, 0, std::max(0.0, size.width()), std::max(0.0, size.height()));
}

NotchShape NotchRootView::shownShape() const {
    NotchShape s = NotchShape::interpolated(fromShape_, toShape_, progress_);
    s.topRadius = std::max(0.0, s.topRadius);
    s.bottomRadius = std::max(0.0, s.bottomRadius);
    return s;
}

void NotchRootView::followModel() {
    const QSizeF size = model_.panelSize();
    const NotchShape target = shape();
    // refresh() runs for many reasons, and an unchanged target must not restart a running spring.
    if (size == toSize_ && target == toShape_)
        return;
    // Start from what is drawn now, so a change in mid-flight carries on
    // smoothly.
    fromSize_ = fromSize_ + (toSize_ - fromSize_) * progress_;
    // Must run while progress_ and toShape_ still hold the old flight. For the size, halfway from
    // height 40 to 240 the new start is 140.
    fromShape_ = shownShape();
    toSize_ = size;
    toShape_ = target;
    if (!isVisible()) {
        spring_->stop();
        setShownProgress(1.0);
        return;
    }
    spring_->stop();
    // Back to 0 by hand, so that what is drawn equals the new start until the spring's first step.
    progress_ = 0.0;
    spring_->start();
}

void NotchRootView::setShownProgress(double progress) {
    progress_ = progress;
    collapsed_->setGeometry(shownBodyRect().toAlignedRect());
    updateDrawnRegion();
    update();
}

void NotchRootView::updateDrawnRegion() {
    // What the window must cover where it is cut to it: the outline, and the
    // open panel's shadow below it.
    if (auto* panel = qobject_cast<NotchPanel*>(window()); panel && panel->contentView() == this) {
        QRectF bounds = shownBodyRect();
        // The shadow reaches 24 around the outline and is shifted 12 down, hence 24 + 12 = 36
        // below. paintEvent() uses the same figures, and both must change together.
        if (model_.expanded() && CompositorPresence::system().compositing())
            bounds.adjust(-24, 0, 24, 36);
        panel->setDrawnBounds(bounds.toAlignedRect());
    }
    // Composited, the window is never cut; a compositor gone asks again.
    if (CompositorPresence::system().compositing())
        return;
    const QRegion outline = DrawnShape::outlineOf(shownPath());
    setDrawnRegion(*window(), outline.translated(mapTo(window(), QPoint())));
}

QList<ResizeGrip*> NotchRootView::grips() const {
    QList<ResizeGrip*> list;
    if (leadingGrip_)
        list.append(leadingGrip_);
    if (trailingGrip_)
        list.append(trailingGrip_);
    return list;
}

void NotchRootView::refresh() {
    const bool open = model_.expanded();
    followModel();
    const auto clip = [this] { return shownPath(); };
    if (open && !expanded_) {
        // Building the panel's content takes longer than a frame: the
        // opening's first frame is on screen before it, not a frame or
        // more after it.
        if (spring_->state() == QAbstractAnimation::Running && spring_->currentTime() == 0 && isVisible()) {
            // A current time of 0 means followModel() has just started the spring. Stepping it
            // here updates the outline through valueChanged, and repaint(), unlike update(),
            // paints before it returns.
            spring_->setCurrentTime(firstFrameMs);
            repaint(shownBodyRect().toAlignedRect());
        }
        expanded_ = new ExpandedView(store_, model_, features_, clock_, pages_, headerParts_, this);
        expanded_->setGeometry(bodyRect().toAlignedRect().adjusted(14, 0, -14, 0));
        expanded_->show();
        ViewTransition in = ViewTransition::grow(0.94, Qt::AlignTop | Qt::AlignHCenter);
        in.delayMs = 50;
        transitions::arrive(expanded_, in, clip);
    } else if (!open && expanded_) {
        // Cleared first: a page that writes the model as it hides (the
        // messaging page's wide flag) brings us back here.
        ExpandedView* leaving = expanded_;
        expanded_ = nullptr;
        transitions::leave(leaving, ViewTransition::fade(120, QEasingCurve::OutQuad), clip);
        // A control inside the panel may have closed it.
        leaving->hide();
        leaving->deleteLater();
    }
    // The strip shows exactly when the panel is closed, so equal values mean it has to flip. Its
    // leaving transition starts before it is hidden, and its arrival only after it is shown.
    if (collapsed_->isVisible() == open) {
        const ViewTransition fade = ViewTransition::fade(180, QEasingCurve::InOutQuad);
        if (open)
            transitions::leave(collapsed_, fade, clip);
        collapsed_->setVisible(!open);
        if (!open)
            transitions::arrive(collapsed_, fade, clip);
    }

    const bool grips = open && notchTool(model_.tab()).resizable;
    // Both grips are made and dropped together, which is why the leading one alone is tested here
    // and in layoutChildren().
    if (grips && !leadingGrip_) {
        leadingGrip_ = new ResizeGrip(model_, true, this);
        trailingGrip_ = new ResizeGrip(model_, false, this);
        leadingGrip_->show();
        trailingGrip_->show();
    } else if (!grips && leadingGrip_) {
        // A drag in progress ends with the grips.
        leadingGrip_->dragEnded();
        trailingGrip_->dragEnded();
        leadingGrip_->hide();
        trailingGrip_->hide();
        leadingGrip_->deleteLater();
        trailingGrip_->deleteLater();
        leadingGrip_ = nullptr;
        trailingGrip_ = nullptr;
    }
    layoutChildren();
    updateBlur();
    updateDrawnRegion();
    update();
}

void NotchRootView::updateBlur() {
    // The desktop blurs behind the open glass panel, below the black band
    // beside the camera.
    QRegion region;
    if (model_.expanded() && store_.settings().liquidGlass) {
        const QRectF body = bodyRect();
        QPainterPath glass;
        // Height plus 26 matches the black band in paintEvent(): for a metrics height of 32, the
        // blur starts 58 below the top.
        glass.addRect(body.adjusted(0, model_.metrics().height + 26, 0, 0));
        // The target outline is used, so the region does not have to follow each spring step. With
        // the panel closed or the glass off, the empty region is still passed on.
        const QPolygon outline = shape().path(body).intersected(glass).toFillPolygon().toPolygon();
        region = QRegion(outline).translated(mapTo(window(), QPoint()));
    }
    setBlurBehind(*window(), region);
}

void NotchRootView::layoutChildren() {
    const QRect body = bodyRect().toAlignedRect();
    collapsed_->setGeometry(shownBodyRect().toAlignedRect());
    if (expanded_)
        expanded_->setGeometry(body.adjusted(14, 0, -14, 0));
    if (leadingGrip_) {
        // The bottom() and right() of a QRect name the last pixel inside, hence the + 1. In an 800
        // × 400 body at the origin the grips land at x = 14 and x = 756, both at y = 370.
        leadingGrip_->move(body.left() + 14, body.bottom() + 1 - 30);
        trailingGrip_->move(body.right() + 1 - 30 - 14, body.bottom() + 1 - 30);
        leadingGrip_->raise();
        trailingGrip_->raise();
    }
}

void NotchRootView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = shownBodyRect();
    const QPainterPath path = shownPath();
    const bool open = model_.expanded();
    const bool composited = CompositorPresence::system().compositing();
    if (open && composited) {
        // The soft shadow under the open panel; uncomposited, the window
        // ends at the outline.
        paintSoftShadow(p, path, withOpacity(Qt::black, 0.45), 24, QPointF(0, 12));
    }
    // Glass only while open: the collapsed strip is always solid black.
    if (open && store_.settings().liquidGlass) {
        p.fillPath(path, Theme::glassFill(blurBehindOffered(), composited));
        // Solid black for the upper half, then fading out: with a metrics height of 32 the band is
        // 58 tall, black down to 29 and clear at 58.
        QLinearGradient band(0, body.top(), 0, body.top() + model_.metrics().height + 26);
        band.setColorAt(0, Qt::black);
        band.setColorAt(0.5, Qt::black);
        band.setColorAt(1, QColor(Qt::transparent));
        p.save();
        p.setClipPath(path);
        p.fillRect(QRectF(body.left(), body.top(), body.width(), model_.metrics().height + 26), band);
        p.restore();
    } else {
        p.fillPath(path, Qt::black);
    }
}

void NotchRootView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
    updateDrawnRegion();
}

void NotchRootView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moved within a window cut to it: what the window is told moves along.
    updateBlur();
    updateDrawnRegion();
}

void NotchRootView::mousePressEvent(QMouseEvent* event) {
    const QPainterPath path = shape().path(bodyRect());
    // Tested against the target outline, not the animated one. An ignored press travels on to the
    // parent widget.
    if (!path.contains(event->position())) {
        event->ignore();
        return;
    }
    if (!model_.expanded() && event->button() == Qt::LeftButton)
        model_.expand();
    event->accept();
}

void NotchRootView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!shape().path(bodyRect()).contains(event->position()) ||
        !(data->hasUrls() || data->hasImage() || data->hasText())) {
        event->ignore();
        return;
    }
    model_.setShelfDropTargeted(true);
    event->acceptProposedAction();
}

void NotchRootView::dragLeaveEvent(QDragLeaveEvent*) {
    model_.setShelfDropTargeted(false);
}

void NotchRootView::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the flag is cleared here, ahead of the early
    // returns.
    model_.setShelfDropTargeted(false);
    // Our own drag out coming back is no new item.
    if (event->source()) {
        event->ignore();
        return;
    }
    const IngestResult result = features_.get<ShelfStore>().ingest(*event->mimeData());
    if (result.parked > 0) {
        // Reported as a copy, so a source that offered a move keeps its original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        model_.expand(NotchModel::Tab::shelf);
        if (playSound)
            playSound(QStringLiteral("Pop"));
        return;
    }
    // Recognised content of which nothing was parked gets a word; a drop that matched nothing is
    // refused silently.
    if (result.matched)
        model_.toast(QStringLiteral("Nothing in that drop could be parked"));
    event->ignore();
}
