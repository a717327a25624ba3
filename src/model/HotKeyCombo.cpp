/*
 * Turns hot-key combinations and actions into the forms they are stored, called and shown in, and
 * finds the combination an action has. Each action has three texts, written out in switches; the
 * lookups from text back to action scan allShortcutActions() and compare against those same
 * switches, so both directions agree. Defaults sit in one shared list, which
 * installDefaultCombos() has to fill before an action without a stored combination can get a real
 * one.
 */
#include "model/HotKeyCombo.h"

QJsonObject toJson(const HotKeyCombo& c) {
    return QJsonObject{{QStringLiteral("keyCode"), c.keyCode}, {QStringLiteral("modifiers"), c.modifiers}};
}

template <> HotKeyCombo fromJson<HotKeyCombo>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "hot key");
    return HotKeyCombo{json::integer(o, "keyCode"), json::integer(o, "modifiers")};
}

const QList<ShortcutAction>& allShortcutActions() {
    // Both lookups from text search only this list, so an action left out here could be written
    // but not read back.
    static const QList<ShortcutAction> all{
        ShortcutAction::quickTask,  ShortcutAction::toggleTimer, ShortcutAction::clipboard,
        ShortcutAction::passwords,  ShortcutAction::keepAwake,   ShortcutAction::record,
        ShortcutAction::transcribe, ShortcutAction::backdrop,
    };
    return all;
}

QString shortcutActionRaw(ShortcutAction a) {
    switch (a) {
    case ShortcutAction::quickTask:
        return QStringLiteral("quickTask");
    case ShortcutAction::toggleTimer:
        return QStringLiteral("toggleTimer");
    case ShortcutAction::clipboard:
        return QStringLiteral("clipboard");
    case ShortcutAction::passwords:
        return QStringLiteral("passwords");
    case ShortcutAction::keepAwake:
        return QStringLiteral("keepAwake");
    case ShortcutAction::record:
        return QStringLiteral("record");
    case ShortcutAction::transcribe:
        return QStringLiteral("transcribe");
    case ShortcutAction::backdrop:
        return QStringLiteral("backdrop");
    }
    // Reached only for a value outside the enum. Having no default label lets the compiler warn
    // when a new action lacks a case.
    return {};
}

std::optional<ShortcutAction> shortcutActionFromRaw(const QString& raw) {
    // The match is exact and case-sensitive: "quickTask" is found, "quicktask" gives none.
    for (ShortcutAction a : allShortcutActions())
        if (shortcutActionRaw(a) == raw)
            return a;
    return std::nullopt;
}

QString shortcutActionCommand(ShortcutAction a) {
    switch (a) {
    case ShortcutAction::quickTask:
        return QStringLiteral("quick-capture");
    case ShortcutAction::toggleTimer:
        return QStringLiteral("toggle-timer");
    case ShortcutAction::clipboard:
        return QStringLiteral("clipboard");
    case ShortcutAction::passwords:
        return QStringLiteral("passwords");
    case ShortcutAction::keepAwake:
        return QStringLiteral("keep-awake");
    case ShortcutAction::record:
        return QStringLiteral("record");
    case ShortcutAction::transcribe:
        return QStringLiteral("transcribe");
    case ShortcutAction::backdrop:
        return QStringLiteral("backdrop");
    }
    return {};
}

std::optional<ShortcutAction> shortcutActionFromCommand(const QString& name) {
    for (ShortcutAction a : allShortcutActions())
        if (shortcutActionCommand(a) == name)
            return a;
    return std::nullopt;
}

QString shortcutActionTitle(ShortcutAction a) {
    switch (a) {
    case ShortcutAction::quickTask:
        return QStringLiteral("Power tool");
    case ShortcutAction::toggleTimer:
        return QStringLiteral("Start / stop timer");
    case ShortcutAction::clipboard:
        return QStringLiteral("Clipboard");
    case ShortcutAction::passwords:
        return QStringLiteral("Passwords & fill");
    case ShortcutAction::keepAwake:
        return QStringLiteral("Keep awake");
    case ShortcutAction::record:
        return QStringLiteral("Start / stop recording");
    case ShortcutAction::transcribe:
        return QStringLiteral("Transcribe meeting");
    case ShortcutAction::backdrop:
        return QStringLiteral("Play / pause Backdrop");
    }
    return {};
}

// Each mask is tested by itself and other bits are ignored: 6144 is 4096 + 2048 and gives
// "Ctrl+Alt+".
QString modifierNames(qint64 modifiers) {
    QString names;
    if (modifiers & HotKeyCombo::control)
        names += QStringLiteral("Ctrl+");
    if (modifiers & HotKeyCombo::option)
        names += QStringLiteral("Alt+");
    if (modifiers & HotKeyCombo::shift)
        names += QStringLiteral("Shift+");
    if (modifiers & HotKeyCombo::command)
        names += QStringLiteral("Super+");
    return names;
}

// Key code 49 with shift gives "Shift+Space"; code 36 with shift gives "Shift+#36".
QString spelledLabel(const HotKeyCombo& combo) {
    return modifierNames(combo.modifiers) +
           (combo.keyCode == 49 ? QStringLiteral("Space") : QStringLiteral("#%1").arg(combo.keyCode));
}

namespace {

// Being local to the function, the list is built on first use, whatever the order in which other
// statics are initialised. No lock guards it.
QList<DefaultCombo>& installedDefaults() {
    static QList<DefaultCombo> defaults;
    return defaults;
}

} // namespace

// Replaces the whole list rather than adding to it.
void installDefaultCombos(QList<DefaultCombo> defaults) {
    installedDefaults() = std::move(defaults);
}

// This is the live list, not a copy: a later install changes what a kept reference shows.
const QList<DefaultCombo>& defaultCombos() {
    return installedDefaults();
}

// The first entry for the action wins if it is listed twice.
HotKeyCombo defaultCombo(ShortcutAction action) {
    for (const DefaultCombo& d : installedDefaults())
        if (d.action == action)
            return d.combo;
    return {};
}

// Only a missing entry falls back to the default. A stored one wins even when it is empty, with
// key code and modifiers both 0.
HotKeyCombo comboFor(ShortcutAction action, const QMap<QString, HotKeyCombo>& shortcuts) {
    const auto it = shortcuts.constFind(shortcutActionRaw(action));
    return it != shortcuts.constEnd() ? *it : defaultCombo(action);
}
