#include "FuzzSupport.h"

#include "model/QuickDraft.h"
#include "model/TextScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in = fuzzInput(data, size);
    // Most fuzzed texts would stop at the keyword; put it in front half the time.
    const QString text = (size > 2 && (data[1] & 0x80)) ? QStringLiteral("remind me ") + in.text : in.text;
    if (const auto r = QuickDraft::parseReminder(text, in.now, *in.calendar)) {
        FUZZ_CHECK(r->fire > in.now);
        FUZZ_CHECK(quickentry::isStorable(r->fire));
        FUZZ_CHECK(!r->title.isEmpty());
    }
    return 0;
}
