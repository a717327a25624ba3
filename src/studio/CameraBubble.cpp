/*
 * Shows the live camera picture in a round floating window that can be dragged, resized, pinched
 * and closed from a menu. The window class turns mouse and gesture input into calls on
 * CameraBubble, which owns the stream and the diameter and moves the window in return. Every
 * change of size goes through setDiameter, which clamps it, stores it and either places the window
 * at once or lets a spring do so. The window is made on first use and kept when hidden, while the
 * stream lives only from show to hide.
 */
#include "studio/CameraBubble.h"

#include "platform/AccessoryWindow.h"
#include "platform/Camera.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/LiteralText.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Must stay in ascending order for nextPreset, and in step with the titles, since a menu index is
// used for both.
constexpr double presets[] = {150, 210, 290};
const char* const presetTitles[] = {"Small", "Medium", "Large"};

class BubbleView final : public QWidget {
public:
    explicit BubbleView(CameraBubble& bubble) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), bubble_(bubble) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        // Without tracking, moves with no button held would not arrive and the cursor could not
        // change near the rim.
        setMouseTracking(true);
        handle_.setDuration(150);
        handle_.setObjectName(QStringLiteral("bubbleHandle"));
        connect(&handle_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            handleOpacity_ = v.toDouble();
            update();
        });
        // The outline is worked out from rect() at each call, so it follows the window's size.
        new DrawnShape(*this, [this] {
            QPainterPath circle;
            circle.addEllipse(QRectF(rect()));
            return DrawnShape::outlineOf(circle);
        });
    }
    // The handle fades in while the pointer rests on the bubble, never while
    // recording (so it is never in the video).
    void refreshHandle() {
        const double wanted = hover_ && !bubble_.recording() ? 1.0 : 0.0;
        // Compares with the goal of the fade, not the present opacity, so repeated calls do not
        // restart a running one.
        if (wanted == handleTarget_)
            return;
        handleTarget_ = wanted;
        handle_.stop();
        // A hidden window has no fade to show, so the value is set directly.
        if (!isVisible()) {
            handleOpacity_ = wanted;
            update();
            return;
        }
        // Starts from the opacity on screen: a pointer that leaves at 0.4 fades from 0.4 to 0
        // without a jump.
        handle_.setStartValue(handleOpacity_);
        handle_.setEndValue(wanted);
        handle_.start();
    }
    double handleOpacity() const { return handleOpacity_; }

    // True in the outer 18 pixels and beyond the circle. At a diameter of 210 that is more than 87
    // from the centre.
    bool onEdge(const QPointF& p) const {
        const double r = width() / 2.0;
        return std::hypot(p.x() - r, p.y() - r) > r - 18;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Half the 3 pixel rim, so the stroke stays inside the window.
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath circle;
        circle.addEllipse(r);
        p.fillPath(circle, Qt::black);
        const QImage frame = bubble_.frame();
        if (!frame.isNull()) {
            p.save();
            p.setClipPath(circle);
            // The larger ratio fills the circle and crops the rest. A 1280 by 720 frame in a
            // circle of 207 is scaled by 0.2875 to 368 by 207, losing 80.5 on each side.
            const double s = std::max(r.width() / frame.width(), r.height() / frame.height());
            const QSizeF size(frame.width() * s, frame.height() * s);
            // Always a mirror image.
            p.translate(r.center().x() * 2, 0);
            // With the shift before it, x becomes twice the centre minus x: in a bubble 210 wide,
            // 10 lands at 200. The save and restore around it keep the rim and handle unmirrored.
            p.scale(-1, 1);
            p.drawImage(QRectF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(),
                               size.height()),
                        frame);
            p.restore();
        }
        // Half of the rim lies beyond the black; where nothing composites it
        // shows as it would over black.
        p.setPen(QPen(DrawnShape::shown(whiteAt(0.85), Qt::black), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        if (handleOpacity_ > 0) {
            p.setOpacity(std::clamp(handleOpacity_, 0.0, 1.0));
            const double rr = width() / 2.0;
            // 0.707 is the cosine of 45 degrees, so the handle sits at the lower right of the rim,
            // 4 pixels inwards on both axes. At a diameter of 210 its centre is near 175, 175.
            const QPointF c(rr + 0.707 * rr - 4, rr + 0.707 * rr - 4);
            const QRectF handle(c.x() - 13, c.y() - 13, 26, 26);
            p.setPen(QPen(whiteAt(0.9), 1.5));
            p.setBrush(blackAt(166 / 255.0));
            p.drawEllipse(handle);
            Symbols::draw(p, handle.adjusted(6, 6, -6, -6), QStringLiteral("arrow.up.left.and.arrow.down.right"), 11,
                          QFont::Bold, Qt::white);
        }
    }
    void enterEvent(QEnterEvent*) override {
        hover_ = true;
        refreshHandle();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        refreshHandle();
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::NativeGesture) {
            // A pinch resizes about the centre as the fingers move, unanimated,
            // and the size is kept when the gesture ends.
            const auto* g = static_cast<QNativeGestureEvent*>(e);
            // Each zoom event carries a relative step. The end of the gesture sends a step of 0,
            // which leaves the size alone and only reports it.
            if (g->gestureType() == Qt::ZoomNativeGesture)
                bubble_.pinch(g->value(), false);
            else if (g->gestureType() == Qt::EndNativeGesture)
                bubble_.pinch(0, true);
            return true;
        }
        return QWidget::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // Decided once at the press, so a resize stays a resize when the pointer strays from the
        // rim.
        resizing_ = onEdge(e->position());
        grab_ = e->globalPosition() - QPointF(pos());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) {
            setCursor(onEdge(e->position()) ? Qt::SizeFDiagCursor : Qt::OpenHandCursor);
            return;
        }
        if (resizing_) {
            // Uses screen coordinates, because the window itself changes under the pointer while
            // its centre stays. A pointer 140 from the centre gives a diameter of 280.
            const QPointF centre = QRectF(geometry()).center();
            const QPointF d = e->globalPosition() - centre;
            bubble_.setDiameter(2 * std::hypot(d.x(), d.y()), false);
        } else {
            move((e->globalPosition() - grab_).toPoint());
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // The moves resize without reporting, so onSize is told once, at the end of the drag.
        if (resizing_) {
            resizing_ = false;
            bubble_.setDiameter(bubble_.diameter(), true);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { bubble_.cycleSize(); }
    void contextMenuEvent(QContextMenuEvent* e) override {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const QStringList titles = bubble_.menuTitles();
        CameraBubble* bubble = &bubble_;
        // The index in the menu is the tag that pick expects; -1 below stands for hiding.
        for (int i = 0; i < 3; ++i)
            menu->addAction(literalText(titles[i]), [bubble, i] { bubble->pick(i); });
        menu->addSeparator();
        menu->addAction(titles[3], [bubble] { bubble->pick(-1); });
        menu->popup(e->globalPos());
    }

private:
    CameraBubble& bubble_;
    bool hover_ = false;
    bool resizing_ = false;
    QPointF grab_;
    QVariantAnimation handle_{this};
    double handleOpacity_ = 0;
    double handleTarget_ = 0;
};

} // namespace

