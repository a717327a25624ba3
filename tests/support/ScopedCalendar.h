#pragma once

#include "platform/Calendar.h"

#include <QByteArray>

// Runs the enclosing scope in a fixed time zone and locale: Calendar::current(),
// the default QLocale and the C library's local time all agree.
class ScopedCalendar {
public:
    ScopedCalendar(const QByteArray& zoneId, const QString& localeName);
    ~ScopedCalendar();
    ScopedCalendar(const ScopedCalendar&) = delete;
    ScopedCalendar& operator=(const ScopedCalendar&) = delete;

    Calendar calendar() const { return Calendar::current(); }

private:
    QByteArray oldTz_;
    bool hadTz_;
    QLocale oldLocale_;
};
