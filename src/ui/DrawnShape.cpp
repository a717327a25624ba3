#include "ui/DrawnShape.h"

#include "platform/AccessoryWindow.h"
#include "platform/CompositorPresence.h"
#include "ui/Theme.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

DrawnShape::DrawnShape(QWidget& drawer, std::function<QRegion()> outline)
    : QObject(&drawer), drawer_(drawer), outline_(std::move(outline)) {
    drawer_.installEventFilter(this);
    connect(&CompositorPresence::system(), &CompositorPresence::compositingChanged, this, [this] {
        refresh();
        drawer_.update();
    });
    refresh();
}

void DrawnShape::refresh() {
    // Composited, the window is never cut; a compositor gone asks again.
    if (composited())
        return;
    QWidget* top = drawer_.window();
    setDrawnRegion(*top, outline_().translated(drawer_.mapTo(top, QPoint())));
}

bool DrawnShape::composited() {
    return CompositorPresence::system().compositing();
}

QColor DrawnShape::shown(const QColor& color, const QColor& ground) {
    return composited() ? color : Theme::opaqueOver(color, ground);
}

QRegion DrawnShape::outlineOf(const QPainterPath& path) {
    // The pixels the path covers at least half, as its fill draws them.
    const QRect box = path.boundingRect().toAlignedRect();
    if (box.isEmpty())
        return {};
    QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-box.topLeft());
    p.fillPath(path, Qt::black);
    p.end();
    return QRegion(QBitmap::fromImage(mask.createAlphaMask())).translated(box.topLeft());
}

bool DrawnShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &drawer_) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::ParentChange:
            refresh();
            break;
        default:
            break;
        }
    }
    return false;
}