// The spring calls place and not setDiameter, as diameter_ already holds the final size and onSize
// must not fire for each frame.
CameraBubble::CameraBubble(Camera* camera, QObject* parent)
    : QObject(parent), camera_(camera), resize_(new SpringAnimation(springSnappy(), this)) {
    resize_->setObjectName(QStringLiteral("bubbleResize"));
    connect(resize_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { place(v.toDouble()); });
}

// The window has no parent to delete it, and it holds a reference to this object, so it must go
// first.
CameraBubble::~CameraBubble() {
    delete panel_;
}

QImage CameraBubble::frame() const {
    return stream_ ? stream_->latestFrame() : QImage();
}

double CameraBubble::clampDiameter(double d) {
    return std::clamp(d, 110.0, 560.0);
}

// The 1 pixel of slack counts a size just under a preset as that preset: 209.5 goes on to 290, not
// 210. Past the last one it wraps to 150.
double CameraBubble::nextPreset(double d) {
    for (const double p : presets)
        if (p > d + 1)
            return p;
    return presets[0];
}

// A bubble wholly inside the area stays put, even at another size. Otherwise it goes to the bottom
// left with a margin of a tenth of the width, at most 36: in 1920 by 1080 with a diameter of 210
// that is 36, 834.
QRectF CameraBubble::placement(const QRectF& area, double diameter, const std::optional<QRectF>& current) {
    if (current && area.contains(*current))
        return *current;
    const double m = std::min(area.width() / 10, 36.0);
    return {area.left() + m, area.bottom() - m - diameter, diameter, diameter};
}

