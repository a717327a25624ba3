#include "remote/RemoteLook.h"

#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace remoteLook {

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

namespace {

QLabel* styled(QLabel* label, const QFont& font, const QColor& color, bool wraps) {
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QLabel* text(const QString& text, double size, QFont::Weight weight, const QColor& color, bool wraps,
             QWidget* parent) {
    return styled(new QLabel(text, parent), Symbols::systemFont(size, weight), color, wraps);
}

QFont monoFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(size + 0.5));
    font.setWeight(weight);
    return font;
}

QLabel* mono(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    return styled(new QLabel(text, parent), monoFont(size, weight), color, false);
}

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), white(0.06));
}

TextButton::TextButton(const QString& title, double size, QFont::Weight weight, const QColor& color,
                       std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), font_(Symbols::systemFont(size, weight)), color_(color) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
}

QSize TextButton::sizeHint() const {
    const QFontMetricsF m(font_);
    return QSizeF(m.horizontalAdvance(text()) + 2, m.height() + 4).toSize();
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pressStyle().apply(p, rect());
    p.setFont(font_);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignCenter, text());
}

CapsuleButton::CapsuleButton(const QString& title, QFont::Weight weight, const QColor& textColor, const QColor& fill,
                             double padding, std::function<void()> action, QWidget* parent)
    : PressButton(std::move(action), parent), font_(Symbols::systemFont(12, weight)), text_(textColor), fill_(fill),
      padding_(padding) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
}

QSize CapsuleButton::sizeHint() const {
    const QFontMetricsF m(font_);
    return QSize(int(std::ceil(m.horizontalAdvance(text()) + 2 * padding_)), height);
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    pressStyle().apply(p, rect());
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(font_);
    p.setPen(text_);
    p.drawText(r, Qt::AlignCenter, text());
}

} // namespace remoteLook
