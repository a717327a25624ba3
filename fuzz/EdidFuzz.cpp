#include "FuzzSupport.h"

#include "platform/linux/Edid.h"

#include <QByteArray>

// A monitor's EDID block as the kernel or the X server hands it over: any
// length, any bytes. The name is one trimmed line of the descriptor at most.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray edid(reinterpret_cast<const char*>(data), qsizetype(size));
    const EdidInfo info = parseEdid(edid);
    FUZZ_CHECK(info.name.size() <= 13);
    FUZZ_CHECK(!info.name.contains(u'\n'));
    FUZZ_CHECK(info.name == info.name.trimmed());
    if (edid.size() < 128) {
        FUZZ_CHECK(info.vendor == 0 && info.model == 0 && info.serial == 0 && info.name.isEmpty());
    }
    builtinConnector(QString::fromLatin1(edid.left(32)));
    return 0;
}
