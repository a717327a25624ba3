/*
 * Two ways to darken a display in software: scaling its gamma ramps, or laying a translucent black
 * window over it. Both keep their state per display id and take a level where 1 means undimmed.
 */
#include "media/SoftwareDimming.h"

#include "platform/CompositorPresence.h"

#include <QWidget>

// Without usable ramps nothing is stored, so the next call tries again.
void GammaDimmer::apply(quint32 display, double level) {
    if (!captured_.contains(display)) {
        if (outputs_.gammaCapacity(display) <= 0)
            return;
        const std::optional<GammaTables> tables = outputs_.transfer(display);
        if (!tables || tables->red.isEmpty())
            return;
        captured_.insert(display, *tables);
    }
    // Works on a copy of the captured ramps. An entry of 0.8 becomes 0.4 at level 0.5, and 0.2 at
    // a following 0.25, not 0.1.
    GammaTables scaled = captured_.value(display);
    const auto f = float(level);
    for (QVector<float>* channel : {&scaled.red, &scaled.green, &scaled.blue}) {
        for (float& v : *channel)
            v *= f;
    }
    outputs_.setTransfer(display, scaled);
}

void GammaDimmer::reset() {
    captured_.clear();
    outputs_.restoreTransfers();
}

Shade::Shade() {
    compositorWatch_ = QObject::connect(&CompositorPresence::system(), &CompositorPresence::compositingChanged,
                                        [this](bool) {
                                            for (QWidget* window : std::as_const(windows_))
                                                showIfBlended(window);
                                        });
}

Shade::~Shade() {
    // Shade is no QObject, so the connection would outlive it and call into a destroyed object.
    QObject::disconnect(compositorWatch_);
    keep({});
}

void Shade::showIfBlended(QWidget* window) const {
    if (CompositorPresence::system().compositing()) {
        window->show();
        window->raise();
    } else {
        window->hide();
    }
}

void Shade::set(quint32 display, const std::optional<QRectF>& frame, double level) {
    if (!frame)
        return;
    // Practically full brightness needs no window, so it is deleted rather than kept invisible.
    if (level >= 0.999) {
        remove(display);
        return;
    }
    QWidget* window = windows_.value(display);
    if (!window) {
        window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                                          Qt::X11BypassWindowManagerHint | Qt::Tool);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, Qt::black);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        window->setWindowTitle(QStringLiteral("tallyo shade"));
        windows_.insert(display, window);
    }
    window->setGeometry(frame->toRect());
    // Level 0.7 gives a window of opacity 0.3.
    window->setWindowOpacity(1.0 - level);
    showIfBlended(window);
}

void Shade::remove(quint32 display) {
    if (QWidget* window = windows_.take(display))
        delete window;
}

void Shade::keep(const QSet<quint32>& only) {
    // A copy of the keys, because remove() changes the hash during the loop.
    const QList<quint32> ids = windows_.keys();
    for (quint32 id : ids) {
        if (!only.contains(id))
            remove(id);
    }
}
