/*
 * Makes the small widgets that the shelf's views share and repaints them as their state changes.
 * An action button starts without symbol or title, with its look and action already fixed;
 * setAction() then fills in the rest and can be called again whenever the state moves on.
 * ShelfSymbol measures its symbol once, on construction, and draws it anew at each paint.
 */
#include "shelf/ShelfPaint.h"

#include "ui/LiteralText.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace ShelfPaint {

void recolor(QLabel* l, const QColor& color) {
    // Works on a copy of the label's own palette, so its other colour roles stay as they were.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
}

IconButton* closeButton(std::function<void()> action, QWidget* parent) {
    return new IconButton(QStringLiteral("xmark"), false, Qt::white, 10.5, QStringLiteral("Close"), 26,
                          std::move(action), parent);
}

namespace {
const Theme::CapsuleButtonStyle actionStyle{.text = {12, QFont::DemiBold},
                                            .ink = blackAt(0.85),
                                            .fill = Theme::blue,
                                            .height = 28,
                                            .padding = 14,
                                            .disabledFillShare = 0.5,
                                            .symbolSize = 10.5,
                                            .symbolBox = 12};
} // namespace

CapsuleButton* actionButton(std::function<void()> action, QWidget* parent) {
    auto* button = new CapsuleButton({}, actionStyle, std::move(action), parent);
    // Fixed both ways, so a layout leaves the button at its size hint instead of stretching it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void setAction(CapsuleButton* button, const QString& symbol, const QString& text, bool busy) {
    button->setSymbol(symbol);
    setLiteralText(*button, text);
    button->setBusy(busy);
}

} // namespace ShelfPaint

ShelfSymbol::ShelfSymbol(const QString& name, double size, QFont::Weight weight, const QColor& color,
                         QWidget* parent)
    : QWidget(parent), name_(name), size_(size), weight_(weight), color_(color) {
    // toSize() rounds and may round down; the extra pixel each way leaves room for the edge: 12.4
    // becomes 12, then 13.
    setFixedSize(Symbols::sizeOf(name, size).toSize() + QSize(1, 1));
}

void ShelfSymbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::draw(p, QRectF(rect()), name_, size_, weight_, color_);
}
