#pragma once

#include <QSet>

class QWindow;
class WindowSharing;

// Keeps every window of the program out of screenshots, recordings and
// screen sharing while `hidden` is on, and visible to them while it is off;
// exempt windows (the recorder's camera bubble) keep their own type. Windows
// shown later are brought in line as they are shown, before they appear.
// Main thread only. On X11 the sharing layer cannot hide anything (see
// WindowSharing::system()).
class CapturePrivacy {
public:
    explicit CapturePrivacy(WindowSharing& sharing);
    ~CapturePrivacy();
    CapturePrivacy(const CapturePrivacy&) = delete;
    CapturePrivacy& operator=(const CapturePrivacy&) = delete;

    // The program's one instance over the system's sharing layer.
    static CapturePrivacy& shared();

    // Remembers `hidden`, applies it to every window, and from the first call
    // on re-applies it whenever a window is shown.
    void apply(bool hidden);
    // Sets every window that is not exempt to the type `hidden` selects,
    // touching only those that differ.
    void refresh();

    // Leaves a window's sharing type to its owner (for as long as it lives).
    void exempt(QWindow* window);
    bool isExempt(QWindow* window) const { return exempt_.contains(window); }

    bool hidden() const { return hidden_; }
    bool observing() const { return observing_; }

private:
    WindowSharing& sharing_;
    bool hidden_ = false;
    bool observing_ = false;
    QSet<QWindow*> exempt_;
    class Observer;
    Observer* observer_ = nullptr;
};
