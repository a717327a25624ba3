#include "FuzzSupport.h"

#include "platform/linux/FlatpakInfo.h"

#include <QByteArray>

// A sandbox's /.flatpak-info as its process left it: any bytes. The name
// found is one trimmed line of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray info(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> name = flatpakInfoName(info);
    if (name) {
        FUZZ_CHECK(!name->contains(u'\n'));
        FUZZ_CHECK(*name == name->trimmed());
        FUZZ_CHECK(info.contains("[Application]"));
        FUZZ_CHECK(name->size() <= qsizetype(size));
    }
    return 0;
}
