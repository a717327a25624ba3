/*
 * Checks a value that springs towards a target on behalf of a widget. Setting a target starts a
 * run from the current value, frames move it along the spring's displacement, and at the end it
 * lands on the target, stops and emits settled. The widget's visibility decides whether it moves
 * or jumps. Frames come from a manual driver, so the tests state exact times.
 */
#include "ui/SpringValue.h"

#include "support/ManualAnimationDriver.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Shown from the start, because a value whose widget is hidden jumps to its target instead of
// moving.
struct Owner {
    QWidget widget;
    Owner() {
        widget.resize(40, 40);
        widget.show();
    }
};

} // namespace

TEST(SpringValue, FramesFollowTheSpringFromStartToEnd) {
    struct Case {
        const Spring& spring;
        double from, to;
    } cases[] = {{springSnappy(), 0.0, 1.0}, {springQuick(), 1.0, 1.04}, {springQuick(), 0.12, 0.06}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spring.response);
        ManualAnimationDriver driver;
        Owner owner;
        SpringValue value(&owner.widget, c.spring, c.from);
        int settled = 0;
        QObject::connect(&value, &SpringValue::settled, [&] { ++settled; });
        value.setTarget(c.to);
        // A step of zero lets the run take its starting time; the value must not have moved yet.
        driver.advance(0);
        EXPECT_DOUBLE_EQ(value.value(), c.from);
        int at = 0;
        for (int ms : {40, 120, 250}) {
            // The listed times count from the start while the driver takes steps, so 40, 120 and
            // 250 become steps of 40, 80 and 130.
            driver.advance(ms - at);
            at = ms;
            EXPECT_NEAR(value.value(), c.from + (c.to - c.from) * c.spring.displacement(ms / 1000.0), 1e-9)
                << ms;
        }
        EXPECT_TRUE(value.moving());
        driver.advance(int(c.spring.settleDuration() * 1000) + 10);
        EXPECT_DOUBLE_EQ(value.value(), c.to);
        // At rest: the animation has stopped.
        EXPECT_FALSE(value.moving());
        EXPECT_EQ(settled, 1);
    }
}

TEST(SpringValue, AChangeInMidFlightStartsFromWhatIsDrawn) {
    ManualAnimationDriver driver;
    Owner owner;
    SpringValue value(&owner.widget, springSnappy(), 0.0);
    value.setTarget(1.0);
    driver.advance(0);
    driver.advance(100);
    // After 100 ms the value is at about 0.44, well away from both ends, so a restart from 0 or 1
    // would show.
    const double midway = value.value();
    ASSERT_GT(midway, 0.2);
    value.setTarget(0.0);
    driver.advance(0);
    EXPECT_DOUBLE_EQ(value.value(), midway);
    driver.advance(50);
    // The new run starts from rest and keeps no speed from the old one: about 0.44 · (1 - 0.16),
    // or 0.37, after 50 ms.
    EXPECT_NEAR(value.value(), midway * (1.0 - springSnappy().displacement(0.05)), 1e-9);
}

TEST(SpringValue, NothingMovesOutOfSight) {
    ManualAnimationDriver driver;
    QWidget hidden;
    SpringValue value(&hidden, springQuick(), 0.0);
    value.setTarget(1.0);
    EXPECT_EQ(value.value(), 1.0);
    EXPECT_FALSE(value.moving());

    // Hidden in mid-flight: it lands and stops.
    Owner owner;
    SpringValue shown(&owner.widget, springQuick(), 0.0);
    int settled = 0;
    QObject::connect(&shown, &SpringValue::settled, [&] { ++settled; });
    shown.setTarget(1.0);
    driver.advance(0);
    driver.advance(30);
    ASSERT_TRUE(shown.moving());
    owner.widget.hide();
    // Landing happens within hide() itself, with no further driver step, and still reports settled
    // once.
    EXPECT_FALSE(shown.moving());
    EXPECT_EQ(shown.value(), 1.0);
    EXPECT_EQ(settled, 1);
}
