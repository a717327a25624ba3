#pragma once

#include "model/Priority.h"

#include <QColor>
#include <QString>

// The one conversion of stored colour text: "#RRGGBB" to an opaque sRGB colour.
// Never fails: text that is not a hex number reads as 0 (black); only the low
// 24 bits of the number count.
QColor colorFromHex(const QString& hex);

// The scanner under it: leading white space and an optional 0x skipped, hex
// digits read up to the first other character, an overflow saturating. 0 when
// no digit can be read.
quint64 scanHexNumber(QStringView text);
// The opaque sRGB colour of the low 24 bits of a number (0xRRGGBB).
QColor colorFromRgbNumber(quint64 value);

// A priority's tint; fully transparent for `none`.
QColor priorityColor(Priority p);
