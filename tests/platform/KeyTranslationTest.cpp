/*
 * Checks the translation between stored key codes and modifier masks and their X11 counterparts,
 * in both directions. A stored hot key goes from code to keysym and from mask to X state; a
 * pressed key comes back the other way. Towards X, a mask with an unsupported bit is refused
 * whole, while coming back, extra state bits are dropped.
 */
#include "platform/HotKeyCenter.h"
#include "platform/linux/X11KeyTable.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace x11keys;

TEST(KeyTranslation, StoredKeysBecomeKeySymbols) {
    const std::pair<quint32, unsigned long> cases[] = {
        {0, XK_a},           {11, XK_b},         {17, XK_t},           {46, XK_m},
        {18, XK_1},          {29, XK_0},         {22, XK_6},           {23, XK_5},
        {24, XK_equal},      {27, XK_minus},     {33, XK_bracketleft}, {30, XK_bracketright},
        {39, XK_apostrophe}, {41, XK_semicolon}, {42, XK_backslash},   {43, XK_comma},
        {44, XK_slash},      {47, XK_period},    {50, XK_grave},       {36, XK_Return},
        {48, XK_Tab},        {49, XK_space},     {51, XK_BackSpace},   {53, XK_Escape},
        {117, XK_Delete},    {115, XK_Home},     {119, XK_End},        {116, XK_Prior},
        {121, XK_Next},      {123, XK_Left},     {124, XK_Right},      {125, XK_Down},
        {126, XK_Up},        {122, XK_F1},       {120, XK_F2},         {99, XK_F3},
        {118, XK_F4},        {96, XK_F5},        {97, XK_F6},          {98, XK_F7},
        {100, XK_F8},        {101, XK_F9},       {109, XK_F10},        {103, XK_F11},
        {111, XK_F12},       {105, XK_F13},      {90, XK_F20},
    };
    for (const auto& [code, keysym] : cases)
        EXPECT_EQ(keysymForKeyCode(code), keysym) << code;
    // Gaps between the known codes and numbers far past them give no symbol, so a lookup must cope
    // with any 32-bit code.
    for (quint32 code : {10u, 52u, 54u, 65u, 76u, 82u, 200u, 70000u})
        EXPECT_EQ(keysymForKeyCode(code), std::nullopt) << code;
}

TEST(KeyTranslation, EveryKeyTranslatesBackToItsCode) {
    int keys = 0;
    for (quint32 code = 0; code < 200; ++code) {
        const auto keysym = keysymForKeyCode(code);
        if (!keysym)
            continue;
        // Counted because codes without a symbol are skipped: a key lost from the table would
        // otherwise go unnoticed here.
        ++keys;
        // The round trip also shows that no two codes share a keysym, since the way back can name
        // only one of them.
        EXPECT_EQ(keyCodeForKeysym(*keysym), code) << code;
    }
    // Letters, digits, punctuation, the named keys, F1-F20 and the monitors'
    // volume, mute and brightness keys.
    EXPECT_EQ(keys, 26 + 10 + 11 + 14 + 20 + 5);
    EXPECT_EQ(keyCodeForKeysym(XK_T), 17u); // upper-case letters name the same key
    // The exclamation mark is what Shift makes of the 1 key, and the keypad's 1 has a keysym of
    // its own. Neither stands for the stored digit key.
    EXPECT_EQ(keyCodeForKeysym(XK_exclam), std::nullopt);
    EXPECT_EQ(keyCodeForKeysym(XK_KP_1), std::nullopt);
}

TEST(KeyTranslation, ModifierMasks) {
    // Stored bits add up: 6912 is 4096 + 2048 + 512 + 256, so Control, Mod1, Shift and Mod4
    // together. A mask of 0 is valid and gives an empty state, unlike nullopt, which means no
    // translation.
    const std::pair<quint32, std::optional<unsigned int>> cases[] = {
        {0, 0u},
        {256, unsigned(Mod4Mask)},
        {512, unsigned(ShiftMask)},
        {2048, unsigned(Mod1Mask)},
        {4096, unsigned(ControlMask)},
        {768, unsigned(Mod4Mask | ShiftMask)},
        {6144, unsigned(ControlMask | Mod1Mask)},
        {6912, unsigned(ControlMask | Mod1Mask | ShiftMask | Mod4Mask)},
        // Other bits (Caps Lock's 1024, the low bits) cannot be grabbed.
        {1024, std::nullopt},
        {256 + 1, std::nullopt},
        {0x10000, std::nullopt},
    };
    for (const auto& [mask, state] : cases)
        EXPECT_EQ(x11Modifiers(mask), state) << mask;
}

TEST(KeyTranslation, PressedStateBecomesAStoredMask) {
    EXPECT_EQ(storedModifiers(ControlMask | Mod1Mask), 6144u);
    EXPECT_EQ(storedModifiers(Mod4Mask | ShiftMask | LockMask | Mod2Mask), 768u); // lock keys do not count
    // X reports held pointer buttons in the same state word; they leave no trace in the mask.
    EXPECT_EQ(storedModifiers(Button1Mask), 0u);
    // Only masks that x11Modifiers accepts belong in this list, as its result is dereferenced
    // unchecked.
    for (quint32 mask : {0u, 256u, 512u, 2048u, 4096u, 6912u})
        EXPECT_EQ(storedModifiers(*x11Modifiers(mask)), mask);
}

TEST(KeyTranslation, KeyTextOfTheTable) {
    EXPECT_EQ(HotKeyCenter::keyText(0), QStringLiteral("a"));
    EXPECT_EQ(HotKeyCenter::keyText(42), QStringLiteral("\\"));
    EXPECT_EQ(HotKeyCenter::keyText(49), QStringLiteral(" "));
    EXPECT_EQ(HotKeyCenter::keyText(64), QStringLiteral("F17"));
    EXPECT_EQ(HotKeyCenter::keyText(10), std::nullopt);
}

} // namespace
