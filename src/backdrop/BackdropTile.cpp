#include "backdrop/BackdropView.h"

#include "backdrop/Backdrop.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// MARK: VolumeBar

VolumeBar::VolumeBar(double value, const QColor& tint, std::function<void(double)> set, QWidget* parent)
    : QWidget(parent), value_(value), tint_(tint), set_(std::move(set)) {
    setFixedHeight(12);
    setMinimumWidth(20);
    setCursor(Qt::PointingHandCursor);
}

void VolumeBar::setValue(double value) {
    if (value_ != value) {
        value_ = value;
        update();
    }
}

void VolumeBar::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

double VolumeBar::fillWidth(double width, double value) {
    return value <= 0 ? 0 : std::max(width * value, 5.0);
}

void VolumeBar::setOpacity(double opacity) {
    if (opacity_ != opacity) {
        opacity_ = opacity;
        update();
    }
}

void VolumeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF track(0, (height() - 5) / 2.0, width(), 5);
    paintCapsule(p, track, whiteAt(0.10), Qt::transparent);
    const double fill = fillWidth(width(), value_);
    if (fill > 0)
        paintCapsule(p, QRectF(track.left(), track.top(), std::min(fill, double(width())), 5), tint_,
                     Qt::transparent);
}

void VolumeBar::setAt(double x) {
    const double w = width();
    const double v = w <= 1 ? x : x / w;
    if (set_)
        set_(std::clamp(v, 0.0, 1.0));
}

void VolumeBar::mousePressEvent(QMouseEvent* event) {
    setAt(event->position().x());
    event->accept();
}

void VolumeBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        setAt(event->position().x());
    event->accept();
}

// MARK: BackdropTile

BackdropTile::BackdropTile(Backdrop& backdrop, BackdropLayer layer, QWidget* parent)
    : QWidget(parent), backdrop_(backdrop), layer_(std::move(layer)) {
    setAttribute(Qt::WA_Hover);
    setMinimumWidth(104);
    setFixedHeight(50);
    const QString id = layer_.id;
    Backdrop* b = &backdrop_;
    bar_ = new VolumeBar(
        0, layer_.tint, [b, id](double v) { b->setLevel(v, id); }, this);
    refresh();
}

bool BackdropTile::on() const {
    return backdrop_.level(layer_.id) > 0;
}

bool BackdropTile::live() const {
    return on() && backdrop_.playing();
}

bool BackdropTile::lead() const {
    const QList<BackdropLayer> layers = backdrop_.mixLayers();
    return live() && !layers.isEmpty() && layers.first().id == layer_.id;
}

QColor BackdropTile::fill() const {
    if (live())
        return withOpacity(layer_.tint, 0.16);
    if (on())
        return withOpacity(layer_.tint, 0.08);
    return whiteAt(hover_ ? 0.07 : 0.04);
}

void BackdropTile::refresh() {
    bar_->setValue(backdrop_.level(layer_.id));
    // The bar dims while the sound is off and the pointer is elsewhere.
    bar_->setOpacity(on() || hover_ ? 1.0 : 0.35);
    setToolTip(on() ? QStringLiteral("Click to remove \u00b7 drag the bar to set its level")
                    : QStringLiteral("Click to add to the mix"));
    const int right = layer_.headphones ? 9 + 14 : 9;
    bar_->setGeometry(9, 29, std::max(20, width() - 9 - right), 12);
    update();
}

void BackdropTile::paintEvent(QPaintEvent*) {
    bar_->setGeometry(9, 29, std::max(20, width() - 9 - (layer_.headphones ? 23 : 9)), 12);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 12, 12);
    p.fillPath(shape, fill());
    if (on()) {
        p.setPen(QPen(withOpacity(layer_.tint, 0.30), 1));
        p.drawPath(shape);
    }
    const bool isOn = on();
    Symbols::draw(p, QRectF(9, 7, 14, 16), layer_.symbol, 11, QFont::DemiBold,
                  isOn ? layer_.tint : whiteAt(0.5));
    p.setFont(Theme::font(Theme::type::callout));
    p.setPen(whiteAt(isOn ? 0.92 : 0.60));
    const QRectF title(29, 7, width() - 29 - 9, 16);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(layer_.title, Qt::ElideRight, title.width()));
    if (layer_.headphones)
        Symbols::draw(p, QRectF(width() - 9 - 10, 29, 10, 12), QStringLiteral("headphones"), 8.5,
                      QFont::DemiBold, whiteAt(0.35));
}

void BackdropTile::mousePressEvent(QMouseEvent* event) {
    if (!bar_->geometry().contains(event->position().toPoint()))
        backdrop_.toggleLayer(layer_.id);
}

void BackdropTile::enterEvent(QEnterEvent*) {
    hover_ = true;
    refresh();
}

void BackdropTile::leaveEvent(QEvent*) {
    hover_ = false;
    refresh();
}
