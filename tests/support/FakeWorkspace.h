/*
 * Simulates the desktop from fields the test fills in. Activating an application updates the front
 * one and then signals, while desktop and window changes only signal. Requests to iconify or
 * activate a window are logged and kept in the `iconified` set, which windowIconified() answers
 * from. Reads of the pointer are counted, so a test can check how often the code asks.
 */
#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QSet>

#include <utility>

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
    QString windowTitle(quint64 window) const override { return titles.value(window); }

    void activate(std::optional<RunningApp> app) {
        front = std::move(app);
        Q_EMIT applicationActivated();
    }
    void switchDesktop() { Q_EMIT activeDesktopChanged(); }
    void changeWindows() { Q_EMIT windowsChanged(); }
    bool canWatchPointer() const override { return watchable; }
    void watchPointer(bool on) override { watching = on; }
    // Moves the pointer as the user would: a watch sees it.
    void movePointer(QPointF to, Qt::MouseButtons held = Qt::NoButton) {
        pointer = to;
        buttons = held;
        // A watch fires once: two moves after a single watchPointer(true) give one pointerMoved().
        // It is switched off before the signal, so a slot that calls watchPointer(true) leaves the
        // new watch on.
        if (std::exchange(watching, false))
            Q_EMIT pointerMoved();
    }

    bool iconifyWindow(quint64 window) override {
        // The set holds the present state and the list each call, so iconifying one window twice
        // gives one entry here and two in iconifyCalls.
        iconified.insert(window);
        iconifyCalls.append(window);
        return true;
    }
    bool activateWindow(quint64 window) override {
        // Activating also restores an iconified window, but neither changes `front` nor emits
        // applicationActivated().
        iconified.remove(window);
        activated.append(window);
        return true;
    }
    bool windowIconified(quint64 window) const override { return iconified.contains(window); }
    std::optional<ProcessImage> processImage(qint64 pid) const override {
        const auto it = processes.constFind(pid);
        return it == processes.constEnd() ? std::nullopt : std::optional(*it);
    }

    QPointF pointer;
    QHash<quint64, QString> titles;
    QSet<quint64> iconified;
    QList<quint64> iconifyCalls;
    QList<quint64> activated;
    QHash<qint64, ProcessImage> processes;
    Qt::MouseButtons buttons;
    std::optional<RunningApp> front;
    // An empty list means no windows; nullopt lets a test make windows() give no answer at all.
    std::optional<QList<WindowInfo>> windowList = QList<WindowInfo>();
    qint64 drags = 0;
    bool watchable = false;
    bool watching = false;
    // Each a round trip to a real X server.
    mutable int pointerReads = 0;

protected:
    PointerState queryPointer() const override {
        // Position and buttons together cost one read here, against two when pointerPosition() and
        // pressedMouseButtons() are called separately.
        ++pointerReads;
        return {pointer, buttons};
    }
};
