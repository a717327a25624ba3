#pragma once

#include <QChar>
#include <QDateTime>
#include <QLatin1StringView>
#include <QStringView>

#include <optional>

// Character tests and small readers shared by the hand-written scanners of the
// quick-entry readers and the instant answers. They run on every keystroke, so
// they work on views and never build a pattern.
namespace quickentry {

inline bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// White space as a pattern's "\s" sees it.
inline bool isSpace(QChar c) {
    return c.isSpace();
}

// The characters a pattern's "." does not cross.
inline bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

inline char16_t asciiLower(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

// True when `word` (lower-case ASCII) stands at `at`, letters compared without case.
inline bool hasWordAt(QStringView text, qsizetype at, QLatin1StringView word) {
    if (at < 0 || at + word.size() > text.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (asciiLower(text[at + k]) != char16_t(word[k].unicode()))
            return false;
    return true;
}

inline qsizetype skipSpaces(QStringView text, qsizetype at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

inline qsizetype skipDigits(QStringView text, qsizetype at) {
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// The whole text as a decimal number in the C locale: an optional sign, digits
// with at most one point (".5" and "5." included) and, when allowed, an
// exponent. Overflow gives an infinity, as the system's number reading does.
std::optional<double> readDecimal(QStringView text, bool allowExponent = true);

// The whole text as a 64-bit whole number with an optional sign.
std::optional<qint64> readInteger(QStringView text);

// A moment the data file can hold (its ISO-8601 dates have four-digit years).
bool isStorable(const QDateTime& moment);

} // namespace quickentry
