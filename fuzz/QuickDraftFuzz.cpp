#include "FuzzSupport.h"

#include "model/QuickDraft.h"
#include "model/TextScan.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in = fuzzInput(data, size);
    const Calendar& cal = *in.calendar;
    const QuickDraft d = QuickDraft::parse(in.text, in.now, cal);
    FUZZ_CHECK(d.title == d.title.trimmed());
    FUZZ_CHECK(d.day.isValid() && quickentry::isStorable(d.day) && cal.startOfDay(d.day) == d.day);
    if (d.due)
        FUZZ_CHECK(quickentry::isStorable(*d.due));
    if (d.estimate)
        FUZZ_CHECK(std::isfinite(*d.estimate) && *d.estimate > 0);
    if (d.category)
        FUZZ_CHECK(!d.category->isEmpty());
    // Parsing is a pure function of its arguments.
    FUZZ_CHECK(QuickDraft::parse(in.text, in.now, cal) == d);
    return 0;
}
