#pragma once

#include "model/Store.h"
#include "support/StoreEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

inline QDateTime utc(int y, int m, int d, int h, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// A store kept in London, where 29 March 2026 has 23 hours and 25 October 25
// (01:00 to 02:00 comes twice).
struct LondonStore : ::testing::Test {
    StoreEnvironment env;
    ScopedCalendar london{"Europe/London", QStringLiteral("en_GB")};
    std::unique_ptr<Store> store;

    Store& open(const QDateTime& now) {
        env.clock.set(now);
        store = std::make_unique<Store>(env.services());
        return *store;
    }
    Calendar cal() const { return Calendar::current(); }
    // A wall-clock time; a repeated one is its first occurrence.
    QDateTime local(int y, int m, int d, int h, int min = 0) const {
        return cal().moment(QDate(y, m, d), QTime(h, min));
    }
};
