#pragma once

#include "model/Priority.h"

#include <QColor>
#include <QString>

// The one conversion of stored colour text: "#RRGGBB" to an opaque sRGB colour.
// Never fails: text that is not a hex number reads as 0 (black); only the low
// 24 bits of the number count.
QColor colorFromHex(const QString& hex);

// A priority's tint; fully transparent for `none`.
QColor priorityColor(Priority p);
