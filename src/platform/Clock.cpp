/*
 * Hands every caller one shared wall clock, built on first use.
 */
#include "platform/Clock.h"

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}
