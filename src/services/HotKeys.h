#pragma once

#include "model/HotKeyCombo.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class HotKeyCenter;
class QKeyEvent;

// The program's system-wide shortcuts: each registered combination runs its
// callback on the main thread, after the press has been handled, whichever
// application is in front. Also the conversions every shortcut label goes
// through.
class HotKeys : public QObject {
    Q_OBJECT
public:
    explicit HotKeys(HotKeyCenter& center, QObject* parent = nullptr);

    // The one instance over the system's hot-key center.
    static HotKeys& shared();

    // True when the system accepted the combination and `action` now runs on
    // every press of it; false, storing nothing, when it was refused (held by
    // another application, or a key code or mask that does not fit 32 bits).
    bool registerHotKey(qint64 keyCode, qint64 modifiers, std::function<void()> action);
    // Releases every registration and forgets every callback.
    void unregisterAll();
    // Whether the keyboard's layout now has the key of a combination.
    bool hasKey(qint64 keyCode) const;
    // Runs `reload` when it is set.
    void reregister();
    // Set by the application to a callback that registers every shortcut
    // again; run when the keyboard's layout changes, too.
    std::function<void()> reload;

    // The ids of the stored callbacks: 1, 2, 3, ... in registration order.
    QList<quint32> registeredIds() const { return actions_.keys(); }
    // Runs the callback of one id; an unknown id does nothing.
    void fire(quint32 id);

    // A key press as a stored combination (key code and modifier mask);
    // nothing for a key without a stored code.
    static std::optional<HotKeyCombo> combo(const QKeyEvent& event);
    // Control, Option, Shift, Command by their names here, each followed by
    // "+": "Ctrl+Alt+Shift+Super+".
    static QString modifierSymbols(qint64 modifiers);
    // "Space", "Enter", "F12", ... for the named keys; otherwise the key's
    // character upper-cased; "#" and the code for a key without one.
    static QString keyName(qint64 keyCode);
    // modifierSymbols followed directly by keyName: "Ctrl+Alt+K".
    static QString label(const HotKeyCombo& combo);
    // The combination as desktops' shortcut settings spell a trigger:
    // "CTRL+ALT+SHIFT+LOGO+" and the key's symbol name ("CTRL+ALT+k",
    // "SHIFT+LOGO+space"); empty for a key without a name here.
    static QString portalTrigger(const HotKeyCombo& combo);

    // The installed default combination of each action.
    static HotKeyCombo defaultCombo(ShortcutAction action);
    // The order in which the shortcuts are registered: the installed
    // defaults' order.
    static QList<ShortcutAction> registrationOrder();
    // The user's combination for the action, or its built-in one.
    static HotKeyCombo comboFor(ShortcutAction action, const QMap<QString, HotKeyCombo>& shortcuts);

private:
    HotKeyCenter& center_;
    QMap<quint32, std::function<void()>> actions_;
    QList<quint64> refs_;
};
