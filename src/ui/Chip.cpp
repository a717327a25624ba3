/*
 * Paints a selectable capsule whose colours lie between an unselected and a selected look.
 * selectionAmount gives the share from 0 to 1, either straight from selected_ or from a spring
 * once animateSelection has been called, and the three colour methods mix by it. Title and symbol
 * setters fix the size again, since sizeHint depends on both.
 */
#include "ui/Chip.h"

#include "ui/Paint.h"
#include "ui/Spring.h"
#include "ui/SpringValue.h"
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
    // Compared before selected_ is overwritten, so setting the same state again leaves the spring
    // alone.
    if (selection_ && selected != selected_)
        selection_->setTarget(selected ? 1.0 : 0.0);
    selected_ = selected;
    update();
}
void Chip::animateSelection(const Spring& spring) {
    // The first spring stays; a later call with another one changes nothing.
    if (selection_)
        return;
    // Starts at the present state, so turning the animation on moves nothing by itself.
    selection_ = new SpringValue(this, spring, selected_ ? 1.0 : 0.0);
    selection_->animation()->setObjectName(QStringLiteral("chipSelection"));
}
double Chip::selectionAmount() const {
    if (!selection_)
        return selected_ ? 1.0 : 0.0;
    // A spring may overshoot: 1.04 counts as 1, which keeps mixes and opacities in range.
    return std::clamp(selection_->value(), 0.0, 1.0);
}
void Chip::setTint(const QColor& tint) {
    tint_ = tint;
    update();
}

// Between the two looks, by how far the selection has come.
QColor Chip::contentColor() const {
    const double s = selectionAmount();
    // White at 60 % at rest rises to 90 % at full hover. A fully selected chip shows the plain
    // tint and ignores hover.
    const QColor off = whiteAt(0.60 + 0.30 * hoverAmount());
    return s >= 1.0 ? tint_ : s <= 0.0 ? off : mixColor(off, tint_, s);
}
QColor Chip::fillColor() const {
    const double s = selectionAmount();
    const QColor on = withOpacity(tint_, 0.20);
    const QColor off = whiteAt(0.05 + 0.05 * hoverAmount());
    return s >= 1.0 ? on : s <= 0.0 ? off : mixColor(off, on, s);
}
QColor Chip::borderColor() const {
    const double s = selectionAmount();
    const QColor on = withOpacity(tint_, 0.35);
    // Only the opacity grows, as there is no unselected border to mix with: halfway it is 0.35 ×
    // 0.5 = 0.175.
    return s >= 1.0 ? on : s <= 0.0 ? QColor(Qt::transparent) : withOpacity(tint_, 0.35 * s);
}

QSize Chip::sizeHint() const {
    double w = 2 * sidePadding + QFontMetricsF(chipFont()).horizontalAdvance(title_);
    // Symbol width plus spacing, the same step that paintEvent moves x by before the title.
    if (symbol_)
        w += Symbols::sizeOf(*symbol_, chipSymbolSize).width() + chipSpacing;
    return {int(std::ceil(w)), fixedHeight};
}

// Limits presses to the capsule, so the corners outside its round ends do not react.
bool Chip::hitButton(const QPoint& pos) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), fixedHeight / 2.0, fixedHeight / 2.0);
    return capsule.contains(QPointF(pos));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Applied first, so that the capsule, symbol and title all take the press effect together.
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
