#pragma once

#include <QList>
#include <QRegion>

#include <optional>

class QWidget;

// The program's own always-on-top windows (the notch panel, the mascot):
// frameless and translucent, on every desktop, out of the taskbar and pager,
// shown without activating anything and never focused by a click.

// Stacking bands; a window of a higher band is kept above one of a lower band.
enum class WindowLevel {
    floating = 3, // above ordinary windows
    mascot = 26,  // beside the notch
    notch = 27,   // the notch panel, above everything else, fullscreen windows too
};

// Prepares a top-level widget before its first show. The native window is
// made at once so its desktop hints are in place before it is mapped.
void makeAccessoryWindow(QWidget& window, WindowLevel level);

// Moves the window to another band and restacks.
void setWindowLevel(QWidget& window, WindowLevel level);
WindowLevel windowLevel(const QWidget& window);
// Raises the shown accessory windows band by band, so a higher band ends on
// top. Runs by itself whenever one of them is shown or changes band.
void restackAccessoryWindows();
// Windows that the accessory windows give way to while they are shown
// (prompts of ours or of other programs, by native id): restacking puts the
// notch band just under the lowest of them. Empty: every band on top again.
// Restacks at once when the list changes, and again once a window of it is
// framed by the window manager.
void keepAccessoryWindowsBelow(const QList<quint64>& windows);
QList<quint64> windowsAboveAccessories();

// Where the window takes the pointer, in its own coordinates; elsewhere
// clicks and hovering reach the windows below. An empty region lets every
// event through (the window ignores the mouse). Accessory windows start empty.
void setInputRegion(QWidget& window, const QRegion& region);
QRegion inputRegion(const QWidget& window);

// What the window draws, in its own coordinates. Without a compositing
// manager (CompositorPresence) the window is cut to it, since the display
// would show its clear pixels black; with one it stays whole, and its clear
// pixels show what lies below. Until set, the window is whole either way.
// Any top-level window may tell it, accessory or not.
void setDrawnRegion(QWidget& window, const QRegion& region);
// The region set; nullopt until one is.
std::optional<QRegion> drawnRegion(const QWidget& window);

// Lets the window take the keyboard (while one of its text fields is used)
// or not, without hiding or re-creating it.
void setAcceptsKeyboard(QWidget& window, bool accepts);
bool acceptsKeyboard(const QWidget& window);

// Gives the window the keyboard at once, as a click into one of its text
// fields does (it accepts the keyboard from then on), remembering which
// window had it.
void takeKeyboard(QWidget& window);
// Stops accepting the keyboard; when the window still has it, the window
// that had it before takeKeyboard() gets it back.
void returnKeyboard(QWidget& window);

// Where the desktop blurs what lies behind the window (a compositor that
// offers blur-behind does; others draw the window as it is). Empty: nowhere.
void setBlurBehind(QWidget& window, const QRegion& region);
QRegion blurBehind(const QWidget& window);
// Whether the desktop blurs behind windows at all: its compositor announces
// the blur region among the hints it supports. Asked once.
bool blurBehindOffered();
