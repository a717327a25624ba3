/*
 * Overloads that GoogleTest finds by argument type when it prints a value in a failed assertion.
 */
#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// The separator closes one quote and opens the next, so a and b print as {"a", "b"}.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "{" << QString(u'"' + list.join("\", \"") + u'"').toStdString() << "}";
}
// In UTC, equal moments from different zones print alike.
inline void PrintTo(const QDateTime& moment, std::ostream* os) {
    *os << moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
}
inline void PrintTo(const QRect& rect, std::ostream* os) {
    *os << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
}
