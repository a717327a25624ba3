#include "ui/Colors.h"

#include <limits>

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// Too many digits saturate instead of wrapping, so an overlong text is white
// rather than some arbitrary colour.
quint64 scanHexNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
        i += 2;
    constexpr quint64 max = std::numeric_limits<quint64>::max();
    quint64 value = 0;
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        if (saturated)
            continue;
        if (value > (max >> 4)) {
            value = max;
            saturated = true;
            continue;
        }
        value = (value << 4) | quint64(digit);
    }
    return value;
}

QColor colorFromRgbNumber(quint64 value) {
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor colorFromHex(const QString& hex) {
    QStringView text(hex);
    while (!text.isEmpty() && text.front() == u'#')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    return colorFromRgbNumber(scanHexNumber(text));
}

QColor priorityColor(Priority p) {
    if (p == Priority::none)
        return QColor(Qt::transparent);
    return colorFromHex(priorityColorHex(p));
}
