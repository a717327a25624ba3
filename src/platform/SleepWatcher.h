#pragma once

#include <QObject>

// Tells when the machine is about to sleep and when it woke up.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SleepWatcher() override = default;

    // logind's PrepareForSleep on the system bus; silent when there is none.
    static SleepWatcher& system();

Q_SIGNALS:
    void willSleep();
    void didWake();
};
