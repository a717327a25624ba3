/*
 * Drives Power with faked system events and checks its paused flag, its low power mode and how
 * often it announces a change. The fixture counts the changed signals of a started monitor; the
 * last two tests make their own, to see one not yet started and the one shared by the process.
 */
#include "app/Power.h"
#include "support/FakePowerEvents.h"

#include <gtest/gtest.h>

namespace {

class PowerMonitor : public ::testing::Test {
protected:
    PowerMonitor() {
        // Connected before start(), so an announcement made while starting would be counted too.
        QObject::connect(&power, &Power::changed, [this] { ++changes; });
        power.start();
    }

    // Declared before `power`, which is built on it and must be destroyed first.
    FakePowerEvents events;
    Power power{events};
    int changes = 0;
};

TEST_F(PowerMonitor, StartsRunning) {
    EXPECT_FALSE(power.paused());
    EXPECT_EQ(changes, 0);
}

TEST_F(PowerMonitor, AnnouncesOnlyChanges) {
    events.screensSleep();
    events.screensSleep();
    EXPECT_TRUE(power.paused());
    EXPECT_EQ(changes, 1);
    events.screensWake();
    events.screensWake();
    EXPECT_FALSE(power.paused());
    EXPECT_EQ(changes, 2);
}

TEST_F(PowerMonitor, TheLastEventDecides) {
    events.screensSleep();
    events.sessionResign();
    events.screensWake(); // the session is still inactive, yet the flag clears
    EXPECT_FALSE(power.paused());
    // The sleep counts one and the wake one; the resign between them found the flag already set.
    EXPECT_EQ(changes, 2);

    events.sessionResign();
    EXPECT_TRUE(power.paused());
    events.sessionBecomeActive();
    EXPECT_FALSE(power.paused());
}

TEST_F(PowerMonitor, TheMachineSleepingPausesLikeTheScreens) {
    events.machineSleep();
    EXPECT_TRUE(power.paused());
    events.screensSleep();
    events.machineWake();
    EXPECT_FALSE(power.paused());
    EXPECT_EQ(changes, 2);
}

TEST_F(PowerMonitor, LowPowerModeAnnouncesWithoutTouchingTheFlag) {
    events.setLowPowerMode(true);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(power.paused());
    EXPECT_TRUE(power.lowPowerMode());

    events.screensSleep();
    events.setLowPowerMode(false);
    // One for low power on, one for the pause, one for low power off.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(power.paused());
    EXPECT_FALSE(power.lowPowerMode());
}

TEST_F(PowerMonitor, SettingTheFlagDirectlyFollowsTheSameRule) {
    power.setPaused(false);
    EXPECT_EQ(changes, 0);
    power.setPaused(true);
    power.setPaused(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(PowerMonitor, StartingTwiceListensOnce) {
    power.start();
    events.screensSleep();
    // A second listener would hide behind the sleep, which sets a flag already set; this event has
    // no such cover.
    events.setLowPowerMode(true);
    EXPECT_EQ(changes, 2);
}

TEST(Power, IgnoresTheSystemUntilStarted) {
    FakePowerEvents events;
    Power power(events);
    events.screensSleep();
    EXPECT_FALSE(power.paused());
}

TEST(Power, TheFirstMonitorIsTheSharedOne) {
    // Holds only while no other Power is alive; the fixture's own ends with each test.
    ASSERT_EQ(Power::shared(), nullptr);
    EXPECT_FALSE(Power::isPaused());
    FakePowerEvents events;
    {
        Power first(events);
        Power second(events);
        EXPECT_EQ(Power::shared(), &first);
        first.setPaused(true);
        EXPECT_TRUE(Power::isPaused());
        second.setPaused(false);
        // The static call reads the first monitor's flag, whatever the second is told.
        EXPECT_TRUE(Power::isPaused());
    }
    EXPECT_EQ(Power::shared(), nullptr);
    EXPECT_FALSE(Power::isPaused());
}

} // namespace
