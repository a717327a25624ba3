#pragma once

#include "platform/HotKeyCenter.h"

#include "platform/linux/X11QueuedEvents.h"

#include <QByteArray>
#include <QSet>

#include <optional>
#include <vector>

class QSocketNotifier;
struct _XDisplay;

// Global hot keys as passive key grabs on the root window, over a connection
// of its own. Each combination is grabbed four times, also with Num Lock and
// Caps Lock, so it works whatever the lock keys are; a grab that another
// client holds (BadAccess) refuses the whole registration. Presses arrive
// through the connection's socket on the main thread, one per press (held
// keys do not repeat).
class X11HotKeyCenter final : public HotKeyCenter {
    Q_OBJECT
public:
    // The display name as for XOpenDisplay; nothing means $DISPLAY.
    explicit X11HotKeyCenter(std::optional<QByteArray> displayName = std::nullopt, QObject* parent = nullptr);
    ~X11HotKeyCenter() override;

    // Connects to the display on the first call.
    bool isConnected();

    std::optional<Registration> registerHotKey(quint32 keyCode, quint32 modifiers, quint32 id) override;
    void unregisterHotKey(Registration registration) override;
    bool hasKey(quint32 keyCode) const override;

private:
    struct Grab {
        Registration registration;
        quint32 id;
        unsigned int keycode; // X key code
        unsigned int state;   // X modifier mask
        unsigned int numLock; // the Num Lock mask the grabs were made with
    };

    // Read once and again after the modifier mapping changes: each reading
    // is a round trip, and a start-up registers many keys.
    unsigned int numLockMask();
    void ungrab(const Grab& grab) const;
    void readEvents();

    std::optional<QByteArray> displayName_;
    bool triedToConnect_ = false;
    _XDisplay* display_ = nullptr;
    // The events a call's waits for replies have queued.
    X11QueuedEvents queuedEvents_{this, display_, [this] { readEvents(); }};
    unsigned long root_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<Grab> grabs_;
    Registration nextRegistration_ = 1;
    QSet<unsigned int> held_; // X key codes of grabbed keys now down
    std::optional<unsigned int> numLock_;
};
