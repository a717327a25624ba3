#include "FuzzSupport.h"

#include "writing/Rtf.h"

// The note's file, which other editors write too: the reader never crashes,
// hangs or nests without bound, gives well-formed runs, and what it read
// is written and read back unchanged.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<rtf::Text> text = rtf::read(bytes);
    if (!text)
        return 0;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const rtf::Run& run = text->at(i);
        FUZZ_CHECK(!run.text.isEmpty());
        FUZZ_CHECK(run.size > 0 && run.size <= 1600);
        FUZZ_CHECK(i == 0 || !text->at(i - 1).sameFormat(run));
        for (qsizetype j = 0; j < run.text.size(); ++j) {
            const QChar c = run.text[j];
            FUZZ_CHECK(c.unicode() >= 0x20 || c == u'\n' || c == u'\t');
            if (c.isHighSurrogate())
                FUZZ_CHECK(j + 1 < run.text.size() && run.text[j + 1].isLowSurrogate());
            if (c.isLowSurrogate())
                FUZZ_CHECK(j > 0 && run.text[j - 1].isHighSurrogate());
        }
    }
    const QByteArray written = rtf::write(*text);
    for (const char c : written)
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80);
    const std::optional<rtf::Text> again = rtf::read(written);
    FUZZ_CHECK(again && *again == *text);
    return 0;
}
