#include "app/CollapsedNotchView.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "app/NotchTools.h"
#include "support/ManualAnimationDriver.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "ui/Motion.h"
#include "ui/Spring.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The closed notch with a running task on a surface, its animations stepped
// by hand.
class WingRollTest : public ::testing::Test {
protected:
    ManualAnimationDriver driver;
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};
    QWidget surface;
    CollapsedNotchView* view = nullptr;

    WingRollTest() {
        surface.resize(600, 80);
        surface.setAttribute(Qt::WA_StyledBackground);
        surface.setStyleSheet(QStringLiteral("background: black"));
        view = new CollapsedNotchView(model, *store, features, h.clock, {}, &surface);
        const QUuid id = StoreHarness::addTask(*store, QStringLiteral("Draft"));
        store->start(id);
        view->setGeometry(0, 0, int(model.collapsedSize().width()), 32);
        surface.show();
        QApplication::processEvents();
        driver.advance(0);
    }

    QRect rightWing() const {
        const int wing = int(model.wingWidth());
        return QRect(view->width() - wing, 0, wing, 32);
    }
};

} // namespace

// A running time's new second rolls its changed digits inside the right
// wing on the quick spring; the wing stands still between the changes.
TEST_F(WingRollTest, ANewSecondRollsInsideTheWingAndThenStandsStill) {
    const DigitRoll& roll = view->rightRoll();
    ASSERT_EQ(roll.text(), QStringLiteral("00:00"));
    EXPECT_FALSE(roll.rolling());

    PaintSpy spy(view);
    h.clock.advance(1);
    view->secondTick();
    EXPECT_EQ(roll.text(), QStringLiteral("00:01"));
    EXPECT_EQ(roll.previous(), QStringLiteral("00:00"));
    ASSERT_TRUE(roll.rolling());
    EXPECT_EQ(roll.animation()->spring(), springQuick());
    driver.advance(0);
    motiontest::frame(surface, "wing-roll-start");
    spy.painted = QRegion();
    driver.advance(60);
    EXPECT_NEAR(roll.incomingOffset(), 1.0 - springQuick().displacement(0.06), 1e-9);
    QApplication::processEvents();
    // Each step of the roll repaints the wing alone (the live dot pulses on
    // its own clock, which runs in real time here).
    const QRegion painted = spy.painted - view->pulseRect();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(rightWing().contains(painted.boundingRect()))
        << "painted " << painted.boundingRect().x() << "," << painted.boundingRect().y() << " "
        << painted.boundingRect().width() << "x" << painted.boundingRect().height() << " wing "
        << rightWing().x() << " " << rightWing().width();
    driver.advance(60);
    EXPECT_NEAR(roll.incomingOffset(), 1.0 - springQuick().displacement(0.12), 1e-9);
    motiontest::frame(surface, "wing-roll-middle");
    driver.advance(int(springQuick().settleDuration() * 1000));
    EXPECT_FALSE(roll.rolling());
    motiontest::frame(surface, "wing-roll-end");

    // A tick without a new text, or a refresh with the same one, moves nothing.
    view->secondTick();
    view->refresh();
    EXPECT_FALSE(roll.rolling());
    EXPECT_EQ(motionframes::running(roll.animation()), false);
}

TEST_F(WingRollTest, OutOfSightOrAfterAnotherActivityTheTextChangesInPlace) {
    const DigitRoll& roll = view->rightRoll();
    // The notch hidden (the panel open): no roll; shown again, the clock's
    // time stands as it is.
    surface.hide();
    h.clock.advance(5);
    view->secondTick();
    EXPECT_EQ(roll.text(), QStringLiteral("00:05"));
    EXPECT_FALSE(roll.rolling());
    surface.show();
    QApplication::processEvents();
    EXPECT_FALSE(roll.rolling());

    // Hidden mid-roll, the roll stops with it.
    h.clock.advance(1);
    view->secondTick();
    ASSERT_TRUE(roll.rolling());
    surface.hide();
    EXPECT_FALSE(roll.rolling());
    surface.show();
    QApplication::processEvents();

    // Another activity's text takes the wing without rolling from the time.
    store->stop(h.clock.now());
    view->refresh();
    EXPECT_TRUE(roll.text().isEmpty());
    EXPECT_FALSE(roll.rolling());
}
