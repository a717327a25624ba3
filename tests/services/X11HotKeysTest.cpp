#include "platform/linux/X11HotKeyCenter.h"
#include "services/HotKeys.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>

#include "support/X11Client.h"

#undef KeyPress // Xlib's event number, not QEvent's

namespace {

// The whole road of a global shortcut: a real key press on the X server,
// the grab, the registry, the callback.
TEST(X11HotKeys, APressOfARegisteredShortcutRunsItsCallback) {
    if (!hasTestDisplay())
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    X11Client other;
    X11HotKeyCenter center;
    HotKeys hotKeys(center);
    const HotKeyCombo quickTask = HotKeys::defaultCombo(ShortcutAction::quickTask);
    int runs = 0;
    ASSERT_TRUE(hotKeys.registerHotKey(quickTask.keyCode, quickTask.modifiers, [&] { ++runs; }));

    other.type({XK_Super_L, XK_Shift_L, XK_space});
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));

    // Held by another application: refused, the others stay registered.
    ASSERT_TRUE(other.grab(XK_r, ControlMask | Mod1Mask));
    const HotKeyCombo record = HotKeys::defaultCombo(ShortcutAction::record);
    EXPECT_FALSE(hotKeys.registerHotKey(record.keyCode, record.modifiers, [] {}));
    EXPECT_EQ(hotKeys.registeredIds(), QList<quint32>{1});
    other.type({XK_Super_L, XK_Shift_L, XK_space});
    ASSERT_TRUE(waitUntil([&] { return runs == 2; }));

    hotKeys.unregisterAll();
    EXPECT_TRUE(other.grab(XK_space, Mod4Mask | ShiftMask));
}

// A shifted key is recorded as its key, not as the symbol Shift makes of it.
TEST(X11HotKeys, ARecordedPressNamesTheKeyWhateverTheShift) {
    if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    X11Client x;
    const QKeyEvent exclam(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier,
                           XKeysymToKeycode(x.display, XK_1), XK_exclam, 0, QStringLiteral("!"));
    EXPECT_EQ(HotKeys::combo(exclam), (HotKeyCombo{18, 512 + 4096}));
    const QKeyEvent upper(QEvent::KeyPress, Qt::Key_T, Qt::ShiftModifier | Qt::MetaModifier,
                          XKeysymToKeycode(x.display, XK_t), XK_T, 0, QStringLiteral("T"));
    EXPECT_EQ(HotKeys::combo(upper), (HotKeyCombo{17, 512 + 256}));
}

} // namespace
