#include "FuzzSupport.h"
#include "ReferencePatterns.h"

#include "model/TimeZones.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in = fuzzInput(data, size);
    const Calendar& cal = *in.calendar;
    if (const auto a = TimeZones::answer(in.text, in.now, cal)) {
        FUZZ_CHECK(a->date.isValid() && a->zone.isValid() && a->from.isValid());
        FUZZ_CHECK(!TimeZones::formatHour(a->date, a->zone, cal.locale()).isEmpty());
        FUZZ_CHECK(!TimeZones::formatHour(a->date, a->from, cal.locale()).isEmpty());
        TimeZones::formatWeekday(a->date, a->from, a->zone, cal.locale());
    }
    TimeZones::label(in.text);
    const QString trimmed = in.text.trimmed();
    if (referenceComparable(trimmed)) {
        FUZZ_CHECK(TimeZones::splitGivenTime(trimmed) == reference::givenTime(trimmed));
        FUZZ_CHECK(TimeZones::splitNow(trimmed) == reference::timeNow(trimmed));
    }
    return 0;
}
