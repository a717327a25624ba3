#include "writing/Ground.h"

#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QLineEdit>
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

QLineEdit* plainField(double size, QFont::Weight weight, const QString& prompt, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(Symbols::systemFont(size, weight));
    field->setPlaceholderText(prompt);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, whiteAt(0.3));
    field->setPalette(palette);
    return field;
}
