/*
 * Draws a flat label that opens a menu below itself when clicked. showMenu asks the builder for a
 * new menu each time; menu_ is a guarded pointer that turns null once the closed menu has been
 * deleted, which lets the next click open another. sizeHint and paintEvent lay out the same row of
 * padding, dot, symbols and text, so a change to a width or gap in one must be made in the other.
 */
#include "ui/MenuButton.h"
#include "ui/LiteralText.h"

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
    QAction* heading = menu->addAction(literalText(title));
    heading->setEnabled(false);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    return heading;
}

void popupBelow(QMenu* menu, QWidget* anchor, double x) {
    // popup() returns while the menu is still open, so the menu cannot be freed here and has to
    // delete itself.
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
    // An unchanged label costs neither a new layout nor a repaint.
    if (label == text())
        return;
    setLiteralText(*this, label);
    updateGeometry();
    update();
}

void MenuButton::setDot(const std::optional<QColor>& dot) {
    dot_ = dot;
    updateGeometry();
    update();
}

void MenuButton::showMenu() {
    // While the previous menu still exists a further call does nothing, so two are never open for
    // one button. A builder may also return null to open none.
    if (menu_ || !build_)
        return;
    QMenu* menu = build_(this);
    if (!menu)
        return;
    menu_ = menu;
    popupBelow(menu, this);
}

QSize MenuButton::sizeHint() const {
    // Measured in the same font that paintEvent picks, or the text would be elided or leave a gap.
    double w = QFontMetricsF(decor_.font.value_or(labelFont())).horizontalAdvance(text());
    if (dot_)
        w += dotSize + dotSpacing;
    if (!decor_.leading.isEmpty())
        w += Symbols::sizeOf(decor_.leading, decor_.leadingSize).width() + decor_.spacing;
    if (!decor_.trailing.isEmpty())
        w += Symbols::sizeOf(decor_.trailing, decor_.trailingSize).width() + decor_.spacing;
    if (decor_.capsule)
        w += 2 * decor_.padding;
    // Rounding up keeps a label at its hinted width whole: 50.3 asks for 51.
    return {int(std::ceil(w)), Theme::menuButton.height};
}

void MenuButton::setDecor(const Decor& decor) {
    decor_ = decor;
    // The decor changes the size hint, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

QColor MenuButton::ink() const {
    return decor_.ink.value_or(whiteAt(Theme::menuButton.textOpacity));
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    if (decor_.capsule) {
        p.setPen(Qt::NoPen);
        p.setBrush(*decor_.capsule);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        x += decor_.padding;
    }
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(x, (height() - dotSize) / 2, dotSize, dotSize));
        x += dotSize + dotSpacing;
    }
    const QColor ink = dimmedWhenDown(this->ink(), isDown());
    if (!decor_.leading.isEmpty()) {
        const double w = Symbols::sizeOf(decor_.leading, decor_.leadingSize).width();
        Symbols::draw(p, QRectF(x, 0, w, height()), decor_.leading, decor_.leadingSize, QFont::Bold, ink);
        x += w + decor_.spacing;
    }
    const QFont font = decor_.font.value_or(labelFont());
    p.setFont(font);
    p.setPen(ink);
    const QFontMetricsF metrics(font);
    // Held narrower than its label, the text gives way at its tail, and the
    // chevron after it stays.
    QString shown = text();
    // The whole shortage is taken from the text: with a hint of 120 and a width of 100, a text 80
    // wide is elided to at most 60.
    const double over = sizeHint().width() - width();
    if (over > 0)
        shown =
            metrics.elidedText(shown, Qt::ElideRight, std::max(0.0, metrics.horizontalAdvance(shown) - over));
    // Measured after eliding, so the trailing symbol follows the text as drawn.
    const double textWidth = metrics.horizontalAdvance(shown);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += textWidth;
    if (!decor_.trailing.isEmpty()) {
        x += decor_.spacing;
        const double w = Symbols::sizeOf(decor_.trailing, decor_.trailingSize).width();
        Symbols::draw(p, QRectF(x, 0, w, height()), decor_.trailing, decor_.trailingSize, QFont::Bold, ink);
    }
}
