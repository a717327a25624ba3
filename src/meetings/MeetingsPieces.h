#pragma once

#include "ui/SymbolView.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLayout;
class QLineEdit;
class QWidget;
class SymbolView;

// What the meeting pages build their rows and headers from.
namespace meetingsPieces {

SymbolView* symbolView(const QString& name, double size, QFont::Weight weight, const QColor& color,
                       QWidget* parent = nullptr);
void clear(QLayout* layout);
QLineEdit* titleField(QWidget* parent);

} // namespace meetingsPieces
