/*
 * Evaluates the typed text and formats the result at two settings, then formats a double taken
 * straight from the input bytes.
 */
#include "FuzzSupport.h"

#include "model/Calculator.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput in = fuzzInput(data, size);
    if (const auto value = Calculator::evaluate(in.text)) {
        FUZZ_CHECK(std::isfinite(*value));
        const QLocale& locale = in.calendar->locale();
        FUZZ_CHECK(!Calculator::format(*value, true, 12, locale).isEmpty());
        FUZZ_CHECK(!Calculator::format(*value, false, 6, locale).isEmpty());
    }
    // The formatter takes any double, whatever the text gave.
    if (size >= 10) {
        double raw;
        std::memcpy(&raw, data + 2, sizeof raw);
        // The third argument runs from -2 to 17: a second byte of 39 gives 39 % 20 - 2 = 17.
        FUZZ_CHECK(
            !Calculator::format(raw, data[0] & 1, int(data[1] % 20) - 2, in.calendar->locale()).isEmpty());
    }
    return 0;
}
