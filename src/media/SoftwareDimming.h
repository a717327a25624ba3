#pragma once

#include "platform/DisplayOutputs.h"

#include <QHash>
#include <QMetaObject>
#include <QRectF>
#include <QSet>

#include <memory>

class QWidget;

// Dims through the outputs' gamma ramps, always scaled from the ramps taken
// the first time, so levels never compound.
class GammaDimmer {
public:
    explicit GammaDimmer(DisplayOutputs& outputs) : outputs_(outputs) {}
    void apply(quint32 display, double level);
    // Forgets the captured ramps and gives every output its own back.
    void reset();
    bool hasCaptured() const { return !captured_.isEmpty(); }
    const QHash<quint32, GammaTables>& captured() const { return captured_; }

private:
    DisplayOutputs& outputs_;
    QHash<quint32, GammaTables> captured_;
};

// A black, click-through window over a screen, at opacity 1 − level.
// A black window over a display, as translucent as the level asks. Only a
// compositor blends it with the screen: without one it would black the
// display out, so it stays hidden until one runs.
class Shade {
public:
    Shade();
    ~Shade();
    Shade(const Shade&) = delete;
    Shade& operator=(const Shade&) = delete;
    // None for a display that is not attached.
    void set(quint32 display, const std::optional<QRectF>& frame, double level);
    void remove(quint32 display);
    void keep(const QSet<quint32>& only);
    QWidget* window(quint32 display) const { return windows_.value(display); }

private:
    void showIfBlended(QWidget* window) const;

    QHash<quint32, QWidget*> windows_;
    QMetaObject::Connection compositorWatch_;
};
