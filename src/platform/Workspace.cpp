/*
 * Decides whether the front application fills a screen: its windows are picked out of windows() by
 * owner, and each ordinary one is measured against the screen's edges. The readings come from
 * virtual calls, so the rules here do not depend on the window system.
 */
#include "platform/Workspace.h"

#include <QCoreApplication>

#include <cmath>

PointerState Workspace::readPointer() const {
    latest_ = queryPointer();
    return *latest_;
}

bool Workspace::coversInFullscreen(const QRectF& bounds, const QRectF& screen, double top) {
    // With a screen from y 0 to 1080 and `top` 32, a full-width window from 30 to 1080 covers it;
    // one starting at 32 does not.
    return std::abs(bounds.left() - screen.left()) < 2 && std::abs(bounds.width() - screen.width()) < 2 &&
           std::abs(bounds.bottom() - screen.bottom()) < 2 && bounds.top() > screen.top() - 2 &&
           bounds.top() - screen.top() < top;
}

bool Workspace::owns(const RunningApp& app, qint64 pid, const QString& identifier) {
    // A known process id decides alone, whatever the class name.
    if (app.pid != 0)
        return pid == app.pid;
    return !app.identifier.isEmpty() && pid == 0 && identifier == app.identifier;
}

std::optional<QList<WindowInfo>> Workspace::windowsOf(const RunningApp& app) const {
    std::optional<QList<WindowInfo>> list = windows();
    if (list)
        list->removeIf([&](const WindowInfo& w) { return !owns(app, w.ownerPid, w.ownerIdentifier); });
    return list;
}

bool Workspace::frontAppIsFullscreenOn(const QRectF& screen, double top) const {
    const std::optional<RunningApp> front = frontApplication();
    if (!front)
        return false;
    if (front->pid == QCoreApplication::applicationPid())
        return false;
    const std::optional<QList<WindowInfo>> list = windowsOf(*front);
    if (!list)
        return false;
    for (const WindowInfo& window : *list) {
        if (window.normalLayer && coversInFullscreen(window.bounds, screen, top))
            return true;
    }
    return false;
}
