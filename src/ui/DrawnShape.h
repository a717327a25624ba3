#pragma once

#include <QColor>
#include <QObject>
#include <QRegion>

#include <functional>

class QPainterPath;
class QWidget;

// What a translucent top-level draws, for where nothing composites it: tells
// its window the outline (the window is cut to it there) and repaints the
// drawing widget whenever a compositor comes or goes, so its looks can turn
// opaque. Follows the widget's size, place and showing; owned by it.
class DrawnShape final : public QObject {
public:
    // `outline` is in `drawer`'s own coordinates; `drawer` is the window or
    // a widget inside it that paints the look.
    DrawnShape(QWidget& drawer, std::function<QRegion()> outline);

    // Tells the outline again, after what is drawn changed.
    void refresh();

    // Whether the desktop composites our windows now.
    static bool composited();
    // `color` as it shows: itself while composited, else laid over the opaque
    // `ground` it is drawn on.
    static QColor shown(const QColor& color, const QColor& ground);
    // The pixels a filled `path` covers at least half.
    static QRegion outlineOf(const QPainterPath& path);
    // The pixels of a premultiplied ARGB32 image that are at least half
    // covered (alpha 128 or more), in device pixels: the region of its alpha
    // mask, read straight from the pixels.
    static QRegion outlineOf(const QImage& image);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& drawer_;
    std::function<QRegion()> outline_;
};
