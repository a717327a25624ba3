/*
 * Builds two pieces for player pages: a label holding a symbol drawn as a pixmap, and a
 * title-over-artist row with bars at its right. The row's texts start empty, and the caller fills
 * them and drives the bars through the returned pointers.
 */
#include "media/MediaParts.h"

#include "media/Visualizer.h"
#include "ui/Controls.h"
#include "ui/Symbols.h"

#include <QBoxLayout>
#include <QLabel>

#include <cmath>

namespace mediaparts {

QLabel* symbol(const QString& name, double size, QFont::Weight weight, const QColor& color, int width,
               QWidget* parent) {
    auto* l = new QLabel(parent);
    // The symbol is rendered here once, at the parent's pixel ratio, so the parent must not be
    // null.
    l->setPixmap(Symbols::pixmap(name, size, weight, color, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    if (width > 0)
        l->setFixedWidth(width);
    return l;
}

TitleRow titleRow(QWidget* parent, const Theme::TextStyle& title, const Theme::TextStyle& artist,
                  double artistOpacity, int textSpacing, QSize barsSize, int barsTop) {
    TitleRow row;
    // The layout has no parent yet; the caller has to add it to a layout of its own.
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(textSpacing);
    row.title = textLabel(QString(), {title, Qt::white}, parent);
    row.artist = textLabel(QString(), {artist, whiteAt(artistOpacity)}, parent);
    // One line each, however long.
    for (QLabel* l : {row.title, row.artist}) {
        // Ignored makes the layout disregard the text's width, so a long title is cut off instead
        // of widening the page.
        l->setMinimumWidth(1);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    texts->addWidget(row.title);
    texts->addWidget(row.artist);
    row.layout->addLayout(texts, 1);
    row.bars = new Visualizer(4, parent);
    row.bars->setFixedSize(barsSize);
    auto* barsBox = new QVBoxLayout;
    barsBox->setContentsMargins(0, barsTop, 0, 0);
    barsBox->addWidget(row.bars);
    barsBox->addStretch(1);
    row.layout->addLayout(barsBox);
    return row;
}

} // namespace mediaparts
