#pragma once

class QKeyEvent;
class QWidget;

// Turns Ctrl+A, C, V, X, Z and Ctrl+Shift+Z into select all, copy, paste,
// cut, undo and redo of the text field in focus in `window`, for panels that
// never become the active window and so get no standard shortcuts. Returns
// true when the action was performed; the caller then consumes the event.
// Undo and redo are sent even with an empty history (the field then does
// nothing), so the keys never fall through to anything else.
bool handleEditKeys(QKeyEvent* event, QWidget* window);
