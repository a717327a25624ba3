#pragma once

#include "tool/NotchMetrics.h"

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// The notch the views are drawn for in tests: a 198 × 32 camera housing.
inline NotchMetrics testNotch() {
    NotchMetrics m;
    m.width = 198;
    m.height = 32;
    m.hasNotch = true;
    return m;
}

// Records the regions a widget is asked to paint.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};
