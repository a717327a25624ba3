#include "ui/ScrollArea.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/Symbols.h"

#include <QChildEvent>
#include <QCoreApplication>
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

void clearContentOf(QObject* viewport) {
    for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setAutoFillBackground(false);
}

// Polished before or after setWidget(), the content is cleared at the latest
// when the viewport paints, before the content does.
bool clearsContent(QEvent* event) {
    return event->type() == QEvent::ChildPolished || event->type() == QEvent::Paint ||
           event->type() == QEvent::Show;
}

// The content setWidget() gives a viewport already on screen turns its
// ground on after it is added and before it shows, so none of the viewport's
// own events come after: the content's showing clears it.
bool isScrollContent(QObject* watched) {
    if (!watched->isWidgetType())
        return false;
    QWidget* viewport = static_cast<QWidget*>(watched)->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport && area->widget() == watched;
}

class ClearContent : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && isScrollContent(watched)) {
            static_cast<QWidget*>(watched)->setAutoFillBackground(false);
            return QObject::eventFilter(watched, event);
        }
        const bool viewport = watched->isWidgetType() &&
                              qobject_cast<QScrollArea*>(static_cast<QWidget*>(watched)->parentWidget());
        if (!viewport)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ChildAdded) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        } else if (clearsContent(event)) {
            clearContentOf(watched);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The same for every scroll area of the application, its viewport too, so a
// list inside a card lies on the card's surface instead of the colour the
// viewport and setWidget() fill it with. Item views keep theirs: an editor there must hide its cell.
class ClearEveryContent : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every event of the program passes here.
        if (!clearsContent(event))
            return false;
        if (event->type() == QEvent::Show && isScrollContent(watched))
            static_cast<QWidget*>(watched)->setAutoFillBackground(false);
        if (watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            auto* area = qobject_cast<QScrollArea*>(w->parentWidget());
            if (area && area->viewport() == w) {
                w->setAutoFillBackground(false);
                clearContentOf(w);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void clearScrollContents(QCoreApplication& app) {
    app.installEventFilter(new ClearEveryContent(&app));
}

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
