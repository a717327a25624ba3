/*
 * Feeds SysfsBattery small folder trees shaped like the kernel's power-supply class and checks the
 * reading it makes of them. Each test writes its supplies with supply(), points a reader at the
 * root and compares the result, including the values that must stay empty because no usable
 * attribute gives them.
 */
#include "platform/linux/SysfsBattery.h"
#include "support/TempDir.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A power-supply class tree: one folder per supply, one file per attribute.
void supply(const TempDir& root, const QString& name, const QMap<QString, QByteArray>& attributes) {
    // The newline is added because sysfs attributes end with one, so the reader has to cope with
    // it.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        root.write(name + u'/' + it.key(), it.value() + '\n');
}

TEST(SysfsBattery, AMachineWithoutABatteryHasNoReading) {
    TempDir root;
    supply(root, "AC", {{"type", "Mains"}, {"online", "1"}});
    // Scope "Device" marks the battery of a peripheral such as a mouse, which must not pass for
    // the machine's own.
    supply(root, "hidpp_battery_0", {{"type", "Battery"}, {"capacity", "40"}, {"scope", "Device"}});
    EXPECT_EQ(SysfsBattery(root.path()).read(), std::nullopt);
    EXPECT_EQ(SysfsBattery(root.file("missing")).read(), std::nullopt);
}

TEST(SysfsBattery, AChargeReportingBatteryOnACharger) {
    TempDir root;
    supply(root, "AC", {{"type", "Mains"}, {"online", "0"}});
    // One supply online is enough for external power, though AC reads 0. The wattage comes from
    // microvolts and microamps: 20 V times 3.25 A is 65 W.
    supply(root, "ucsi-source-psy-USBC000:001",
           {{"type", "USB"}, {"online", "1"}, {"voltage_now", "20000000"}, {"current_max", "3250000"}});
    // Charge is given in microamp-hours, so 4100000 becomes 4100 mAh, and temperature in tenths of
    // a degree, so 305 becomes 30.5.
    supply(root, "BAT0",
           {{"type", "Battery"},
            {"present", "1"},
            {"status", "Charging"},
            {"capacity", "81"},
            {"charge_full", "4100000"},
            {"charge_full_design", "5000000"},
            {"cycle_count", "312"},
            {"temp", "305"},
            {"time_to_full_now", "1800"}});
    const auto r = SysfsBattery(root.path()).read();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->percentage, 81);
    EXPECT_TRUE(r->charging);
    EXPECT_TRUE(r->externalPower);
    EXPECT_EQ(r->unit, BatteryReading::Unit::milliampHours);
    EXPECT_EQ(r->fullCapacity, 4100);
    EXPECT_EQ(r->designCapacity, 5000);
    EXPECT_EQ(r->cycles, 312);
    EXPECT_EQ(r->temperature, 30.5);
    EXPECT_EQ(r->chargerWatts, 65.0);
    EXPECT_EQ(r->secondsToFull, 1800);
    EXPECT_EQ(r->secondsToEmpty, std::nullopt);
}

TEST(SysfsBattery, AnEnergyReportingBatteryOnItsOwn) {
    TempDir root;
    supply(root, "AC", {{"type", "Mains"}, {"online", "0"}});
    // There is no capacity attribute here, so the percentage comes from the energy: 25000000 of
    // 50000000 is 50. Microwatt-hours are divided by 1000 for the capacities.
    supply(root, "BAT1",
           {{"type", "Battery"},
            {"status", "Discharging"},
            {"energy_now", "25000000"},
            {"energy_full", "50000000"},
            {"energy_full_design", "57000000"},
            {"cycle_count", "0"}, // firmware that does not count
            {"time_to_empty_now", "7200"}});
    const auto r = SysfsBattery(root.path()).read();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->percentage, 50);
    EXPECT_FALSE(r->charging);
    EXPECT_FALSE(r->externalPower);
    EXPECT_EQ(r->unit, BatteryReading::Unit::milliwattHours);
    EXPECT_EQ(r->fullCapacity, 50000);
    EXPECT_EQ(r->designCapacity, 57000);
    // A count of zero is reported as unknown, not as a new battery.
    EXPECT_EQ(r->cycles, std::nullopt);
    EXPECT_EQ(r->temperature, std::nullopt);
    EXPECT_EQ(r->chargerWatts, std::nullopt);
    EXPECT_EQ(r->secondsToEmpty, 7200);
}

TEST(SysfsBattery, AnAbsentBatteryIsSkipped) {
    TempDir root;
    // BAT0 would give 0 percent if it were read. BAT1 has no "present" file, and a battery without
    // one counts as present.
    supply(root, "BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}});
    supply(root, "BAT1", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}});
    const auto r = SysfsBattery(root.path()).read();
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->percentage, 100);
    EXPECT_TRUE(r->externalPower); // full means on a charger
}

} // namespace
