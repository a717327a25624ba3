#pragma once

#include <QDateTime>

// The source of "now" for everything that depends on the time, so tests can
// set it. Dates are UTC.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The wall clock of the machine.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};
