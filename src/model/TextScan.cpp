#include "model/TextScan.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace quickentry {

namespace {

// strtod follows LC_NUMERIC, which the application sets from the user's
// environment; numbers typed into the bar always use ".".
locale_t cNumericLocale() {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

std::optional<double> readDecimal(QStringView text, bool allowExponent) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    i = skipDigits(text, i);
    qsizetype digits = i - intStart;
    if (i < n && text[i] == u'.') {
        const qsizetype fracStart = ++i;
        i = skipDigits(text, i);
        digits += i - fracStart;
    }
    if (digits == 0)
        return std::nullopt;
    if (allowExponent && i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        i = skipDigits(text, i);
        if (i == expStart)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // Everything is ASCII now.
    std::string ascii;
    ascii.reserve(size_t(n));
    for (QChar c : text)
        ascii.push_back(char(c.unicode()));
    if (!cNumericLocale())
        return std::nullopt;
    return strtod_l(ascii.c_str(), nullptr, cNumericLocale());
}

std::optional<qint64> readInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        const int digit = text[i].unicode() - u'0';
        // Accumulate as a negative number so the most negative value fits.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

bool isStorable(const QDateTime& moment) {
    if (!moment.isValid())
        return false;
    const int year = moment.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

} // namespace quickentry
