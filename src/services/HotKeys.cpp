/*
 * Runs callbacks for system-wide key combinations and converts combinations into the texts that
 * show or request them. registerHotKey() gives the center a small id and files the callback under
 * it; a press comes back as that id, waits in the event queue and ends in fire(), which looks the
 * callback up. unregisterAll() drops all registrations together, and a changed keyboard mapping
 * runs `reload` by way of reregister(). The label and combination helpers are static and touch no
 * registrations.
 */
#include "services/HotKeys.h"

#include "platform/HotKeyCenter.h"

#include <QKeyEvent>

#include <limits>

namespace {

// Checked before each narrowing cast, which would otherwise wrap silently: -1 would become
// 4294967295 and 4294967296 would become 0, both naming some other key or mask.
bool fitsUnsigned32(qint64 value) {
    return value >= 0 && value <= qint64(std::numeric_limits<quint32>::max());
}

} // namespace

HotKeys::HotKeys(HotKeyCenter& center, QObject* parent) : QObject(parent), center_(center) {
    // The press is handled first; the callback runs on a later turn of the
    // main loop, where it may open windows or register shortcuts again.
    connect(&center_, &HotKeyCenter::hotKeyPressed, this, &HotKeys::fire, Qt::QueuedConnection);
    connect(&center_, &HotKeyCenter::keyboardMappingChanged, this, &HotKeys::reregister,
            Qt::QueuedConnection);
}

HotKeys& HotKeys::shared() {
    // Lives as long as the process, like the grabs it holds.
    static auto* hotKeys = new HotKeys(HotKeyCenter::system());
    return *hotKeys;
}

bool HotKeys::registerHotKey(qint64 keyCode, qint64 modifiers, std::function<void()> action) {
    // Ids are the count plus one. They stay unique because entries are only ever removed all at
    // once, after which numbering starts again at 1.
    const auto id = quint32(actions_.size() + 1);
    if (!fitsUnsigned32(keyCode) || !fitsUnsigned32(modifiers))
        return false;
    const std::optional<quint64> ref = center_.registerHotKey(quint32(keyCode), quint32(modifiers), id);
    if (!ref)
        return false;
    // Stored only once the center has accepted, so a refused combination uses up no id. A press
    // cannot overtake this line, since fire() is connected through the queue.
    actions_.insert(id, std::move(action));
    refs_ << *ref;
    return true;
}

bool HotKeys::hasKey(qint64 keyCode) const {
    return fitsUnsigned32(keyCode) && center_.hasKey(quint32(keyCode));
}

void HotKeys::unregisterAll() {
    // The center releases by its own references, not by our ids, which is why refs_ is kept beside
    // actions_. Both lists must be cleared together.
    for (quint64 ref : std::as_const(refs_))
        center_.unregisterHotKey(ref);
    refs_.clear();
    actions_.clear();
}

void HotKeys::reregister() {
    if (reload)
        reload();
}

void HotKeys::fire(quint32 id) {
    // A press queued before unregisterAll() can arrive after it, when its id is gone; an empty
    // callback is skipped too, as calling it would throw.
    const auto it = actions_.constFind(id);
    if (it == actions_.constEnd() || !*it)
        return;
    // A copy: the callback may unregister everything, itself included.
    const std::function<void()> action = *it;
    action();
}

std::optional<HotKeyCombo> HotKeys::combo(const QKeyEvent& event) {
    const std::optional<quint32> keyCode = HotKeyCenter::keyCodeForEvent(event);
    if (!keyCode)
        return std::nullopt;
    const Qt::KeyboardModifiers flags = event.modifiers();
    qint64 mask = 0;
    if (flags & Qt::MetaModifier)
        mask += HotKeyCombo::command;
    if (flags & Qt::ShiftModifier)
        mask += HotKeyCombo::shift;
    if (flags & Qt::AltModifier)
        mask += HotKeyCombo::option;
    if (flags & Qt::ControlModifier)
        mask += HotKeyCombo::control;
    return HotKeyCombo{qint64(*keyCode), mask};
}

QString HotKeys::modifierSymbols(qint64 modifiers) {
    return modifierNames(modifiers);
}

QString HotKeys::keyName(qint64 keyCode) {
    return hotKeyName(keyCode);
}

QString HotKeys::label(const HotKeyCombo& combo) {
    return hotKeyLabel(combo);
}

HotKeyCombo HotKeys::defaultCombo(ShortcutAction action) {
    // The leading :: picks the free function; without it the member would call itself without end.
    // The same holds in comboFor().
    return ::defaultCombo(action);
}

QList<ShortcutAction> HotKeys::registrationOrder() {
    QList<ShortcutAction> order;
    for (const DefaultCombo& d : defaultCombos())
        order.append(d.action);
    return order;
}

HotKeyCombo HotKeys::comboFor(ShortcutAction action, const QMap<QString, HotKeyCombo>& shortcuts) {
    return ::comboFor(action, shortcuts);
}

QString HotKeys::portalTrigger(const HotKeyCombo& combo) {
    static constexpr struct {
        qint64 code;
        const char* name;
    } named[] = {
        {49, "space"},  {36, "Return"}, {48, "Tab"},   {51, "BackSpace"}, {117, "Delete"}, {53, "Escape"},
        {123, "Left"},  {124, "Right"}, {125, "Down"}, {126, "Up"},       {115, "Home"},   {119, "End"},
        {116, "Prior"}, {121, "Next"},  {122, "F1"},   {120, "F2"},       {99, "F3"},      {118, "F4"},
        {96, "F5"},     {97, "F6"},     {98, "F7"},    {100, "F8"},       {101, "F9"},     {109, "F10"},
        {103, "F11"},   {111, "F12"},
    };
    QString key;
    for (const auto& k : named)
        if (k.code == combo.keyCode)
            key = QString::fromLatin1(k.name);
    // Keys missing from the table are named by the character they type, so "K" gives "k", while
    // "é" fails the ASCII test and leaves the key empty. The range test comes before the cast to
    // quint32.
    if (key.isEmpty() && combo.keyCode >= 0 && combo.keyCode <= 65535) {
        const std::optional<QString> text = HotKeyCenter::keyText(quint32(combo.keyCode));
        // Only letters and digits: other symbols have longer names there.
        if (text && text->size() == 1 && text->at(0).isLetterOrNumber() && text->at(0).unicode() < 128)
            key = text->toLower();
    }
    if (key.isEmpty())
        return {};
    // The prefixes have a fixed order whatever the mask: code 36 with control and option gives
    // "CTRL+ALT+Return".
    QString trigger;
    if (combo.modifiers & HotKeyCombo::control)
        trigger += QStringLiteral("CTRL+");
    if (combo.modifiers & HotKeyCombo::option)
        trigger += QStringLiteral("ALT+");
    if (combo.modifiers & HotKeyCombo::shift)
        trigger += QStringLiteral("SHIFT+");
    if (combo.modifiers & HotKeyCombo::command)
        trigger += QStringLiteral("LOGO+");
    return trigger + key;
}
