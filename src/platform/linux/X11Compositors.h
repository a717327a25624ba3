#pragma once

#include <QByteArray>

typedef struct _XDisplay Display;

// Which window manager runs XWayland for the compositor: what the accessory
// windows, their stacking and the keyboard each do differently on it. Asked
// of the display once.
namespace x11accessory {

// The name the compositor's window manager for XWayland gives itself.
QByteArray windowManagerName(Display* display);
// Whether the compositor's window manager for XWayland is weston's.
bool westonManages(Display* display);
// Whether the compositor's window manager for XWayland is wlroots' (sway's).
bool wlrootsManages(Display* display);
// Whether the keyboard holder is a window that window manager manages.
bool holderManaged(Display* display);

} // namespace x11accessory
