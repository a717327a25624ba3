#pragma once

#include <QtGlobal>

#include <optional>

// Translation between the stored combination format (virtual key codes of
// the other platform's keyboard, its modifier masks) and X key symbols and
// modifier masks.
namespace x11keys {

// The X key symbol of a stored key code: letters, digits, punctuation,
// space, return, tab, delete, escape, arrows, home/end/page keys, F1-F20.
std::optional<unsigned long> keysymForKeyCode(quint32 keyCode);
// The stored key code of an X key symbol (letters in either case).
std::optional<quint32> keyCodeForKeysym(unsigned long keysym);

// Command to Super (Mod4), Option to Alt (Mod1), Control to Control, Shift to
// Shift. Nothing when the mask has any other bit.
std::optional<unsigned int> x11Modifiers(quint32 modifiers);
// The stored mask of X modifier state bits; other bits are ignored.
quint32 storedModifiers(unsigned int x11State);

} // namespace x11keys
