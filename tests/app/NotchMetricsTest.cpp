/*
 * Checks how notch metrics are derived from a screen description, how the simulation switch is
 * parsed and held, and what the Qt screen list reports. The table feeds hand-built screens to
 * detect with the switch passed explicitly, so those cases don't depend on the environment. The
 * last test uses the real screens and therefore needs a running QGuiApplication.
 */
#include "tool/NotchMetrics.h"
#include "platform/Screens.h"
#include "platform/linux/QtScreens.h"
#include "support/FakeScreens.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

// Builds a 982-high screen with a top band of 37 and a separate safe-area inset, so a result's
// height shows which of the two was used. A negative left or right skips that area's assignment,
// which is how the cases with a missing area are made.
ScreenInfo notched(double width, double left, double right, double inset) {
    ScreenInfo screen = FakeScreens::screen(QRectF(0, 0, width, 982), 37);
    screen.safeAreaTop = inset;
    if (left >= 0)
        screen.auxiliaryTopLeftArea = QRectF(0, 0, left, inset);
    if (right >= 0)
        screen.auxiliaryTopRightArea = QRectF(width - right, 0, right, inset);
    return screen;
}

struct MetricsCase {
    const char* name;
    ScreenInfo screen;
    bool simulate;
    NotchMetrics expected;
};

class NotchMetricsDetect : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(NotchMetricsDetect, Detects) {
    const MetricsCase& c = GetParam();
    EXPECT_EQ(NotchMetrics::detect(c.screen, c.simulate), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NotchMetricsDetect,
    ::testing::Values(
        MetricsCase{"realNotch", notched(1512, 657, 657, 32), false, {198, 32, true}},
        // The switch ignores the housing and uses the top band.
        MetricsCase{"simulatedOnNotchedScreen", notched(1512, 657, 657, 32), true, {196, 37, false}},
        MetricsCase{"insetWithoutLeftArea", notched(1512, -1, 657, 32), false, {196, 37, false}},
        MetricsCase{"insetWithoutRightArea", notched(1512, 657, -1, 32), false, {196, 37, false}},
        MetricsCase{"panelBand", FakeScreens::screen(QRectF(0, 0, 1920, 1080), 32), false, {196, 32, false}},
        MetricsCase{"noBand", FakeScreens::screen(QRectF(0, 0, 1920, 1080), 0), false, {196, 24, false}},
        MetricsCase{"bandOfTen", FakeScreens::screen(QRectF(0, 0, 1920, 1080), 10), false, {196, 24, false}},
        MetricsCase{"bandJustOverTen",
                    FakeScreens::screen(QRectF(0, 0, 1920, 1080), 10.5),
                    false,
                    {196, 10.5, false}},
        // A screen right of and below the first: the band is measured on its own frame.
        MetricsCase{
            "offsetScreen", FakeScreens::screen(QRectF(1920, 200, 1280, 800), 28), false, {196, 28, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotchMetrics, OnlyExactlyOneTurnsTheSimulationOn) {
    EXPECT_TRUE(NotchMetrics::simulationSwitchIsOn(QByteArray("1")));
    // The match is on the exact bytes: no trimming, no number parsing, no words for true.
    for (const char* value : {"true", "01", " 1", "1 ", "", "0", "yes"})
        EXPECT_FALSE(NotchMetrics::simulationSwitchIsOn(QByteArray(value))) << value;
    EXPECT_FALSE(NotchMetrics::simulationSwitchIsOn(std::nullopt));
}

// The first call fixes the value for the process, so the variable is flipped to its opposite only
// afterwards; a second read of the environment would then give a different answer.
TEST(NotchMetrics, TheSwitchIsReadOncePerRun) {
    const bool first = NotchMetrics::simulationSwitch();
    const QByteArray old = qgetenv("JORV_SIMULATE_NOTCH");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right one of the two.
    const bool wasSet = qEnvironmentVariableIsSet("JORV_SIMULATE_NOTCH");
    qputenv("JORV_SIMULATE_NOTCH", first ? "0" : "1");
    EXPECT_EQ(NotchMetrics::simulationSwitch(), first);
    const ScreenInfo screen = notched(1512, 657, 657, 32);
    // Leaving out the second argument must give the same result as passing the held switch value.
    EXPECT_EQ(NotchMetrics::detect(screen), NotchMetrics::detect(screen, first));
    wasSet ? qputenv("JORV_SIMULATE_NOTCH", old) : qunsetenv("JORV_SIMULATE_NOTCH");
}

TEST(NotchMetrics, DefaultIsTheSimulatedNotchWithoutBand) {
    EXPECT_EQ(NotchMetrics(), (NotchMetrics{196, 24, false}));
}

TEST(QtScreens, ScreensHaveNoHousingAndThePrimaryComesFirst) {
    QtScreens screens;
    const QList<ScreenInfo> list = screens.screens();
    ASSERT_EQ(list.size(), QGuiApplication::screens().size());
    // Guards the first() calls below, which must not run on an empty list.
    ASSERT_FALSE(list.isEmpty());
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(list.first().name, primary->name());
    EXPECT_EQ(list.first().frame, QRectF(primary->geometry()));
    EXPECT_EQ(list.first().visibleFrame, QRectF(primary->availableGeometry()));
    for (const ScreenInfo& screen : list) {
        EXPECT_EQ(screen.safeAreaTop, 0.0);
        EXPECT_FALSE(screen.auxiliaryTopLeftArea);
        EXPECT_FALSE(screen.auxiliaryTopRightArea);
        EXPECT_FALSE(NotchMetrics::detect(screen, false).hasNotch);
    }
}

} // namespace
