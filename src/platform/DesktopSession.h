#pragma once

#include <QProcessEnvironment>
#include <QString>

// The kind of desktop session the program runs in. On a Wayland session it
// runs through XWayland: its own windows work, but what needs the whole
// desktop (keys typed into Wayland windows, their window list, capturing
// them) is out of reach of X.
struct DesktopSession {
    bool wayland = false;

    // XDG_SESSION_TYPE=wayland, or WAYLAND_DISPLAY set.
    static DesktopSession fromEnvironment(const QProcessEnvironment& environment);
    // This process's session, read once.
    static const DesktopSession& current();

    // Whether the active window of any application can be known (the X
    // window list holds only X windows on a Wayland session).
    bool frontWindowKnown() const { return !wayland; }

    // The one line logged at start on a Wayland session; empty elsewhere.
    QString limitsNotice() const;
    // The height of a shell's panel along the top of the screen that no X11
    // window can go above (weston's, by weston's configuration); 0 when
    // there is none. Read once.
    static double shellPanelTop();
    // The line logged at start when that panel moves the notch; empty
    // otherwise.
    static QString compositorNotice();

    // The one-line notices of the pages that read the front window.
    enum class FrontWindowUse { screenTime, appLock, fullscreenRule, fill };
    static QString frontWindowNotice(FrontWindowUse use);
};
