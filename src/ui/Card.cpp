/*
 * Paints a rounded panel from its style's radius and opacities; one constructor lays out a single
 * content widget, the other leaves the layout to the caller.
 */
#include "ui/Card.h"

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

// ---- Card

Card::Card(double padding, QWidget* content, QWidget* parent)
    : QWidget(parent), style_(Theme::card), content_(content) {
    auto* layout = new QHBoxLayout(this);
    // Layout margins are whole numbers, so a padding of 10.5 becomes 11.
    const int m = int(std::lround(padding));
    layout->setContentsMargins(m, m, m, m);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // Takes the spare width, which keeps the content at the left.
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Installs no layout and leaves content() null.
Card::Card(const Theme::CardStyle& style, QWidget* parent) : QWidget(parent), style_(style) {}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedPanel(p, QRectF(rect()), style_.radius, whiteAt(style_.fillOpacity),
                      whiteAt(style_.borderOpacity));
}
