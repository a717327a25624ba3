#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

class QWidget;

// A clear top-level whose native window covers only what it draws and where
// it takes the pointer (on a Wayland session, whose compositor hears no input
// region and sends the pointer to the whole window). Its content keeps the
// coordinates of the whole frame, offset inside the cut window. Uncut, the
// window is the whole frame.
class WindowCut {
public:
    explicit WindowCut(QSize whole) : whole_(whole), shown_(QPoint(), whole) {}

    QSize whole() const { return whole_; }
    bool enabled() const { return enabled_; }
    // Where the whole frame's top left lies on the screen.
    QPoint origin() const { return origin_; }
    // What is drawn and where the pointer is taken, in the whole frame's
    // coordinates.
    QRect drawn() const { return drawn_; }
    QRegion input() const { return input_; }
    // The part of the whole frame the native window covers.
    QRect shown() const { return shown_; }

    // Each returns whether the window must be put again (apply()).
    bool setEnabled(bool enabled);
    bool setOrigin(QPoint origin);
    bool setDrawn(const QRect& drawn);
    bool setInput(const QRegion& input);

    // Gives `window` its cut frame, `content` the whole frame inside it, and
    // the window its input region in its own coordinates.
    void apply(QWidget& window, QWidget* content);
    // Where the native window's top left lies on the screen.
    QPoint windowPosition() const { return origin_ + shown_.topLeft(); }
    // The content's geometry inside the window now.
    QRect contentGeometry() const { return QRect(-shown_.topLeft(), whole_); }

private:
    QRect wanted() const;

    QSize whole_;
    bool enabled_ = false;
    QPoint origin_;
    QRect drawn_;
    QRegion input_;
    QRect shown_;
};
