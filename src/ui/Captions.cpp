/*
 * Paints two small labels, a spaced upper-case caption and a key name on a rounded ground. Both
 * measure in sizeHint with the very font they paint with, and their setters call updateGeometry
 * before update so that the layout follows the new text.
 */
#include "ui/Captions.h"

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

// ---- SectionLabel

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont SectionLabel::font() {
    QFont f = Symbols::systemFont(10, QFont::Bold);
    // The spacing widens the text, so measuring needs this font and not the widget's own.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.3);
    return f;
}

void SectionLabel::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const {
    const QFontMetricsF m(font());
    // Measures the upper-case form, which can be longer than the stored text: "ß" becomes "SS".
    return {int(std::ceil(m.horizontalAdvance(shownText()))), int(std::ceil(m.height()))};
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(whiteAt(0.38));
    p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// ---- KeyCap

namespace {
QFont keyCapFont() {
    return Symbols::systemFont(11, QFont::Medium, true);
}
} // namespace

KeyCap::KeyCap(const QString& keys, QWidget* parent) : QWidget(parent), keys_(keys) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCap::setKeys(const QString& keys) {
    keys_ = keys;
    updateGeometry();
    update();
}

QSize KeyCap::sizeHint() const {
    // The 14 is the 7 points that paintEvent leaves free on either side; a text of 9.2 gives 23.2,
    // rounded up to 24.
    return {int(std::ceil(14 + QFontMetricsF(keyCapFont()).horizontalAdvance(keys_))), 20};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAt(0.08));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setFont(keyCapFont());
    p.setPen(whiteAt(0.75));
    p.drawText(QRectF(rect()).adjusted(7, 0, -7, 0), Qt::AlignCenter, keys_);
}
