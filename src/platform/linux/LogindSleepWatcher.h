#pragma once

#include "platform/SleepWatcher.h"

#include <QDBusConnection>

// logind's PrepareForSleep(bool) on the given bus (the system bus in the
// program): true before the machine sleeps, false after it woke. Only the
// owner of org.freedesktop.login1 is listened to. Silent when the bus is not
// connected.
class LogindSleepWatcher final : public SleepWatcher {
    Q_OBJECT
public:
    explicit LogindSleepWatcher(QDBusConnection bus, QObject* parent = nullptr);

    // Whether the signal is being listened to.
    bool isListening() const { return listening_; }

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    bool listening_ = false;
};
