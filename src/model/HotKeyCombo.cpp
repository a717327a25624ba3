#include "model/HotKeyCombo.h"

#include "platform/HotKeyCenter.h"

QJsonObject toJson(const HotKeyCombo& c) {
    return QJsonObject{{QStringLiteral("keyCode"), c.keyCode}, {QStringLiteral("modifiers"), c.modifiers}};
}

template <> HotKeyCombo fromJson<HotKeyCombo>(const QJsonValue& v) {
    const QJsonObject o = json::object(v, "hot key");
    return HotKeyCombo{json::integer(o, "keyCode"), json::integer(o, "modifiers")};
}

const QList<ShortcutAction>& allShortcutActions() {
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
    return {};
}

std::optional<ShortcutAction> shortcutActionFromRaw(const QString& raw) {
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

QString spelledLabel(const HotKeyCombo& combo) {
    return modifierNames(combo.modifiers) +
           (combo.keyCode == 49 ? QStringLiteral("Space") : QStringLiteral("#%1").arg(combo.keyCode));
}

HotKeyCombo defaultCombo(ShortcutAction action) {
    constexpr qint64 shiftCommand = HotKeyCombo::shift + HotKeyCombo::command;
    constexpr qint64 optionCommand = HotKeyCombo::option + HotKeyCombo::command;
    constexpr qint64 controlOption = HotKeyCombo::control + HotKeyCombo::option;
    switch (action) {
    case ShortcutAction::quickTask:
        return {49, shiftCommand};
    case ShortcutAction::toggleTimer:
        return {17, optionCommand};
    case ShortcutAction::clipboard:
        return {9, shiftCommand};
    case ShortcutAction::passwords:
        return {35, controlOption};
    case ShortcutAction::keepAwake:
        return {40, controlOption};
    case ShortcutAction::record:
        return {15, controlOption};
    case ShortcutAction::transcribe:
        return {46, controlOption};
    case ShortcutAction::backdrop:
        return {11, controlOption};
    }
    return {};
}

HotKeyCombo comboFor(ShortcutAction action, const QMap<QString, HotKeyCombo>& shortcuts) {
    const auto it = shortcuts.constFind(shortcutActionRaw(action));
    return it != shortcuts.constEnd() ? *it : defaultCombo(action);
}

QString hotKeyName(qint64 keyCode) {
    // A plain table: labels can still be asked for while the program exits,
    // after a static QHash here would have been destroyed.
    static constexpr struct {
        qint64 code;
        const char* name;
    } named[] = {
        {49, "Space"},    {36, "Enter"},      {48, "Tab"},   {51, "Backspace"}, {117, "Delete"}, {53, "Esc"},
        {123, "Left"},    {124, "Right"},     {125, "Down"}, {126, "Up"},       {115, "Home"},   {119, "End"},
        {116, "Page Up"}, {121, "Page Down"}, {122, "F1"},   {120, "F2"},       {99, "F3"},      {118, "F4"},
        {96, "F5"},       {97, "F6"},         {98, "F7"},    {100, "F8"},       {101, "F9"},     {109, "F10"},
        {103, "F11"},     {111, "F12"},
    };
    for (const auto& key : named)
        if (key.code == keyCode)
            return QString::fromLatin1(key.name);
    const QString fallback = QStringLiteral("#") + QString::number(keyCode);
    if (keyCode < 0 || keyCode > 65535)
        return fallback;
    const std::optional<QString> text = HotKeyCenter::keyText(quint32(keyCode));
    if (!text || text->isEmpty())
        return fallback;
    return text->toUpper();
}

QString hotKeyLabel(const HotKeyCombo& combo) {
    return modifierNames(combo.modifiers) + hotKeyName(combo.keyCode);
}
