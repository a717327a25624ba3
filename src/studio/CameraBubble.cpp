#include "studio/CameraBubble.h"

#include "platform/AccessoryWindow.h"
#include "platform/Camera.h"
#include "ui/Controls.h"
#include "ui/DrawnShape.h"
#include "ui/Symbols.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double presets[] = {150, 210, 290};
const char* const presetTitles[] = {"Small", "Medium", "Large"};

class BubbleView final : public QWidget {
public:
    explicit BubbleView(CameraBubble& bubble) : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), bubble_(bubble) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        new DrawnShape(*this, [this] {
            QPainterPath circle;
            circle.addEllipse(QRectF(rect()));
            return DrawnShape::outlineOf(circle);
        });
    }
    bool onEdge(const QPointF& p) const {
        const double r = width() / 2.0;
        return std::hypot(p.x() - r, p.y() - r) > r - 18;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath circle;
        circle.addEllipse(r);
        p.fillPath(circle, Qt::black);
        const QImage frame = bubble_.frame();
        if (!frame.isNull()) {
            p.save();
            p.setClipPath(circle);
            const double s = std::max(r.width() / frame.width(), r.height() / frame.height());
            const QSizeF size(frame.width() * s, frame.height() * s);
            // Always a mirror image.
            p.translate(r.center().x() * 2, 0);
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
        if (hover_ && !bubble_.recording()) {
            const double rr = width() / 2.0;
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
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        resizing_ = onEdge(e->position());
        grab_ = e->globalPosition() - QPointF(pos());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) {
            setCursor(onEdge(e->position()) ? Qt::SizeFDiagCursor : Qt::OpenHandCursor);
            return;
        }
        if (resizing_) {
            const QPointF centre = QRectF(geometry()).center();
            const QPointF d = e->globalPosition() - centre;
            bubble_.setDiameter(2 * std::hypot(d.x(), d.y()), false);
        } else {
            move((e->globalPosition() - grab_).toPoint());
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override {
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
        for (int i = 0; i < 3; ++i)
            menu->addAction(titles[i], [bubble, i] { bubble->pick(i); });
        menu->addSeparator();
        menu->addAction(titles[3], [bubble] { bubble->pick(-1); });
        menu->popup(e->globalPos());
    }

private:
    CameraBubble& bubble_;
    bool hover_ = false;
    bool resizing_ = false;
    QPointF grab_;
};

} // namespace

CameraBubble::CameraBubble(Camera* camera, QObject* parent) : QObject(parent), camera_(camera) {}

CameraBubble::~CameraBubble() {
    delete panel_;
}

QImage CameraBubble::frame() const {
    return stream_ ? stream_->latestFrame() : QImage();
}

double CameraBubble::clampDiameter(double d) {
    return std::clamp(d, 110.0, 560.0);
}

double CameraBubble::nextPreset(double d) {
    for (const double p : presets)
        if (p > d + 1)
            return p;
    return presets[0];
}

QRectF CameraBubble::placement(const QRectF& area, double diameter, const std::optional<QRectF>& current) {
    if (current && area.contains(*current))
        return *current;
    const double m = std::min(area.width() / 10, 36.0);
    return {area.left() + m, area.bottom() - m - diameter, diameter, diameter};
}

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
        setDiameter(presets[tag], true);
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
    std::unique_ptr<CameraStream> stream = camera_->open(cameraID);
    // No camera: no bubble, and nothing to say.
    if (!stream)
        return;
    stream_ = std::move(stream);
    makePanel();
    connect(stream_.get(), &CameraStream::frameReady, panel_, qOverload<>(&QWidget::update));
    diameter_ = clampDiameter(diameter);
    const QRectF area = target.rect.value_or(target.visibleScreen.isEmpty() ? target.screen : target.visibleScreen);
    const std::optional<QRectF> current =
        panel_->isVisible() ? std::optional<QRectF>(QRectF(panel_->geometry())) : std::nullopt;
    panel_->setGeometry(placement(area, diameter_, current).toRect());
    setDiameter(diameter_, false);
    panel_->show();
    setInputRegion(*panel_, QRegion(panel_->rect(), QRegion::Ellipse));
}

void CameraBubble::hide() {
    if (panel_)
        panel_->hide();
    // Releases the camera.
    stream_.reset();
}

void CameraBubble::setRecording(bool recording) {
    recording_ = recording;
    if (panel_)
        panel_->update();
}

void CameraBubble::setDiameter(double diameter, bool notify) {
    diameter_ = clampDiameter(diameter);
    if (panel_) {
        // About the current centre.
        const QPointF c = QRectF(panel_->geometry()).center();
        panel_->setGeometry(QRectF(c.x() - diameter_ / 2, c.y() - diameter_ / 2, diameter_, diameter_).toRect());
        if (panel_->isVisible())
            setInputRegion(*panel_, QRegion(panel_->rect(), QRegion::Ellipse));
    }
    if (notify && onSize)
        onSize(diameter_);
}

void CameraBubble::cycleSize() {
    setDiameter(nextPreset(diameter_), true);
}
