/*
 * Checks that suspending display sleep keeps the X server's own screen saver from starting, and
 * that resuming lets it start again. The fixture cuts the server's idle time to one second over
 * its own client connection, and the test polls the saver's state there, first to prove that it
 * does start unhindered.
 */
#include "platform/linux/X11DisplaySleep.h"

#include <gtest/gtest.h>

#include "support/X11Client.h"

#include <X11/extensions/scrnsaver.h>

namespace {

TEST(DisplaySleep, NoServerRefuses) {
    X11DisplaySleep sleep(QByteArray(":4711"));
    EXPECT_FALSE(sleep.suspend());
    EXPECT_FALSE(sleep.suspended());
    sleep.resume();
}

// The fixture's server with its screen saver set to start after one idle
// second, and put back afterwards.
class X11DisplaySleepTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
        XGetScreenSaver(x.display, &timeout_, &interval_, &blanking_, &exposures_);
        XSetScreenSaver(x.display, 1, 0, DontPreferBlanking, AllowExposures);
        XResetScreenSaver(x.display);
        XSync(x.display, False);
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped or failed, and then there may be no connection to
        // restore the settings through.
        if (!x.display)
            return;
        XSetScreenSaver(x.display, timeout_, interval_, blanking_, exposures_);
        XResetScreenSaver(x.display);
        XSync(x.display, False);
    }

    bool saverOn() const {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(x.display, x.root, info);
        const bool on = info->state == ScreenSaverOn;
        XFree(info);
        return on;
    }

    X11Client x;
    int timeout_ = 0;
    int interval_ = 0;
    int blanking_ = 0;
    int exposures_ = 0;
};

TEST_F(X11DisplaySleepTest, TheScreenSaverWaitsWhileSuspendedAndRunsAgainAfter) {
    ASSERT_TRUE(waitUntil([&] { return saverOn(); }, 4000)) << "the server's screen saver never started";
    // Ends the saver that just started and sets the idle time back to zero, so the wait below
    // begins with it off.
    XResetScreenSaver(x.display);
    XSync(x.display, False);

    X11DisplaySleep sleep;
    ASSERT_TRUE(sleep.suspend());
    EXPECT_TRUE(sleep.suspended());
    // 2.5 seconds is well past the one second timeout, so a saver that was not held back would
    // show within this wait.
    EXPECT_FALSE(waitUntil([&] { return saverOn(); }, 2500));

    sleep.resume();
    EXPECT_FALSE(sleep.suspended());
    EXPECT_TRUE(waitUntil([&] { return saverOn(); }, 4000));
}

} // namespace
