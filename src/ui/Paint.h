#pragma once

#include "ui/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPainter;
class QLabel;
class QScrollArea;
class QVariantAnimation;

// `color` at `pressedDim` of its opacity while `down`.
QColor dimmedWhenDown(const QColor& color, bool down);

// A spinner of twelve spokes drawn into `rect`, the one at `step` (0...11)
// brightest and those behind it fading.
void paintSpinner(QPainter& painter, const QRectF& rect, int step, const QColor& color);

// A capsule filled with `fill` and a 1-point border drawn inside it in
// `border` (either may be transparent): the pills of the header and chips.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& border);

// A rounded rectangle of `radius` filled with `fill` and edged by a 1-point
// line drawn inside it in `border` (either may be transparent).
void paintRoundedPanel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                       const QColor& border);

// `color` with its alpha replaced by `opacity` (0...1).
QColor withOpacity(const QColor& color, double opacity);
// White at `opacity`.
QColor whiteAt(double opacity);
// Black at `opacity`: shades and shadows.
QColor blackAt(double opacity);
// Linear blend of two colours, a at 0 and b at 1.
QColor mixColor(const QColor& a, const QColor& b, double t);
