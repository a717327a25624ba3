#pragma once

class QWindow;

// Whether screenshots, screen recordings and screen sharing see a window.
class WindowSharing {
public:
    enum class Type { none = 0, readOnly = 1 };

    virtual ~WindowSharing() = default;
    // readOnly for a window nobody set.
    virtual Type sharingType(const QWindow& window) const = 0;
    virtual void setSharingType(QWindow& window, Type type) = 0;

    // X11 has no way to leave a window out of a capture: the type is kept on
    // the window and changes nothing on screen.
    static WindowSharing& system();
};
