#pragma once

#include "platform/Clock.h"

// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC))
        : now_(start.toUTC()) {}
    QDateTime now() const override { return now_; }
    void set(const QDateTime& moment) { now_ = moment.toUTC(); }
    void advance(double seconds) { now_ = now_.addMSecs(qint64(seconds * 1000.0)); }

private:
    QDateTime now_;
};
