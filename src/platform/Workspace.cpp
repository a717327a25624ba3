#include "platform/Workspace.h"

#include <QCoreApplication>

#include <cmath>

PointerState Workspace::readPointer() const {
    latest_ = queryPointer();
    return *latest_;
}

bool Workspace::coversInFullscreen(const QRectF& bounds, const QRectF& screen, double top) {
    return std::abs(bounds.left() - screen.left()) < 2 && std::abs(bounds.width() - screen.width()) < 2 &&
           std::abs(bounds.bottom() - screen.bottom()) < 2 && bounds.top() > screen.top() - 2 &&
           bounds.top() - screen.top() < top;
}

bool Workspace::frontAppIsFullscreenOn(const QRectF& screen, double top) const {
    const std::optional<RunningApp> front = frontApplication();
    if (!front)
        return false;
    if (front->pid == QCoreApplication::applicationPid())
        return false;
    const std::optional<QList<WindowInfo>> list = windows();
    if (!list)
        return false;
    for (const WindowInfo& window : *list) {
        const bool owned = front->pid != 0 ? window.ownerPid == front->pid
                                           : !front->identifier.isEmpty() && window.ownerPid == 0 &&
                                                 window.ownerIdentifier == front->identifier;
        if (owned && window.normalLayer && coversInFullscreen(window.bounds, screen, top))
            return true;
    }
    return false;
}
