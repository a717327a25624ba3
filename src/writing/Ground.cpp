#include "writing/Ground.h"

#include "ui/Controls.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

Ground::Ground(double radius, const QColor& fill, const QColor& border, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), border_(border) {}

void Ground::setFocusedFill(QWidget* field, const QColor& fill) {
    field_ = field;
    focusedFill_ = fill;
    field->installEventFilter(this);
}

void Ground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, QRectF(rect()), radius_, field_ && field_->hasFocus() ? focusedFill_ : fill_,
                      border_);
}

bool Ground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

Rule::Rule(double height, double sidePadding, const QColor& color, QWidget* parent)
    : QWidget(parent), padding_(sidePadding), color_(color) {
    setFixedSize(int(std::lround(1 + 2 * sidePadding)), int(std::lround(height)));
}

void Rule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(padding_, 0, 1, height()), color_);
}
