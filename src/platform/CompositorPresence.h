#pragma once

#include <QObject>

// Whether a compositing manager draws the desktop. Only with one do the
// translucent pixels of a window blend with what lies below it; without one
// the display shows them as they are, and the clear ones black. Followed as
// compositors come and go, with no polling.
class CompositorPresence : public QObject {
    Q_OBJECT
public:
    explicit CompositorPresence(QObject* parent = nullptr) : QObject(parent) {}

    virtual bool compositing() const = 0;

    // The desktop's: on X11, whoever owns the screen's compositing-manager
    // selection. Without a display (offscreen) windows keep their
    // translucency, so it counts as compositing. Every caller shares it, and
    // it tells compositingChanged() whenever its answer changes, whatever
    // plays it.
    static CompositorPresence& system();
    // Lets `presence` (a test's) answer for the desktop from now on; nullptr
    // gives the desktop its own back. A changed answer is told at once.
    static void setSystem(CompositorPresence* presence);

Q_SIGNALS:
    void compositingChanged(bool compositing);
};
