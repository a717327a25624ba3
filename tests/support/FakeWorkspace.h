#pragma once

#include "platform/Workspace.h"

// A desktop whose pointer, front application and windows the test sets.
class FakeWorkspace final : public Workspace {
public:
    using Workspace::Workspace;

    QPointF pointerPosition() const override { return pointer; }
    Qt::MouseButtons pressedMouseButtons() const override { return buttons; }
    std::optional<RunningApp> frontApplication() const override { return front; }
    std::optional<QList<WindowInfo>> windows() const override { return windowList; }
    qint64 dragChangeCount() const override { return drags; }

    void activate(std::optional<RunningApp> app) {
        front = std::move(app);
        Q_EMIT applicationActivated();
    }
    void switchDesktop() { Q_EMIT activeDesktopChanged(); }
    void changeWindows() { Q_EMIT windowsChanged(); }

    QPointF pointer;
    Qt::MouseButtons buttons;
    std::optional<RunningApp> front;
    std::optional<QList<WindowInfo>> windowList = QList<WindowInfo>();
    qint64 drags = 0;
};
