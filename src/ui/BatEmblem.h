#pragma once

#include <QPainterPath>
#include <QPointF>

class QPainter;

// The late-night emblem: a bat silhouette, 0.33 times as high as it is wide,
// filled with a grey gradient over a soft shadow. The collapsed notch's wing,
// the header and the stats tile draw it.
struct BatEmblem {
    // The outline in a frame `width` wide and 0.33 × `width` high at the origin.
    static QPainterPath shape(double width);
    static double height(double width) { return width * 0.33; }
    // Draws it with its frame's top-left corner at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, double width);
};
