#include "FuzzSupport.h"

#include "shelf/Thumbnails.h"

#include <QByteArray>

// A thumbnail cache entry as another program wrote it: any bytes, read chunk
// by chunk for its text entries. What is found lies inside the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray png(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& key : {QByteArray("Thumb::MTime"), QByteArray("Thumb::URI"), QByteArray()}) {
        const std::optional<QByteArray> text = Thumbnails::pngText(png, key);
        if (text) {
            FUZZ_CHECK(png.contains(QByteArray(key + '\0' + *text)));
            FUZZ_CHECK(text->size() + key.size() + 12 < png.size());
        }
    }
    return 0;
}
