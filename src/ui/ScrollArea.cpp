#include "ui/ScrollArea.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
class ClearContent : public QObject {
public:
    using QObject::QObject;

protected:
    // Polished before or after setWidget(), the content is cleared at the
    // latest when the viewport paints, before the content does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildPolished || event->type() == QEvent::Paint ||
            event->type() == QEvent::Show)
            for (QWidget* child : watched->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                child->setAutoFillBackground(false);
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

QScrollArea* quietScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // setWidget() turns the content's background on: turn it off again, so
    // the ground below shows through.
    area->viewport()->installEventFilter(new ClearContent(area));
    return area;
}
