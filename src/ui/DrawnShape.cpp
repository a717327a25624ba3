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

QRegion DrawnShape::outlineOf(const QImage& image) {
    // The runs of covered pixels row by row; rows with the same runs form
    // one band, so that the rectangles are already in the region's own
    // order and it is built in one step, with no bitmap in between.
    QList<QRect> rects;
    QList<std::pair<int, int>> runs;
    QList<std::pair<int, int>> bandRuns;
    qsizetype bandStart = 0;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (qsizetype i = bandStart; i < rects.size(); ++i)
            rects[i].setBottom(bottom);
    };
    for (int y = 0; y < image.height(); ++y) {
        runs.clear();
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (qAlpha(line[x]) < 128) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < image.width() && qAlpha(line[x]) >= 128)
                ++x;
            runs.append({from, x - 1});
        }
        if (runs == bandRuns && !runs.isEmpty())
            continue;
        closeBand(y - 1);
        bandRuns = runs;
        bandStart = rects.size();
        bandTop = y;
        for (const auto& [from, to] : runs)
            rects.append(QRect(QPoint(from, bandTop), QPoint(to, bandTop)));
    }
    closeBand(image.height() - 1);
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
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
