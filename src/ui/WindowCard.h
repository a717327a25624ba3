#pragma once

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPainterPath>
#include <QRectF>

class QPainter;
class QWidget;

// The look of a frameless top-level of ours outside the panel: a rounded
// card on `ground` inside margins() left for its soft shadow. Where nothing
// composites the window it is cut to the card and drawn opaque, without the
// shadow. Owned by the window.
class WindowCard final : public QObject {
public:
    WindowCard(QWidget& window, const QColor& ground);

    // The room around the card, the same with or without a compositor so the
    // window keeps its size when one comes or goes.
    static QMargins margins();
    QRectF cardRect() const;
    QPainterPath shape() const;
    // The shadow (while composited), the ground and its edge.
    void paint(QPainter& painter) const;

private:
    QWidget& window_;
    QColor ground_;
};
