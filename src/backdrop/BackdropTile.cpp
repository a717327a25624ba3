/*
 * Draws one tile of the sound mixer and the thin level bar inside it, and turns presses and drags
 * on them into calls. A tile stores no level of its own: input goes to the Backdrop model, and
 * refresh() reads the model back into the bar, the springs, the pulse and the tooltip. One spring
 * follows on and off, the other follows hover, and the painting blends between the looks by their
 * current values. A press on a tile changes only the model, so the tile's owner has to call
 * refresh() once the model has changed.
 */
#include "backdrop/BackdropView.h"

#include "backdrop/Backdrop.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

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

// A level above zero fills at least 5 points, as wide as the track is high, so a very low level
// can still be seen. At width 90 a value of 0.02 gives 1.8 and is raised to 5, while 0.5 gives 45.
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

// Passes the level to the callback and leaves value_ alone, so the bar moves only when its owner
// answers with setValue(). The clamp turns a drag past either end into 0 or 1.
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
    // The spring starts at its resting value, so a tile built for a layer already in the mix is
    // lit at once.
    on_ = new SpringValue(this, springQuick(), on() ? 1.0 : 0.0);
    on_->animation()->setObjectName(QStringLiteral("tileOn"));
    hoverSpring_ = new SpringValue(this, springQuick(), 0.0);
    hoverSpring_->animation()->setObjectName(QStringLiteral("tileHover"));
    pulse_ = new Pulse(this);
    pulse_->animation()->setObjectName(QStringLiteral("leadPulse"));
    // The bar's dimming follows the springs.
    for (SpringValue* spring : {on_, hoverSpring_})
        connect(spring, &SpringValue::changed, this, [this] {
            // With both springs at 0 the bar is drawn at 0.35. Hover at 0.5 gives 0.35 + 0.65 *
            // 0.5 = 0.675, and either spring at 1 gives full opacity.
            bar_->setOpacity(0.35 + 0.65 * std::clamp(std::max(onAmount(), hoverAmount()), 0.0, 1.0));
        });
    refresh();
}

double BackdropTile::onAmount() const {
    return std::clamp(on_->value(), 0.0, 1.0);
}

double BackdropTile::hoverAmount() const {
    return std::clamp(hoverSpring_->value(), 0.0, 1.0);
}

// On means the layer has a level in the mix, even while playback is paused; live() adds the test
// for playing.
bool BackdropTile::on() const {
    return backdrop_.level(layer_.id) > 0;
}

bool BackdropTile::live() const {
    return on() && backdrop_.playing();
}

// The lead is the first layer of the mix, and only while it is live, so pausing also ends the
// pulse.
bool BackdropTile::lead() const {
    const QList<BackdropLayer> layers = backdrop_.mixLayers();
    return live() && !layers.isEmpty() && layers.first().id == layer_.id;
}

// Between the off look (lit by hover) and the on look, by how far the tile
// has come.
QColor BackdropTile::fill() const {
    const QColor off = whiteAt(0.04 + 0.03 * hoverAmount());
    const QColor lit = withOpacity(layer_.tint, backdrop_.playing() ? 0.16 : 0.08);
    const double a = onAmount();
    return a >= 1.0 ? lit : a <= 0.0 ? off : mixColor(off, lit, a);
}

void BackdropTile::refresh() {
    bar_->setValue(backdrop_.level(layer_.id));
    // The springs only get new targets here. The opacity set below uses their present values, and
    // the changed handler from the constructor carries it on from there.
    on_->setTarget(on() ? 1.0 : 0.0);
    hoverSpring_->setTarget(hover_ ? 1.0 : 0.0);
    pulse_->setActive(lead());
    // The bar dims while the sound is off and the pointer is elsewhere.
    bar_->setOpacity(0.35 + 0.65 * std::max(onAmount(), hoverAmount()));
    setToolTip(on() ? QStringLiteral("Click to remove \u00b7 drag the bar to set its level")
                    : QStringLiteral("Click to add to the mix"));
    // The symbol takes 10 points and a gap of 4. In a tile 104 wide the bar gets 104 - 9 - 9 = 86
    // points, or 104 - 9 - 23 = 72 beside the symbol.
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
    const double a = onAmount();
    if (a > 0) {
        p.setPen(QPen(withOpacity(layer_.tint, 0.30 * a), 1));
        p.drawPath(shape);
    }
    // The pulse opacity must end with the symbol, or the title drawn next would fade with it.
    p.save();
    p.setOpacity(pulse_->opacity());
    Symbols::draw(p, QRectF(9, 7, 14, 16), layer_.symbol, 11, QFont::DemiBold,
                  a >= 1.0 ? layer_.tint : mixColor(whiteAt(0.5), layer_.tint, a));
    p.restore();
    p.setFont(Theme::font(Theme::type::callout));
    p.setPen(whiteAt(0.60 + 0.32 * a));
    const QRectF title(29, 7, width() - 29 - 9, 16);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(layer_.title, Qt::ElideRight, title.width()));
    if (layer_.headphones)
        Symbols::draw(p, headphonesRect(), QStringLiteral("headphones"), 8.5,
                      QFont::DemiBold, whiteAt(0.35));
}

QRectF BackdropTile::headphonesRect() const {
    return layer_.headphones ? QRectF(width() - 9 - 10, 29, 10, 12) : QRectF();
}

QString BackdropTile::toolTipAt(QPointF at) const {
    // A little slack around the small symbol, so the pointer finds it.
    if (headphonesRect().adjusted(-3, -4, 3, 4).contains(at))
        return QStringLiteral("Needs headphones: each ear hears a slightly different tone");
    return toolTip();
}

// Tooltips are handled here because one tile has two texts, chosen by where the pointer is.
bool BackdropTile::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), toolTipAt(help->pos()), this);
        return true;
    }
    return QWidget::event(event);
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
