#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// A soft shadow: `shape` filled with `color`, blurred over `radius` points
// (a Gaussian of deviation radius / 2, as the shadows of the look are given)
// and moved by `offset`. The last few shadows are kept, so a shape that does
// not change is blurred once however often it is painted.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, double radius,
                     QPointF offset);

// The shadow of `shape` (in its own coordinates) as an image whose top-left
// corner lies at `origin` in those coordinates, at `scale` device pixels per
// point.
QImage softShadowImage(const QPainterPath& shape, const QColor& color, double radius, double scale,
                       QPointF* origin);
