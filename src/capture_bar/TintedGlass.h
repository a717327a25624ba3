#pragma once

#include <QColor>
#include <QPainterPath>

#include <optional>

class QPainter;
class QWidget;

// The one way a surface is drawn as tinted glass in a shape. Where the
// desktop blurs behind the window, the glass is the tint over a faint sheen;
// elsewhere it is drawn nearly opaque so nothing behind competes with text,
// and opaque where nothing composites the window.
void paintTintedGlass(QPainter& painter, const QPainterPath& shape, const std::optional<QColor>& tint);
// Asks the desktop to blur behind the shape (in the window's coordinates).
void applyGlassBlur(QWidget& window, const QPainterPath& shape);
