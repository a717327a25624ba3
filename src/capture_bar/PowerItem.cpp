#include "capture_bar/PowerItem.h"

#include <array>

namespace {

constexpr std::array<const char16_t*, 11> raws{u"Answer", u"Task",     u"Reminder",  u"Commands",
                                               u"Apps",   u"Passwords", u"Pinned",   u"Clipboard",
                                               u"Search", u"n2n",      u"Files"};

} // namespace

QString PowerItem::sectionRaw(Section section) {
    return QString::fromUtf16(raws[std::size_t(section)]);
}

std::optional<PowerItem::Section> PowerItem::sectionFromRaw(const QString& raw) {
    for (std::size_t i = 0; i < raws.size(); ++i) {
        if (raw == QStringView(raws[i]))
            return Section(i);
    }
    return std::nullopt;
}
