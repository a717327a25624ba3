#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Xlib's own names, without its macros, which Qt's headers after it would
// trip over.
typedef struct _XDisplay Display;

// What the accessory windows' file and the stacking watch beside it share.
namespace x11accessory {

// The application's X connection; none off X.
Display* x11Display();
// The accessory windows, in the order they were made.
QList<QPointer<QWidget>>& accessoryWindows();
// Other programs' prompts, kept above the accessory windows.
QList<quint64>& promptWindows();
// The child of the root that holds `window`: its frame under a reparenting
// window manager; 0 when it is gone.
unsigned long topLevelOf(Display* display, unsigned long window);

// Hears the root's children move and puts the unmanaged accessory windows
// back on top of a window the window manager raises above them.
void watchStacking(Display* display);

} // namespace x11accessory
