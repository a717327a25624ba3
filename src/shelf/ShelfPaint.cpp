#include "shelf/ShelfPaint.h"

#include "ui/Symbols.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace ShelfPaint {

QFont font(double size, QFont::Weight weight) {
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    return f;
}

void recolor(QLabel* l, const QColor& color) {
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
}

QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font(size, weight));
    recolor(l, color);
    return l;
}

void spinner(QPainter& p, const QRectF& rect, const QColor& color, double width) {
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(rect, 90 * 16, -270 * 16);
    p.restore();
}

IconButton* closeButton(std::function<void()> action, QWidget* parent) {
    return new IconButton(QStringLiteral("xmark"), false, Qt::white, 10.5, QStringLiteral("Close"), 26,
                          std::move(action), parent);
}

} // namespace ShelfPaint

ShelfSymbol::ShelfSymbol(const QString& name, double size, QFont::Weight weight, const QColor& color,
                         QWidget* parent)
    : QWidget(parent), name_(name), size_(size), weight_(weight), color_(color) {
    setFixedSize(Symbols::sizeOf(name, size).toSize() + QSize(1, 1));
}

void ShelfSymbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::draw(p, QRectF(rect()), name_, size_, weight_, color_);
}

ShelfActionButton::ShelfActionButton(std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent) {
    setFixedHeight(28);
    setCursor(Qt::PointingHandCursor);
}

void ShelfActionButton::set(const QString& symbol, const QString& text, bool spinner) {
    symbol_ = symbol;
    text_ = text;
    spinner_ = spinner;
    const double w =
        14 + 12 + 6 + QFontMetricsF(ShelfPaint::font(12, QFont::DemiBold)).horizontalAdvance(text) + 14;
    setFixedWidth(int(std::ceil(w)));
    update();
}

void ShelfActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    pressStyle().apply(p, r);
    QColor fill = Theme::blue;
    if (!isEnabled())
        fill.setAlphaF(0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 14, 14);
    const QColor ink = blackAt(0.85);
    const QRectF icon(14, (height() - 12) / 2.0, 12, 12);
    if (spinner_)
        ShelfPaint::spinner(p, icon.adjusted(1, 1, -1, -1), ink, 1.5);
    else
        Symbols::draw(p, icon, symbol_, 10.5, QFont::Bold, ink);
    p.setFont(ShelfPaint::font(12, QFont::DemiBold));
    p.setPen(ink);
    p.drawText(QRectF(14 + 12 + 6, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}
