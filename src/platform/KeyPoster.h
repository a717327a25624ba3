#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Typing into other applications' windows: which one is in front, bringing
// one back to the front and posting synthetic keys to it.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;
    // The window that has the keyboard now; none when no window has it.
    virtual std::optional<quint64> activeWindow() const = 0;
    // Brings the window to the front with the keyboard; false when it is
    // gone or did not get the keyboard.
    virtual bool activate(quint64 window) = 0;
    // Whether synthetic keys can be posted at all (the XTEST extension).
    virtual bool canPostKeys() const = 0;
    // Ctrl+V to the window that has the keyboard; false when it failed.
    virtual bool postPaste() = 0;

    // Typing text: each character through a spare key code mapped to it for
    // the moment, in chunks of at most 16 UTF-16 units with 8 ms after each;
    // the spare codes are given back afterwards. False when nothing could be
    // posted. Blocks for the pauses.
    virtual bool postText(const QString& text) = 0;
    // A Tab press and release, then 30 ms.
    virtual bool postTab() = 0;

    static KeyPoster& system();
};
