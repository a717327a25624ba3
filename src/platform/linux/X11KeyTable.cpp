/*
 * Translates stored key codes and modifier masks to their X counterparts and back, and builds
 * HotKeyCenter's key text and event lookup on that. Both key directions search the one table, so a
 * key missing there has no translation either way. An event is tried by its X key code, then by
 * its native symbol, then by Qt's key, and every route ends in keyCodeForKeysym(). Nothing here
 * keeps state.
 */
#include "platform/linux/X11KeyTable.h"

#include "platform/HotKeyCenter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <iterator>

namespace x11keys {
namespace {

// One pair of the table. Letters are entered by their lower-case symbol, which keyCodeForKeysym()
// relies on, and no code or symbol appears twice, so a search in either direction can stop at the
// first match.
struct KeyEntry {
    quint32 keyCode;
    unsigned long keysym;
};

// Stored key codes by the key's place on the stored format's keyboard.
constexpr KeyEntry keyTable[] = {
    {0, XK_a},       {1, XK_s},          {2, XK_d},
    {3, XK_f},       {4, XK_h},          {5, XK_g},
    {6, XK_z},       {7, XK_x},          {8, XK_c},
    {9, XK_v},       {11, XK_b},         {12, XK_q},
    {13, XK_w},      {14, XK_e},         {15, XK_r},
    {16, XK_y},      {17, XK_t},         {18, XK_1},
    {19, XK_2},      {20, XK_3},         {21, XK_4},
    {22, XK_6},      {23, XK_5},         {24, XK_equal},
    {25, XK_9},      {26, XK_7},         {27, XK_minus},
    {28, XK_8},      {29, XK_0},         {30, XK_bracketright},
    {31, XK_o},      {32, XK_u},         {33, XK_bracketleft},
    {34, XK_i},      {35, XK_p},         {36, XK_Return},
    {37, XK_l},      {38, XK_j},         {39, XK_apostrophe},
    {40, XK_k},      {41, XK_semicolon}, {42, XK_backslash},
    {43, XK_comma},  {44, XK_slash},     {45, XK_n},
    {46, XK_m},      {47, XK_period},    {48, XK_Tab},
    {49, XK_space},  {50, XK_grave},     {51, XK_BackSpace},
    {53, XK_Escape}, {64, XK_F17},       {79, XK_F18},
    {80, XK_F19},    {90, XK_F20},       {96, XK_F5},
    {97, XK_F6},     {98, XK_F7},        {99, XK_F3},
    {100, XK_F8},    {101, XK_F9},       {103, XK_F11},
    {105, XK_F13},   {106, XK_F16},      {107, XK_F14},
    {109, XK_F10},   {111, XK_F12},      {113, XK_F15},
    {115, XK_Home},  {116, XK_Prior},    {117, XK_Delete},
    {118, XK_F4},    {119, XK_End},      {120, XK_F2},
    {121, XK_Next},  {122, XK_F1},       {123, XK_Left},
    {124, XK_Right}, {125, XK_Down},     {126, XK_Up},
    // The media keys of monitors: volume, mute and brightness.
    {72, XF86XK_AudioRaiseVolume}, {73, XF86XK_AudioLowerVolume}, {74, XF86XK_AudioMute},
    {144, XF86XK_MonBrightnessUp}, {145, XF86XK_MonBrightnessDown},
};

// The modifier bits of the stored mask. They are not contiguous: 1024 lies between shift and
// option but is not accepted.
constexpr quint32 command = 256;
constexpr quint32 shift = 512;
constexpr quint32 option = 2048;
constexpr quint32 control = 4096;

} // namespace

// Stored code 0 is a real key, the letter a, so callers must test whether the optional holds a
// value, not whether a code is nonzero.
std::optional<unsigned long> keysymForKeyCode(quint32 keyCode) {
    for (const KeyEntry& entry : keyTable) {
        if (entry.keyCode == keyCode)
            return entry.keysym;
    }
    return std::nullopt;
}

std::optional<quint32> keyCodeForKeysym(unsigned long keysym) {
    KeySym lower = keysym;
    KeySym upper = keysym;
    // Folds letters to the table's case: XK_A (0x41) becomes XK_a (0x61) and finds code 0. Symbols
    // without case stay as they are, so a shifted one such as XK_exclam finds nothing.
    XConvertCase(keysym, &lower, &upper);
    for (const KeyEntry& entry : keyTable) {
        if (entry.keysym == lower)
            return entry.keyCode;
    }
    return std::nullopt;
}

// Command with Shift, 256 + 512 = 768, becomes 64 + 1 = 65. A mask of 0 is valid and gives state
// 0, which differs from the empty result for an unknown bit.
std::optional<unsigned int> x11Modifiers(quint32 modifiers) {
    if (modifiers & ~(command | shift | option | control))
        return std::nullopt;
    unsigned int state = 0;
    if (modifiers & command)
        state |= Mod4Mask;
    if (modifiers & shift)
        state |= ShiftMask;
    if (modifiers & option)
        state |= Mod1Mask;
    if (modifiers & control)
        state |= ControlMask;
    return state;
}

// The reverse of x11Modifiers() for the four modifiers. Lock bits in an event's state fall away:
// Mod4 with Caps Lock, 64 + 2 = 66, gives 256.
quint32 storedModifiers(unsigned int x11State) {
    quint32 modifiers = 0;
    if (x11State & Mod4Mask)
        modifiers |= command;
    if (x11State & ShiftMask)
        modifiers |= shift;
    if (x11State & Mod1Mask)
        modifiers |= option;
    if (x11State & ControlMask)
        modifiers |= control;
    return modifiers;
}

} // namespace x11keys

