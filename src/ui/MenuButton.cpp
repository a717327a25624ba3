#include "ui/MenuButton.h"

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

QAction* addMenuHeading(QMenu* menu, const QString& title) {
    QAction* heading = menu->addAction(title);
    heading->setEnabled(false);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    return heading;
}

void popupBelow(QMenu* menu, QWidget* anchor, double x) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(int(std::lround(x)), anchor->height())));
}

// ---- MenuButton

MenuButton::MenuButton(Builder build, QWidget* parent) : QAbstractButton(parent), build_(std::move(build)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &MenuButton::showMenu);
}

QFont MenuButton::labelFont() {
    return Symbols::systemFont(Theme::menuButton.fontSize, QFont::Medium);
}

void MenuButton::setLabel(const QString& label) {
    if (label == text())
        return;
    setText(label);
    updateGeometry();
    update();
}

void MenuButton::setDot(const std::optional<QColor>& dot) {
    dot_ = dot;
    updateGeometry();
    update();
}

void MenuButton::showMenu() {
    if (menu_ || !build_)
        return;
    QMenu* menu = build_(this);
    if (!menu)
        return;
    menu_ = menu;
    popupBelow(menu, this);
}

QSize MenuButton::sizeHint() const {
    double w = QFontMetricsF(labelFont()).horizontalAdvance(text());
    if (dot_)
        w += dotSize + dotSpacing;
    return {int(std::ceil(w)), Theme::menuButton.height};
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(0, (height() - dotSize) / 2, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
    p.setFont(labelFont());
    p.setPen(dimmedWhenDown(whiteAt(Theme::menuButton.textOpacity), isDown()));
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}
