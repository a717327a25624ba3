/*
 * Checks that idle time is a finite, non-negative number, and zero when no X server answers.
 */
#include "platform/linux/XScreenSaverIdleTime.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(XScreenSaverIdleTime, NoServerReadsAsZero) {
    XScreenSaverIdleTime idle(QByteArray(":4711"));
    EXPECT_EQ(idle.idleSeconds(), 0.0);
    // A second read after the failed one gives zero too.
    EXPECT_EQ(idle.idleSeconds(), 0.0);
}

TEST(XScreenSaverIdleTime, SystemIdleTimeIsAFiniteCount) {
    const double seconds = IdleTime::system().idleSeconds();
    EXPECT_TRUE(std::isfinite(seconds));
    EXPECT_GE(seconds, 0.0);
}
