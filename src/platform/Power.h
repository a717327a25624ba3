#pragma once

#include <QObject>

// What the system tells about power and the user's presence: the screens
// going to sleep and waking, the login session losing and regaining the seat,
// the machine sleeping and waking, and the power-saving profile. A source the
// system does not have stays silent.
class PowerEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PowerEvents() override = default;

    // The power-saving profile is active.
    virtual bool lowPowerMode() const = 0;

    // The screen saver (org.freedesktop.ScreenSaver's ActiveChanged on the
    // session bus), logind (the session's Active property, PrepareForSleep)
    // and power-profiles-daemon's ActiveProfile.
    static PowerEvents& system();

Q_SIGNALS:
    void screensDidSleep();
    void screensDidWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
    void systemWillSleep();
    void systemDidWake();
    // lowPowerMode() switched.
    void lowPowerModeChanged();
};