// A size within 1 pixel of a preset gets the tick; a size dragged in between has none. The hide
// entry must stay last, at index 3.
QStringList CameraBubble::menuTitles() const {
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << (std::abs(presets[i] - diameter_) < 1 ? QStringLiteral("✓ ") : QString()) +
                      QString::fromLatin1(presetTitles[i]);
    titles << QStringLiteral("Hide camera");
    return titles;
}

void CameraBubble::pick(int tag) {
    if (tag < 0) {
        hide();
        if (onHide)
            onHide();
        return;
    }
    if (tag < 3)
        setDiameter(presets[tag], true, true);
}

void CameraBubble::makePanel() {
    if (panel_)
        return;
    panel_ = new BubbleView(*this);
    makeAccessoryWindow(*panel_, WindowLevel::floating);
}

void CameraBubble::show(const QString& cameraID, const CaptureSource::Target& target, double diameter) {
    if (!camera_)
        return;
    // Opened into a local first, so a failure leaves a bubble that is already showing as it was.
    std::unique_ptr<CameraStream> stream = camera_->open(cameraID);
    // No camera: no bubble, and nothing to say.
    if (!stream)
        return;
    stream_ = std::move(stream);
    makePanel();
    connect(stream_.get(), &CameraStream::frameReady, panel_, qOverload<>(&QWidget::update));
    diameter_ = clampDiameter(diameter);
    // A chosen rectangle comes first, then the visible part of the screen, then the whole screen
    // if that part is empty.
    const QRectF area = target.rect.value_or(target.visibleScreen.isEmpty() ? target.screen : target.visibleScreen);
    const std::optional<QRectF> current =
        panel_->isVisible() ? std::optional<QRectF>(QRectF(panel_->geometry())) : std::nullopt;
    panel_->setGeometry(placement(area, diameter_, current).toRect());
    // Needed because placement may have returned the old rectangle with its old size. Nothing is
    // reported, as the size came from the caller.
    setDiameter(diameter_, false);
    panel_->show();
    setInputRegion(*panel_, QRegion(panel_->rect(), QRegion::Ellipse));
}

// Does not call onHide; only the menu entry does, through pick.
void CameraBubble::hide() {
    if (panel_)
        panel_->hide();
    // Releases the camera.
    stream_.reset();
}

// Refreshes at once, so a handle already showing fades out even if the pointer does not move.
void CameraBubble::setRecording(bool recording) {
    recording_ = recording;
    if (panel_)
        static_cast<BubbleView*>(panel_.data())->refreshHandle();
}

double CameraBubble::handleOpacity() const {
    return panel_ ? static_cast<BubbleView*>(panel_.data())->handleOpacity() : 0.0;
}

void CameraBubble::place(double diameter) {
    if (!panel_)
        return;
    // About the current centre.
    const QPointF c = QRectF(panel_->geometry()).center();
    // From 210 at 100, 100 the centre is 205, 205, so a diameter of 290 starts at 60, 60.
    panel_->setGeometry(QRectF(c.x() - diameter / 2, c.y() - diameter / 2, diameter, diameter).toRect());
    if (panel_->isVisible())
        setInputRegion(*panel_, QRegion(panel_->rect(), QRegion::Ellipse));
}

void CameraBubble::setDiameter(double diameter, bool notify, bool animate) {
    // During an animation the window's width differs from diameter_, so a new one starts from the
    // size on screen.
    const double from = panel_ ? panel_->width() : diameter_;
    diameter_ = clampDiameter(diameter);
    // A running spring would otherwise go on placing the window and override a drag or pinch.
    resize_->stop();
    if (animate && panel_ && panel_->isVisible() && std::abs(from - diameter_) >= 1) {
        // Presets grow and shrink on the spring; drags and pinches follow at once.
        resize_->setStartValue(from);
        resize_->setEndValue(diameter_);
        resize_->start();
    } else {
        place(diameter_);
    }
    // Reports the clamped final size straight away, without waiting for the spring.
    if (notify && onSize)
        onSize(diameter_);
}

// Steps build on each other: from 200, two steps of 0.1 give 220 and then 242.
void CameraBubble::pinch(double magnification, bool final) {
    const double base = diameter_;
    setDiameter(base * (1 + magnification), final);
}

void CameraBubble::cycleSize() {
    // Counts from the goal and not the width on screen, so a second double click during the growth
    // from 150 to 210 goes on to 290.
    setDiameter(nextPreset(diameter_), true, true);
}
