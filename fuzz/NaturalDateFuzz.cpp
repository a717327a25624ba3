#include "FuzzSupport.h"
#include "ReferencePatterns.h"

#include "model/NaturalDate.h"
#include "model/TextScan.h"

#include <cmath>

using namespace quickentry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in = fuzzInput(data, size);
    const Calendar& cal = *in.calendar;
    const QDateTime today = cal.startOfDay(in.now);
    const QStringList tokens = in.text.split(u' ', Qt::SkipEmptyParts);

    for (qsizetype at = 0; at < tokens.size() && at < 64; ++at) {
        for (bool marked : {false, true}) {
            if (const auto m = parseDate(tokens, at, today, cal, marked)) {
                FUZZ_CHECK(m->day.isValid() && isStorable(m->day));
                FUZZ_CHECK(cal.startOfDay(m->day) == m->day); // always the start of a day
                FUZZ_CHECK(m->used >= 1 && at + m->used <= tokens.size());
                dayLabel(m->day, in.now, cal);
            }
        }
        const QString& t = tokens[at];
        if (const auto time = parseTime(t))
            FUZZ_CHECK(time->hour >= 0 && time->hour < 24 && time->minute >= 0 && time->minute < 60);
        if (const auto day = dayWord(t, today, cal))
            FUZZ_CHECK(cal.startOfDay(*day) == *day);
        if (const auto d = ordinalDay(t))
            FUZZ_CHECK(*d >= 1 && *d <= 31);
        if (referenceComparable(t)) {
            FUZZ_CHECK(parseTime(t) == reference::parseTime(t));
            FUZZ_CHECK(ordinalDay(t) == reference::ordinalDay(t));
        }
    }
    if (const auto seconds = parseEstimate(in.text))
        FUZZ_CHECK(std::isfinite(*seconds) && *seconds > 0);
    if (referenceComparable(in.text) && !readDecimal(in.text))
        FUZZ_CHECK(parseEstimate(in.text) == reference::parseEstimatePattern(in.text));
    return 0;
}
