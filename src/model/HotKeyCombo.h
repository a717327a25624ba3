#pragma once

#include "model/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A virtual key code and the sum of the modifier masks held.
struct HotKeyCombo {
    static constexpr int command = 256;
    static constexpr int shift = 512;
    static constexpr int option = 2048;
    static constexpr int control = 4096;

    qint64 keyCode = 0;
    qint64 modifiers = 0;
    bool operator==(const HotKeyCombo&) const = default;
};

// The held modifiers by their names on this desktop, in the order Ctrl, Alt,
// Shift, Super, each followed by "+" ("Ctrl+Alt+"); empty for none.
QString modifierNames(qint64 modifiers);
// The modifiers and, of the keys, only Space by name ("Shift+Super+Space"):
// the label where the hot-key service's full key names are not at hand.
QString spelledLabel(const HotKeyCombo& combo);
// "Space", "Enter", "F12", ... for the named keys; otherwise the key's
// character upper-cased; "#" and the code for a key without one.
QString hotKeyName(qint64 keyCode);
// The modifiers' names followed directly by the key's: "Ctrl+Alt+K".
QString hotKeyLabel(const HotKeyCombo& combo);

QJsonObject toJson(const HotKeyCombo& c);
template <> HotKeyCombo fromJson<HotKeyCombo>(const QJsonValue& v);

// The eight global hot-key actions; the raw value is the key under which the
// settings store the action's combination.
enum class ShortcutAction { quickTask, toggleTimer, clipboard, passwords, keepAwake, record, transcribe, backdrop };

const QList<ShortcutAction>& allShortcutActions();
QString shortcutActionRaw(ShortcutAction a);
std::optional<ShortcutAction> shortcutActionFromRaw(const QString& raw);
QString shortcutActionTitle(ShortcutAction a);
// The stable name of an action on the command line ("tallyo --action
// quick-capture"), which desktops' own shortcuts call.
QString shortcutActionCommand(ShortcutAction a);
std::optional<ShortcutAction> shortcutActionFromCommand(const QString& name);

// The combination each action has until the user records another, in the
// order the hot keys register. The tools carry them; the program installs
// them at its start.
struct DefaultCombo {
    ShortcutAction action;
    HotKeyCombo combo;
    bool operator==(const DefaultCombo&) const = default;
};
void installDefaultCombos(QList<DefaultCombo> defaults);
const QList<DefaultCombo>& defaultCombos();
// The installed default of an action; none installed: no key at all.
HotKeyCombo defaultCombo(ShortcutAction action);
// The action's combination in the settings' table, else its default.
HotKeyCombo comboFor(ShortcutAction action, const QMap<QString, HotKeyCombo>& shortcuts);
