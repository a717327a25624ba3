#include "ui/Chip.h"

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

// ---- Chip

namespace {
constexpr double chipSpacing = Theme::chip.spacing;
constexpr double chipSymbolSize = Theme::chip.symbolSize;

QFont chipFont() {
    return Symbols::systemFont(Theme::chip.fontSize, QFont::Medium);
}

} // namespace

Chip::Chip(const QString& title, const std::optional<QString>& symbol, bool selected, const QColor& tint,
           std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), title_(title), symbol_(symbol), selected_(selected),
      tint_(tint) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void Chip::setTitle(const QString& title) {
    title_ = title;
    setFixedSize(sizeHint());
    update();
}
void Chip::setSymbol(const std::optional<QString>& symbol) {
    symbol_ = symbol;
    setFixedSize(sizeHint());
    update();
}
void Chip::setSelected(bool selected) {
    selected_ = selected;
    update();
}
void Chip::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

QColor Chip::contentColor() const {
    if (selected_)
        return tint_;
    return whiteAt(0.60 + 0.30 * hoverAmount());
}
QColor Chip::fillColor() const {
    if (selected_)
        return withOpacity(tint_, 0.20);
    return whiteAt(0.05 + 0.05 * hoverAmount());
}
QColor Chip::borderColor() const {
    if (selected_)
        return withOpacity(tint_, 0.35);
    return Qt::transparent;
}

QSize Chip::sizeHint() const {
    double w = 2 * sidePadding + QFontMetricsF(chipFont()).horizontalAdvance(title_);
    if (symbol_)
        w += Symbols::sizeOf(*symbol_, chipSymbolSize).width() + chipSpacing;
    return {int(std::ceil(w)), fixedHeight};
}

bool Chip::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), fixedHeight / 2.0, fixedHeight / 2.0);
    return capsule.contains(QPointF(pos));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    pressStyle().apply(p, r);
    paintCapsule(p, r, fillColor(), borderColor());
    const QColor content = contentColor();
    double x = sidePadding;
    if (symbol_) {
        const double side = Symbols::sizeOf(*symbol_, chipSymbolSize).width();
        Symbols::draw(p, QRectF(x, 0, side, r.height()), *symbol_, chipSymbolSize, QFont::Bold, content);
        x += side + chipSpacing;
    }
    p.setFont(chipFont());
    p.setPen(content);
    p.drawText(QRectF(x, 0, r.width() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
}
