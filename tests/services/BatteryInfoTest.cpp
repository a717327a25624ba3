#include "services/BatteryInfo.h"
#include "support/FakeBattery.h"

#include "platform/Battery.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

BatteryReading reading(const std::function<void(BatteryReading&)>& change) {
    BatteryReading r;
    r.percentage = 50;
    change(r);
    return r;
}

TEST(BatteryInfo, AMachineWithoutABatteryHasNoSnapshot) {
    FakeBattery battery;
    EXPECT_EQ(BatteryInfo::read(battery), std::nullopt);
    battery.reading = reading([](BatteryReading&) {});
    ASSERT_TRUE(BatteryInfo::read(battery));
    EXPECT_EQ(BatteryInfo::read(battery)->percent, 50);
    EXPECT_EQ(battery.reads, 3);
}

TEST(BatteryInfo, ReadingsBecomeTheFiguresThePageShows) {
    const struct {
        const char* name;
        std::function<void(BatteryReading&)> change;
        std::function<void(const BatteryInfo&)> check;
    } cases[] = {
        {"percent rounds halves away from zero", [](BatteryReading& r) { r.percentage = 66.5; },
         [](const BatteryInfo& i) { EXPECT_EQ(i.percent, 67); }},
        {"percent rounds down below a half", [](BatteryReading& r) { r.percentage = 79.4; },
         [](const BatteryInfo& i) { EXPECT_EQ(i.percent, 79); }},
        {"health is capped at one",
         [](BatteryReading& r) {
             r.designCapacity = 5000;
             r.fullCapacity = 5200;
         },
         [](const BatteryInfo& i) { EXPECT_EQ(i.health, 1.0); }},
        {"health of a worn battery",
         [](BatteryReading& r) {
             r.designCapacity = 5000;
             r.fullCapacity = 4000;
             r.unit = BatteryReading::Unit::milliwattHours;
         },
         [](const BatteryInfo& i) {
             EXPECT_DOUBLE_EQ(*i.health, 0.8);
             EXPECT_EQ(i.capacityUnit, BatteryInfo::CapacityUnit::milliwattHours);
         }},
        {"a design capacity of zero leaves health unknown",
         [](BatteryReading& r) {
             r.designCapacity = 0;
             r.fullCapacity = 4000;
         },
         [](const BatteryInfo& i) { EXPECT_EQ(i.health, std::nullopt); }},
        {"temperature in degrees", [](BatteryReading& r) { r.temperature = 30.5; },
         [](const BatteryInfo& i) { EXPECT_EQ(i.temperature, 30.5); }},
        {"a temperature of zero is none", [](BatteryReading& r) { r.temperature = 0; },
         [](const BatteryInfo& i) { EXPECT_EQ(i.temperature, std::nullopt); }},
        {"minutes to empty on battery",
         [](BatteryReading& r) {
             r.secondsToEmpty = 5999 * 60;
             r.secondsToFull = 600;
         },
         [](const BatteryInfo& i) { EXPECT_EQ(i.minutesRemaining, 5999); }},
        {"minutes to full while charging",
         [](BatteryReading& r) {
             r.charging = true;
             r.secondsToEmpty = 5000;
             r.secondsToFull = 1800;
         },
         [](const BatteryInfo& i) { EXPECT_EQ(i.minutesRemaining, 30); }},
        {"6000 minutes or more is none", [](BatteryReading& r) { r.secondsToEmpty = 6000 * 60; },
         [](const BatteryInfo& i) { EXPECT_EQ(i.minutesRemaining, std::nullopt); }},
        {"under half a minute is none", [](BatteryReading& r) { r.secondsToEmpty = 20; },
         [](const BatteryInfo& i) { EXPECT_EQ(i.minutesRemaining, std::nullopt); }},
        {"charger watts rounded",
         [](BatteryReading& r) {
             r.externalPower = true;
             r.chargerWatts = 64.6;
         },
         [](const BatteryInfo& i) {
             EXPECT_TRUE(i.pluggedIn);
             EXPECT_EQ(i.adapterWatts, 65);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(BatteryInfo::from(reading(c.change)));
    }
}

TEST(BatteryInfo, HealthIsGradedAtItsThresholds) {
    const struct {
        std::optional<double> health;
        const char* label;
        QColor color;
    } cases[] = {
        {std::nullopt, "Unknown", QColor(255, 255, 255, 128)},
        {1.0, "Good", QColor(0x69, 0xDB, 0x7C)},
        {0.85, "Good", QColor(0x69, 0xDB, 0x7C)},
        {0.8499, "Fair", QColor(0xFF, 0xD4, 0x3B)},
        {0.80, "Fair", QColor(0xFF, 0xD4, 0x3B)},
        {0.7999, "Service recommended", QColor(0xFF, 0x87, 0x87)},
        {0.0, "Service recommended", QColor(0xFF, 0x87, 0x87)},
    };
    for (const auto& c : cases) {
        BatteryInfo info;
        info.health = c.health;
        const BatteryInfo::Verdict verdict = info.healthVerdict();
        EXPECT_EQ(verdict.label, QString::fromLatin1(c.label)) << c.health.value_or(-1);
        EXPECT_EQ(verdict.color, c.color) << c.health.value_or(-1);
    }
}

} // namespace
