#pragma once

#include <QList>
#include <QString>

#include <optional>

// JSON form: the bare integer raw value.
enum class Priority { none = 0, low = 1, medium = 2, high = 3 };

const QList<Priority>& allPriorities();
std::optional<Priority> priorityFromRaw(qint64 raw);
inline int priorityRaw(Priority p) { return static_cast<int>(p); }
QString priorityTitle(Priority p);
// The tint as six-digit hex text; empty for `none`, which has no tint (the
// views draw it fully transparent). ui/Colors.h turns it into a colour.
QString priorityColorHex(Priority p);
