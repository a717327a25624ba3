#pragma once

#include "platform/Workspace.h"

// A desktop whose pointer, front application and windows the test sets.
class FakeWorkspace final : public Workspace {
public:
    using Workspace::Workspace;

    QPointF pointerPosition() const override {
        ++pointerReads;
        return pointer;
    }
    Qt::MouseButtons pressedMouseButtons() const override {
        ++pointerReads;
        return buttons;
    }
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
    // Each a round trip to a real X server.
    mutable int pointerReads = 0;

protected:
    PointerState queryPointer() const override {
        ++pointerReads;
        return {pointer, buttons};
    }
};
