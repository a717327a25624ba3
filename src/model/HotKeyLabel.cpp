#include "model/HotKeyCombo.h"

#include "platform/HotKeyCenter.h"

// Apart from the rest of the combination's code: a key's own name comes from
// the keyboard map of the display.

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
