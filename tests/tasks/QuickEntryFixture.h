#pragma once

#include "platform/Calendar.h"
#include "support/ScopedCalendar.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <ostream>
#include <string>

// Wednesday 10 June 2026, 14:00 in London, British English (day before month).
// The user's global calendar is meanwhile set to a zone and locale far from it,
// so a reader that looked at globals instead of its arguments would show it.
class QuickEntryTest : public ::testing::Test {
protected:
    static Calendar calendarOf(const char* zone, const char* locale) {
        return Calendar(QTimeZone(zone), QLocale(QString::fromLatin1(locale)));
    }

    QDateTime day(int y, int m, int d) const { return cal.startOfDay(QDate(y, m, d)); }
    QDateTime at(int y, int m, int d, int h, int mi) const {
        return cal.moment(QDate(y, m, d), QTime(h, mi));
    }

    ScopedCalendar elsewhere_{"Pacific/Kiritimati", "en_US"};
    Calendar cal = calendarOf("Europe/London", "en_GB");
    QDateTime now = cal.moment(QDate(2026, 6, 10), QTime(14, 0));
    QDateTime today = cal.startOfDay(now);
};

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << "«" << s.toStdString() << "»";
}

inline std::string show(const QDateTime& t) {
    return t.isValid() ? t.toUTC().toString(Qt::ISODate).toStdString() : "invalid";
}
