#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QKeyEvent;

// System-wide key combinations: a grabbed combination reaches the program
// whichever application is in front. Combinations are given in their stored
// form: a virtual key code of the stored format's keyboard and the sum of the
// modifier masks Command 256, Shift 512, Option 2048, Control 4096.
class HotKeyCenter : public QObject {
    Q_OBJECT
public:
    using Registration = quint64;

    using QObject::QObject;
    ~HotKeyCenter() override = default;

    // Grabs the combination; every press of it is then reported as
    // hotKeyPressed(id), on the main thread. Nothing when it is refused:
    // another client holds it, this center holds it already, the key has no
    // counterpart here, or the mask has bits other than the four modifiers.
    virtual std::optional<Registration> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 id) = 0;
    // Releases a grab; an unknown registration is ignored.
    virtual void unregisterHotKey(Registration registration) = 0;
    // Whether the keyboard's layout now has the key (a layout may lack it:
    // its combinations are then refused, though nobody else holds them).
    virtual bool hasKey(quint32 keyCode) const {
        (void)keyCode;
        return true;
    }

    // What the key shows with no modifier held ("a", "1", "=", "F13"), for
    // keys that have a counterpart here; nothing for the others.
    static std::optional<QString> keyText(quint32 keyCode);
    // The stored key code of the key a key event came from (its symbol with
    // no modifier held); nothing for a key without a stored code.
    static std::optional<quint32> keyCodeForEvent(const QKeyEvent& event);

    // Grabs on the X server of $DISPLAY; with none, every registration is
    // refused.
    static HotKeyCenter& system();

Q_SIGNALS:
    void hotKeyPressed(quint32 id);
    // The keyboard's layout changed; grabs made before may now name other
    // keys and should be made again.
    void keyboardMappingChanged();
};
