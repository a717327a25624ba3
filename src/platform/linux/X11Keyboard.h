#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

typedef struct _XDisplay Display;

// What the keyboard's file (the holder, the grab and the focus given back)
// takes from the accessory windows' file.
namespace x11accessory {

// The application's X connection; none off X.
Display* x11Display();
// The accessory windows, in the order they were made.
QList<QPointer<QWidget>>& accessoryWindows();

} // namespace x11accessory
