#pragma once

#include "platform/OwnerAuthentication.h"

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
    // Makes `window`, a plain top-level with a layout that paints nothing of
    // its own, such a card: frameless, its layout moved in by the margins,
    // the card painted under its children.
    static WindowCard* dress(QWidget& window, const QColor& ground);
    // The shared controls for the owner check's window: a capsule for the
    // answer, a text button for Cancel, a field on the field ground.
    static OwnerAuthentication::PromptControls promptControls();

    // The room around the card, the same with or without a compositor so the
    // window keeps its size when one comes or goes.
    static QMargins margins();
    QRectF cardRect() const;
    QPainterPath shape() const;
    // The shadow (while composited), the ground and its edge.
    void paint(QPainter& painter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QColor ground_;
};