// Code 0 gives "a", in lower case as in the table, and code 36 gives "Return". No display
// connection is needed for either.
std::optional<QString> HotKeyCenter::keyText(quint32 keyCode) {
    const auto keysym = x11keys::keysymForKeyCode(keyCode);
    if (!keysym)
        return std::nullopt;
    // Latin-1 symbols are their own character; the others go by their name.
    if ((*keysym >= 0x20 && *keysym <= 0x7e) || (*keysym >= 0xa0 && *keysym <= 0xff))
        return QString(QChar(char16_t(*keysym)));
    // The string belongs to Xlib and must not be freed.
    const char* name = XKeysymToString(*keysym);
    if (!name)
        return std::nullopt;
    return QString::fromLatin1(name);
}

std::optional<quint32> HotKeyCenter::keyCodeForEvent(const QKeyEvent& event) {
    // The X key code names the key whatever modifier is held; its first
    // symbol is the unshifted one.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The interface is null when Qt does not run on X11, and this step is then skipped. Group 0,
    // level 0 is the first layout's unshifted symbol, so Shift with the 1 key still yields XK_1
    // and code 18.
    if (x11 && x11->display() && event.nativeScanCode() != 0) {
        const KeySym keysym = XkbKeycodeToKeysym(x11->display(), KeyCode(event.nativeScanCode()), 0, 0);
        if (const auto code = x11keys::keyCodeForKeysym(keysym))
            return code;
    }
    // Also reached when the key code's first symbol is not in the table.
    if (event.nativeVirtualKey() != 0) {
        if (const auto code = x11keys::keyCodeForKeysym(event.nativeVirtualKey()))
            return code;
    }
    // Events made by the program itself carry no native codes; Qt's key
    // is the last resort.
    const int key = event.key();
    // Qt numbers letters by their capitals, so Qt::Key_A is 0x41; keyCodeForKeysym() folds it to
    // lower case.
    if (key >= 0x20 && key <= 0xff)
        return x11keys::keyCodeForKeysym(KeySym(key)); // Latin-1 keys are their own symbol
    // Both numberings run without gaps here: Qt::Key_F5 is 4 past F1, giving XK_F5 and code 96.
    // The range stops at F20, as the table does.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return x11keys::keyCodeForKeysym(XK_F1 + (key - Qt::Key_F1));
    // Qt's values for these keys bear no fixed offset to the X symbols, so they are paired by
    // hand. A key not listed, such as a media key, gets no code by this route.
    static constexpr struct {
        int key;
        KeySym keysym;
    } special[] = {
        {Qt::Key_Escape, XK_Escape}, {Qt::Key_Tab, XK_Tab},       {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Return, XK_Return}, {Qt::Key_Delete, XK_Delete}, {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},       {Qt::Key_PageUp, XK_Prior},  {Qt::Key_PageDown, XK_Next},
        {Qt::Key_Left, XK_Left},     {Qt::Key_Right, XK_Right},   {Qt::Key_Up, XK_Up},
        {Qt::Key_Down, XK_Down},
    };
    for (const auto& entry : special) {
        if (entry.key == key)
            return x11keys::keyCodeForKeysym(entry.keysym);
    }
    return std::nullopt;
}
