#include "platform/linux/Edid.h"

EdidInfo parseEdid(const QByteArray& edid) {
    EdidInfo info;
    static const QByteArray header("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
    if (edid.size() < 128 || !edid.startsWith(header))
        return info;
    const auto b = [&edid](int i) { return quint32(quint8(edid[i])); };
    info.vendor = (b(8) << 8) | b(9);
    info.model = b(10) | (b(11) << 8);
    info.serial = b(12) | (b(13) << 8) | (b(14) << 16) | (b(15) << 24);
    for (int d = 54; d + 18 <= 126; d += 18) {
        if (b(d) == 0 && b(d + 1) == 0 && b(d + 3) == 0xFC) {
            info.name = QString::fromLatin1(edid.mid(d + 5, 13)).section(QLatin1Char('\n'), 0, 0).trimmed();
            break;
        }
    }
    return info;
}

bool builtinConnector(const QString& name) {
    const QString n = name.toLower();
    for (const char* kind : {"edp", "lvds", "dsi"}) {
        if (n.startsWith(QLatin1String(kind)) || n.contains(QLatin1Char('-') + QLatin1String(kind)))
            return true;
    }
    return false;
}
