#include "FuzzSupport.h"
#include "ReferencePatterns.h"

#include "model/UnitConverter.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in = fuzzInput(data, size);
    if (const auto c = UnitConverter::convert(in.text)) {
        FUZZ_CHECK(std::isfinite(c->value));
        FUZZ_CHECK(!c->symbol.isEmpty());
    }
    const QString trimmed = in.text.trimmed();
    if (referenceComparable(trimmed)) {
        const auto expected = reference::unitQuery(trimmed);
        const auto got = UnitConverter::split(trimmed);
        if (expected && expected->from.trimmed().isEmpty())
            FUZZ_CHECK(!got);
        else
            FUZZ_CHECK(got == expected);
    }
    return 0;
}
