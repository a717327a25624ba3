#include "services/HotKeys.h"
#include "support/FakeHotKeyCenter.h"
#include "support/ToolTables.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class HotKeysTest : public ::testing::Test {
protected:
    // Registers the eight shortcuts the way the application does, noting the
    // labels of the refused ones.
    QStringList registerAll(const QMap<QString, HotKeyCombo>& shortcuts = {}) {
        QStringList refused;
        hotKeys.unregisterAll();
        for (ShortcutAction action : HotKeys::registrationOrder()) {
            const HotKeyCombo combo = HotKeys::comboFor(action, shortcuts);
            if (!hotKeys.registerHotKey(combo.keyCode, combo.modifiers, [this, action] { fired << action; }))
                refused << HotKeys::label(combo);
        }
        return refused;
    }

    FakeHotKeyCenter center;
    HotKeys hotKeys{center};
    QList<ShortcutAction> fired;
};

TEST_F(HotKeysTest, TheDefaultsRegisterWithIdsInOrder) {
    EXPECT_TRUE(registerAll().isEmpty());
    ASSERT_EQ(center.grabs.size(), 8);
    const QList<ShortcutAction>& order = HotKeys::registrationOrder();
    for (int i = 0; i < 8; ++i) {
        const HotKeyCombo combo = HotKeys::defaultCombo(order[i]);
        EXPECT_EQ(center.grabs[i].keyCode, combo.keyCode);
        EXPECT_EQ(center.grabs[i].modifiers, combo.modifiers);
        EXPECT_EQ(center.grabs[i].id, quint32(i + 1));
    }
    EXPECT_EQ(hotKeys.registeredIds(), (QList<quint32>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(HotKeysTest, TheUsersCombinationReplacesTheDefault) {
    registerAll({{QStringLiteral("clipboard"), HotKeyCombo{8, 4096 + 256}}});
    EXPECT_TRUE(center.find(8, 4352));
    EXPECT_FALSE(center.find(9, 768));
    EXPECT_TRUE(center.find(49, 768));
}

TEST_F(HotKeysTest, ARefusedCombinationUsesNoId) {
    center.heldElsewhere.insert({9, 768}); // the clipboard default, third in order
    const QStringList refused = registerAll();
    EXPECT_EQ(refused, QStringList{QString::fromUtf8("Shift+Super+V")});
    ASSERT_EQ(center.grabs.size(), 7);
    EXPECT_EQ(center.grabs[2].keyCode, 35u); // passwords got id 3
    EXPECT_EQ(center.grabs[2].id, 3u);
}

TEST_F(HotKeysTest, RefusedLabelsComeInRegistrationOrder) {
    center.heldElsewhere.insert({40, 6144});
    center.heldElsewhere.insert({15, 6144});
    EXPECT_EQ(registerAll().join(QStringLiteral(", ")), QString::fromUtf8("Ctrl+Alt+R, Ctrl+Alt+K"));
}

TEST_F(HotKeysTest, ValuesThatDoNotFit32BitsAreRefused) {
    for (const auto& [keyCode, modifiers] :
         {std::pair<qint64, qint64>{-1, 256}, {4294967296LL, 256}, {17, -256}, {17, 4294967296LL}}) {
        EXPECT_FALSE(hotKeys.registerHotKey(keyCode, modifiers, [] {}));
    }
    EXPECT_EQ(center.attempts, 0);
    EXPECT_TRUE(hotKeys.registerHotKey(4294967295LL, 0, [] {}));
    EXPECT_EQ(hotKeys.registeredIds(), QList<quint32>{1});
}

TEST_F(HotKeysTest, APressRunsItsCallbackOnceAfterThePress) {
    registerAll();
    ASSERT_TRUE(center.press(17, 2304));
    EXPECT_TRUE(fired.isEmpty()); // not inside the system's delivery
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, QList<ShortcutAction>{ShortcutAction::toggleTimer});
    QCoreApplication::processEvents();
    EXPECT_EQ(fired.size(), 1);
}

TEST_F(HotKeysTest, UnregisteringReleasesEverything) {
    registerAll();
    ASSERT_TRUE(center.press(49, 768));
    hotKeys.unregisterAll();
    EXPECT_TRUE(center.grabs.isEmpty());
    EXPECT_EQ(center.releases, 8);
    EXPECT_TRUE(hotKeys.registeredIds().isEmpty());
    // A press on its way when everything was released runs nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired.isEmpty());
    // Ids start again at 1.
    registerAll();
    EXPECT_EQ(center.grabs.first().id, 1u);
}

TEST_F(HotKeysTest, ACallbackMayRegisterEverythingAgain) {
    int reloads = 0;
    hotKeys.reload = [&] {
        ++reloads;
        registerAll();
    };
    hotKeys.unregisterAll();
    hotKeys.registerHotKey(17, 2304, [this] { hotKeys.reregister(); });
    ASSERT_TRUE(center.press(17, 2304));
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(center.grabs.size(), 8);
}

TEST_F(HotKeysTest, ReregisterRunsTheReloadOnlyWhenSet) {
    hotKeys.reregister();
    int reloads = 0;
    hotKeys.reload = [&] { ++reloads; };
    hotKeys.reregister();
    EXPECT_EQ(reloads, 1);
    center.changeLayout(); // a new keyboard layout asks for a reload too
    QCoreApplication::processEvents();
    EXPECT_EQ(reloads, 2);
}

TEST_F(HotKeysTest, AnUnknownIdRunsNothing) {
    registerAll();
    hotKeys.fire(0);
    hotKeys.fire(9);
    EXPECT_TRUE(fired.isEmpty());
}

TEST(HotKeyLabels, ModifierSymbolsInFixedOrder) {
    const std::pair<qint64, const char*> cases[] = {
        {0, ""},         {768, "Shift+Super+"}, {6400, "Ctrl+Alt+Super+"}, {6912, "Ctrl+Alt+Shift+Super+"},
        {4096, "Ctrl+"}, {2048, "Alt+"},        {512, "Shift+"},           {256, "Super+"},
        {1024 + 1, ""},  {4608, "Ctrl+Shift+"},
    };
    for (const auto& [mask, symbols] : cases)
        EXPECT_EQ(HotKeys::modifierSymbols(mask), QString::fromUtf8(symbols)) << mask;
}

TEST(HotKeyLabels, NamedKeys) {
    const std::pair<qint64, const char*> cases[] = {
        {49, "Space"},    {36, "Enter"},      {48, "Tab"},   {51, "Backspace"}, {117, "Delete"}, {53, "Esc"},
        {123, "Left"},    {124, "Right"},     {125, "Down"}, {126, "Up"},       {115, "Home"},   {119, "End"},
        {116, "Page Up"}, {121, "Page Down"}, {122, "F1"},   {120, "F2"},       {99, "F3"},      {118, "F4"},
        {96, "F5"},       {97, "F6"},         {98, "F7"},    {100, "F8"},       {101, "F9"},     {109, "F10"},
        {103, "F11"},     {111, "F12"},
    };
    EXPECT_EQ(std::size(cases), 26u);
    for (const auto& [code, name] : cases)
        EXPECT_EQ(HotKeys::keyName(code), QString::fromUtf8(name)) << code;
}

TEST(HotKeyLabels, OtherKeysShowTheirCharacterUpperCased) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "A"},
        {17, "T"},
        {46, "M"},
        {18, "1"},
        {29, "0"},
        {24, "="},
        {27, "-"},
        {33, "["},
        {30, "]"},
        {41, ";"},
        {39, "'"},
        {43, ","},
        {47, "."},
        {44, "/"},
        {42, "\\"},
        {50, "`"},
        {105, "F13"},
        {90, "F20"},
        // Keys without a counterpart here.
        {10, "#10"},
        {52, "#52"},
        {65535, "#65535"},
        {65536, "#65536"},
        {-1, "#-1"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(HotKeys::keyName(code), QString::fromUtf8(name)) << code;
}

TEST(HotKeyLabels, DefaultLabels) {
    const std::pair<ShortcutAction, const char*> cases[] = {
        {ShortcutAction::quickTask, "Shift+Super+Space"}, {ShortcutAction::toggleTimer, "Alt+Super+T"},
        {ShortcutAction::clipboard, "Shift+Super+V"},     {ShortcutAction::passwords, "Ctrl+Alt+P"},
        {ShortcutAction::keepAwake, "Ctrl+Alt+K"},        {ShortcutAction::record, "Ctrl+Alt+R"},
        {ShortcutAction::transcribe, "Ctrl+Alt+M"},       {ShortcutAction::backdrop, "Ctrl+Alt+B"},
    };
    for (const auto& [action, label] : cases)
        EXPECT_EQ(HotKeys::label(HotKeys::defaultCombo(action)), QString::fromUtf8(label));
    EXPECT_EQ(HotKeys::registrationOrder().size(), allShortcutActions().size());
}

TEST(HotKeyLabels, TheSpelledLabelHasTheSameForm) {
    // Where the service's key names are not at hand the store spells the
    // label itself; its modifiers read the same.
    for (const ShortcutAction action : allShortcutActions()) {
        const HotKeyCombo combo = HotKeys::defaultCombo(action);
        EXPECT_TRUE(spelledLabel(combo).startsWith(HotKeys::modifierSymbols(combo.modifiers)));
    }
    const HotKeyCombo quickTask = HotKeys::defaultCombo(ShortcutAction::quickTask);
    EXPECT_EQ(spelledLabel(quickTask), HotKeys::label(quickTask));
    EXPECT_EQ(spelledLabel(HotKeyCombo{40, 6144}), "Ctrl+Alt+#40");
}

TEST(HotKeyCombos, FromKeyEvents) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<HotKeyCombo> combo;
    };
    const Case cases[] = {
        {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, HotKeyCombo{17, 4608}},
        {Qt::Key_Space, Qt::MetaModifier | Qt::ShiftModifier, HotKeyCombo{49, 768}},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, HotKeyCombo{40, 6144}},
        {Qt::Key_F5, Qt::NoModifier, HotKeyCombo{96, 0}},
        {Qt::Key_Escape, Qt::KeypadModifier, HotKeyCombo{53, 0}},
        {Qt::Key_2, Qt::MetaModifier, HotKeyCombo{19, 256}},
        {Qt::Key_Left, Qt::AltModifier, HotKeyCombo{123, 2048}},
        {Qt::Key_Exclam, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_VolumeUp, Qt::NoModifier, std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(HotKeys::combo(event), c.combo) << c.key;
    }
}

} // namespace

TEST(HotKeysPortalTrigger, CombinationsAreSpelledAsDesktopsNameTriggers) {
    const struct {
        HotKeyCombo combo;
        const char* trigger;
    } cases[] = {
        {HotKeys::defaultCombo(ShortcutAction::quickTask), "SHIFT+LOGO+space"},
        {HotKeys::defaultCombo(ShortcutAction::toggleTimer), "ALT+LOGO+t"},
        {HotKeys::defaultCombo(ShortcutAction::keepAwake), "CTRL+ALT+k"},
        {HotKeyCombo{111, HotKeyCombo::control | HotKeyCombo::shift}, "CTRL+SHIFT+F12"},
        {HotKeyCombo{53, 0}, "Escape"},
        {HotKeyCombo{18, HotKeyCombo::command}, "LOGO+1"},
        // A key with no name here is left for the desktop to choose.
        {HotKeyCombo{70000, HotKeyCombo::control}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotKeys::portalTrigger(c.combo), QString::fromLatin1(c.trigger)) << c.trigger;
}
