#include "remote/RemoteLook.h"

#include "ui/Symbols.h"
#include "ui/Paint.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace remoteLook {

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
    QPainter(this).fillRect(rect(), whiteAt(0.06));
}

} // namespace remoteLook
