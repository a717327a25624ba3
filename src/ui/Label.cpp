/*
 * Sets up labels in a given font and colour; textLabel creates one, passes it through styledLabel,
 * then adds the style's wrapping and alignment.
 */
#include "ui/Label.h"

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

QLabel* styledLabel(QLabel* label, const QFont& font, const QColor& color) {
    label->setFont(font);
    // By default QLabel guesses the format, and text that looks like HTML would be shown as
    // markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* textLabel(const QString& text, const Theme::LabelStyle& style, QWidget* parent) {
    QLabel* l = styledLabel(new QLabel(text, parent), Theme::font(style.text), style.color);
    l->setWordWrap(style.wraps);
    // A zero alignment keeps QLabel's default.
    if (style.align)
        l->setAlignment(style.align);
    return l;
}
