/*
 * Paints a small tile that takes a click or dropped files and hands the paths to the sharing
 * service. Both routes meet in send, which asks for the devices and then shows a message if there
 * are none, sends straight to a single one, or opens a menu; sendTo does the sending and counts
 * the results. The hover and drag flags set the targets of springs through ease and setTargeted,
 * and paintEvent draws from the springs' current values. Callbacks hold a guarded pointer or
 * copies, so a late answer doesn't touch a destroyed tile.
 */
#include "shelf/SharingCorner.h"

#include "platform/DeviceShare.h"
#include "shelf/ShelfStore.h"
#include "ui/LiteralText.h"
#include "ui/SpringValue.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>
#include <memory>

SharingCorner::SharingCorner(ShelfContext& context, QWidget* parent)
    : QWidget(parent), context_(context), hoverAmount_(new SpringValue(this, springQuick(), 0.0)),
      targetAmount_(new SpringValue(this, springQuick(), 0.0)),
      iconScale_(new SpringValue(this, springQuick(), 1.0)), pulse_(new QVariantAnimation(this)) {
    // The icon's pulse while a drag is over the tile: a dip in opacity once a
    // second, for as long as the drag stays (and never while hidden).
    pulse_->setDuration(1000);
    // -1 repeats until stop is called, which setTargeted(false) and hideEvent do.
    pulse_->setLoopCount(-1);
    pulse_->setStartValue(1.0);
    pulse_->setKeyValueAt(0.5, 0.45);
    pulse_->setEndValue(1.0);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    connect(pulse_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedSize(88, 72);
    setAcceptDrops(true);
    setToolTip(QStringLiteral("KDE Connect: drag items here, or click to send everything on the shelf"));
}

void SharingCorner::setTargeted(bool targeted) {
    targeted_ = targeted;
    targetAmount_->setTarget(targeted ? 1.0 : 0.0);
    // A tile that is already hidden gets no further hideEvent to stop the endless loop, so the
    // pulse isn't started there.
    if (targeted && isVisible())
        pulse_->start();
    else
        pulse_->stop();
    ease();
    update();
}

void SharingCorner::ease() {
    // A drag outranks the hover: with both flags set the icon heads for 1.2, and falls back to
    // 1.08 if the pointer is still over the tile afterwards.
    iconScale_->setTarget(targeted_ ? 1.2 : hover_ ? 1.08 : 1.0);
    hoverAmount_->setTarget(hover_ ? 1.0 : 0.0);
}

double SharingCorner::iconScale() const {
    return iconScale_->value();
}

double SharingCorner::iconOpacity() const {
    // A stopped animation can keep a value from the middle of its dip, such as 0.6, so the icon
    // counts as opaque unless the pulse is running.
    return pulse_->state() == QAbstractAnimation::Running ? pulse_->currentValue().toDouble() : 1.0;
}

bool SharingCorner::pulsing() const {
    return pulse_->state() == QAbstractAnimation::Running;
}

void SharingCorner::hideEvent(QHideEvent*) {
    pulse_->stop();
}

void SharingCorner::sendAll() {
    QStringList paths;
    for (const ShelfItem& item : context_.shelf.items())
        paths.append(item.path);
    send(paths);
}

void SharingCorner::send(const QStringList& paths) {
    // An empty shelf and a drop without local files both end here with a hint, so sendTo gets at
    // least one path.
    if (paths.isEmpty()) {
        if (context_.toast)
            context_.toast(QStringLiteral("Drag files onto KDE Connect to send them"));
        return;
    }
    QPointer<SharingCorner> self(this);
    context_.share.devices([self, paths](const QList<DeviceShare::Device>& devices) {
        if (!self)
            return;
        if (devices.isEmpty()) {
            if (self->context_.toast)
                self->context_.toast(QStringLiteral("KDE Connect isn't available right now"));
            return;
        }
        if (devices.size() == 1) {
            self->sendTo(paths, devices[0].id, devices[0].name);
            return;
        }
        // At most one menu exists at a time; on the first use the pointer is null and the delete
        // does nothing.
        delete self->chooser_;
        self->chooser_ = new QMenu(self);
        for (const DeviceShare::Device& d : devices)
            self->chooser_->addAction(literalText(d.name), [self, paths, d] {
                if (self)
                    self->sendTo(paths, d.id, d.name);
            });
        self->chooser_->popup(self->mapToGlobal(QPoint(0, 0)));
    });
}

void SharingCorner::sendTo(const QStringList& paths, const QString& id, const QString& name) {
    if (context_.collapse)
        context_.collapse();
    if (context_.toast)
        context_.toast(QStringLiteral("Sending to ") + name);
    // The counters are shared by the callbacks of this batch, so the failure message comes once,
    // after the last answer. With three files of which two fail, left goes 3, 2, 1, 0 and the
    // toast shows at 0 with failures at 2.
    auto failures = std::make_shared<int>(0);
    auto left = std::make_shared<qsizetype>(paths.size());
    // Copied, since the answers may come when the tile no longer exists.
    auto toast = context_.toast;
    for (const QString& path : paths)
        context_.share.send(path, id, [failures, left, toast, name](bool ok) {
            if (!ok)
                ++*failures;
            if (--*left == 0 && *failures > 0 && toast)
                toast(QStringLiteral("Couldn't send to ") + name);
        });
}

void SharingCorner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(r, 16, 16);
    QColor fill = Theme::shareBlue;
    fill.setAlphaF(0.22f);
    // Grey eases with the hover; under a drag it gives way to the blue tint.
    const double t = std::clamp(targetAmount_->value(), 0.0, 1.0);
    // Lightness goes from 0.14 to 0.20 with the hover. At t = 0.5 the grey has alpha 0.5 and the
    // blue 0.11; the clamps absorb a spring that overshoots its target.
    QColor grey = Theme::grey(std::clamp(0.14 + 0.06 * hoverAmount_->value(), 0.0, 1.0));
    grey.setAlphaF(float(1.0 - t));
    p.fillPath(shape, grey);
    fill.setAlphaF(float(0.22 * t));
    p.fillPath(shape, fill);
    if (targeted_) {
        QPen pen(Theme::shareBlue, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths count in pen widths, so dividing by 1.5 gives 5 pixel dashes and 4 pixel
        // gaps.
        pen.setDashPattern({5 / 1.5, 4 / 1.5});
        p.setPen(pen);
    } else {
        QColor edge(Qt::white);
        edge.setAlphaF(0.1f);
        p.setPen(QPen(edge, 1));
    }
    p.drawPath(shape);
    const double scale = iconScale_->value();
    // Scales about a fixed centre 25 pixels from the top: at 1.2 the side is 33.6 and the top edge
    // 8.2.
    const QRectF icon(width() / 2.0 - 14 * scale, 11 + 14 - 14 * scale, 28 * scale, 28 * scale);
    QColor dim(Qt::white);
    dim.setAlphaF(0.7f);
    p.save();
    p.setOpacity(iconOpacity());
    Symbols::draw(p, icon, QStringLiteral("dot.radiowaves.left.and.right"), 20 * scale, QFont::DemiBold,
                  targeted_ ? Theme::shareBlue : dim);
    p.restore();
    QFont f;
    f.setPixelSize(10);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(targeted_ ? Theme::shareBlue : dim);
    p.drawText(QRectF(0, 44, width(), 16), Qt::AlignCenter,
               targeted_ ? QStringLiteral("Drop to send") : QStringLiteral("KDE Connect"));
}

void SharingCorner::enterEvent(QEnterEvent*) {
    hover_ = true;
    ease();
    update();
}

void SharingCorner::leaveEvent(QEvent*) {
    hover_ = false;
    ease();
    update();
}

void SharingCorner::mouseReleaseEvent(QMouseEvent* event) {
    // Acts on release, so pressing and then moving off the tile cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        sendAll();
}

void SharingCorner::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasUrls())
        return;
    setTargeted(true);
    event->acceptProposedAction();
}

void SharingCorner::dragLeaveEvent(QDragLeaveEvent*) {
    setTargeted(false);
}

void SharingCorner::dropEvent(QDropEvent* event) {
    // A drop arrives without a drag leave event, so the highlight has to be cleared here too.
    setTargeted(false);
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    send(paths);
}
