/*
 * Reads a time of day, a duration, a day of the month or the parts of a unit or time question by
 * matching a pattern against the whole text. The captures come from quickentry::matchWhole as
 * optionals, with index 0 for the first group, and limits the pattern does not express are checked
 * afterwards. Text that does not match, or a value out of range, gives nullopt.
 */
#pragma once

// The readers' patterns as regular expressions, run through the general
// whole-text matcher. The hand-written scanners must agree with them; the
// scanners exist because these backtrack badly on long input and cost a
// compiled pattern each.

#include "model/NaturalDate.h"
#include "model/TimeZones.h"
#include "model/UnitConverter.h"

#include <optional>

namespace reference {

inline std::optional<quickentry::TimeOfDay> parseTime(const QString& token) {
    const QString t = token.toLower();
    if (t == u"noon")
        return quickentry::TimeOfDay{12, 0};
    if (t == u"midnight")
        return quickentry::TimeOfDay{0, 0};
    const auto g = quickentry::matchWhole(QStringLiteral(R"((\d{1,2})(?::(\d{2}))?\s*(am|pm|a|p)?)"), t);
    if (!g)
        return std::nullopt;
    const int h = (*g)[0]->toInt();
    const int m = (*g)[1] ? (*g)[1]->toInt() : 0;
    if (m > 59)
        return std::nullopt;
    if ((*g)[2]) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // Taking h % 12 first turns 12 into 0, so 12am is hour 0, 12pm is hour 12 and 5pm is hour
        // 17.
        return quickentry::TimeOfDay{h % 12 + ((*g)[2]->startsWith(u'p') ? 12 : 0), m};
    }
    // Without am or pm the minutes are required: "17:30" is a time, a bare "5" is not.
    if (!(*g)[1] || h >= 24)
        return std::nullopt;
    return quickentry::TimeOfDay{h, m};
}

// Only the pattern part of the duration reader (the plain-number rule aside).
inline std::optional<double> parseEstimatePattern(const QString& text) {
    const auto g = quickentry::matchWhole(
        QStringLiteral(R"((?:(\d+(?:\.\d+)?)\s*h(?:rs?|ours?)?)?\s*(?:(\d+)\s*(?:m|mins?|minutes?)?)?)"),
        text);
    // Both parts of the pattern are optional, so it also matches empty text; at least one number
    // must be present.
    if (!g || (!(*g)[0] && !(*g)[1]))
        return std::nullopt;
    const double seconds =
        ((*g)[0] ? (*g)[0]->toDouble() : 0) * 3600 + ((*g)[1] ? (*g)[1]->toDouble() : 0) * 60;
    // Zero is refused, and so is a run of digits too long for a double, which becomes infinite.
    // Written as !(seconds > 0), the test would catch NaN too.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

// The suffix is not compared with the number, so "3st" gives 3. The month is unknown here, so 31
// is accepted as it stands.
inline std::optional<int> ordinalDay(const QString& token) {
    const auto g =
        quickentry::matchWhole(QStringLiteral(R"((\d{1,2})(?:st|nd|rd|th)?)"), quickentry::cleanToken(token));
    if (!g)
        return std::nullopt;
    const int d = (*g)[0]->toInt();
    return d >= 1 && d <= 31 ? std::optional<int>(d) : std::nullopt;
}

// The source unit is matched lazily and ends at the first separator that lets the rest fit: "5 in
// to cm" splits into 5, in and cm.
inline std::optional<UnitConverter::Query> unitQuery(const QString& text) {
    const auto g = quickentry::matchWhole(
        QStringLiteral(R"((-?[\d.,]+)\s*([a-z°²"'/ ]+?)\s+(?:in|to|as|into)\s+([a-z°²"'/ ]+))"), text);
    if (!g)
        return std::nullopt;
    return UnitConverter::Query{*(*g)[0], *(*g)[1], *(*g)[2]};
}

inline std::optional<QString> timeNow(const QString& text) {
    const auto g = quickentry::matchWhole(QStringLiteral(R"((?:now|time)\s+in\s+(.+))"), text);
    if (!g)
        return std::nullopt;
    return *(*g)[0];
}

// The middle group is the optional source place. "3pm london to tokyo" captures london there,
// while "3pm in tokyo" leaves it empty.
inline std::optional<TimeZones::GivenTime> givenTime(const QString& text) {
    const auto g = quickentry::matchWhole(
        QStringLiteral(
            R"((noon|midnight|\d{1,2}(?::\d{2})?\s*(?:am|pm|a|p)?)(?:\s+(.*?))?\s+(?:in|to)\s+(.+))"),
        text);
    if (!g)
        return std::nullopt;
    return TimeZones::GivenTime{*(*g)[0], (*g)[1], *(*g)[2]};
}

} // namespace reference
