#include "backdrop/BackdropPieces.h"

#include "ui/SymbolView.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace backdropPieces {

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from sight now, freed once its events are done.
            w->hide();
            w->deleteLater();
        }
        // A nested layout is its own item.
        if (QLayout* l = item->layout()) {
            clear(l);
            delete l;
            continue;
        }
        delete item;
    }
}

// A symbol in a frame `frame` wide.
SymbolView* symbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color,
                       double frame, QWidget* parent) {
    return new SymbolView(symbol, size, weight, color,
                          QSize(int(std::ceil(frame)), int(std::ceil(std::max(frame, size)))), parent);
}

} // namespace backdropPieces
