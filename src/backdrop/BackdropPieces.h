#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QString>

class QLayout;
class QWidget;
class SymbolView;

// What the Backdrop page's panels build their rows from.
namespace backdropPieces {

inline constexpr QChar kDot = QChar(0x00B7);

void clear(QLayout* layout);
SymbolView* symbolView(const QString& symbol, double size, QFont::Weight weight, const QColor& color,
                       double frame, QWidget* parent);

} // namespace backdropPieces
