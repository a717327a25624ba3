#include "FuzzSupport.h"

#include "platform/linux/ElfBuildId.h"

#include <QByteArray>

#include <vector>

// The first megabyte of a file named like one of the desktop libraries: any
// bytes, read for its GNU build id. The bytes sit in a buffer of exactly
// their size, so a read before or past them is caught.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<char> exact(data, data + size);
    const QByteArray id = elfBuildId(QByteArray::fromRawData(exact.data(), qsizetype(exact.size())));
    // Hex of at most the whole input.
    FUZZ_CHECK(id.size() % 2 == 0 && id.size() / 2 <= qsizetype(size));
    FUZZ_CHECK(QByteArray::fromHex(id).toHex() == id);
    return 0;
}
