/*
 * Runs DisplayManager and GammaDimmer against fake outputs, buses, backlight, defaults, sound and
 * hot keys, and checks how a display is dimmed, which value reaches it and which keys are taken. A
 * Rig holds the fakes that the manager works on; a test adjusts them, makes the manager, refreshes
 * or starts it, and then waits for the probe. The monitor answers while the event loop spins, so
 * the state right after a refresh still shows the external display as probing. Writes to the
 * monitor finish later too, which is why tests wait for the channel to drain before they look at
 * what was set.
 */
#include "media/DisplayManager.h"
#include "support/FakeCompositorPresence.h"
#include "support/FakeDisplays.h"
#include "support/FakeHotKeyCenter.h"
#include "support/FakeUserDefaults.h"
#include "support/ListNotices.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>

namespace {

constexpr quint32 laptopId = 1;
constexpr quint32 externalId = 2;

// A straight ramp from 0 to scale, the same in the three channels: ramp(4) gives 0, 1/3, 2/3, 1.
// The step is 1 / (n - 1), so n must be at least 2.
GammaTables ramp(int n, float scale = 1.0f) {
    GammaTables t;
    for (int i = 0; i < n; ++i) {
        const float v = float(i) / float(n - 1) * scale;
        t.red.append(v);
        t.green.append(v);
        t.blue.append(v);
    }
    return t;
}

// A laptop panel and one external monitor on a DDC bus.
struct Rig {
    FakeDisplayOutputs outputs;
    FakeI2cBuses buses;
    FakeBacklight backlight;
    FakeUserDefaults defaults;
    FakeSoundOutput sound;
    FakeHotKeyCenter hotKeys;
    // Shared with the fake buses, so a test can silence the monitor or make its writes fail while
    // the manager is already talking to it.
    std::shared_ptr<FakeI2cMonitor> monitor = std::make_shared<FakeI2cMonitor>();
    // Declared after the fakes it is given, so it is destroyed before them.
    std::unique_ptr<DisplayManager> manager;
    QStringList messages;
    ListNotices notices{messages};

    // Only fills the fakes. The manager is made separately, so a test can still change stored
    // defaults, gamma capacity or the monitor's replies before anything reads them.
    Rig() {
        DisplayOutput laptop;
        laptop.id = laptopId;
        laptop.name = QStringLiteral("Built-in Display");
        laptop.connector = QStringLiteral("eDP-1");
        laptop.frame = QRectF(0, 0, 1440, 900);
        laptop.builtin = true;
        DisplayOutput external;
        external.id = externalId;
        external.name = QStringLiteral("DELL U2720Q");
        external.connector = QStringLiteral("HDMI-1");
        external.frame = QRectF(1440, 0, 2560, 1440);
        external.vendor = 4268;
        external.model = 41223;
        external.serial = 7;
        outputs.list = {laptop, external};
        // A gamma capacity is what makes software dimming use the ramps; tests that remove this
        // entry get the shade instead.
        outputs.capacity.insert(externalId, 256);
        outputs.system.insert(externalId, ramp(256));
        // The tables in force start equal to the system's own, so a test can compare the two after
        // dimming and restoring.
        outputs.tables = outputs.system;
        backlight.levels.insert(laptopId, 0.6);
        buses.buses.insert(QStringLiteral("card0-HDMI-A-1"), monitor);
        // The bus is found in two steps: display id to bus name here, and bus name to monitor in
        // the line above.
        buses.locations.insert(externalId, QStringLiteral("card0-HDMI-A-1"));
        // Each code maps to its current value and its maximum. The volume's maximum is 50 rather
        // than 100, so 20 reads as 0.4, and code that assumed a scale of 100 would show up as 0.2.
        monitor->values.insert(0x10, {40, 100});
        monitor->values.insert(0x12, {75, 100});
        monitor->values.insert(0x62, {20, 50});
        // A 2 here reads as not muted; without this entry the manager has no mute code and has to
        // mute through the volume.
        monitor->values.insert(0x8D, {2, 2});
    }
    void make() {
        manager = std::make_unique<DisplayManager>(
            DisplayManager::Services{outputs, buses, backlight, defaults, sound, &hotKeys, nullptr});
        manager->setNotices(notices);
    }
    // Replaces the channel's pauses with nothing to keep the tests quick. The channel is looked up
    // in the manager, so this has an effect only after a refresh or start has created it.
    void setUpChannelSleeps() {
        if (auto ddc = manager->channel(externalId))
            ddc->setSleep([](int) {});
    }
    // Returns a copy, so a value kept by a test does not follow later changes. The display must be
    // listed, as the result is dereferenced unchecked: refresh or start first.
    DisplayManager::Monitor external() const { return *manager->monitor(externalId); }
    DisplayManager::Monitor laptop() const { return *manager->monitor(laptopId); }
    bool probed() {
        // Asks for a fresh copy on each turn of the event loop, because an older copy would stay
        // probing for good.
        return widgettest::spinUntil([this] { return !external().probing; }, 8000);
    }
    // Waits until queued writes have gone out. Without a channel there is nothing to wait for,
    // which counts as drained.
    bool drained() {
        auto ddc = manager->channel(externalId);
        return !ddc || widgettest::spinUntil([&] { return ddc->idle(); }, 5000);
    }
    // Made, refreshed and probed without the channel's pauses.
    bool probedAfterRefresh() {
        make();
        manager->refresh();
        // Has to stand between the refresh that creates the channel and the wait for its probe.
        setUpChannelSleeps();
        return probed();
    }
    // Vendor, model and serial of the external display joined by dashes. Stored settings are named
    // after it, as in displays.4268-41223-7.level, so they belong to the monitor and not to the
    // connector or the display id.
    const QString key = QStringLiteral("4268-41223-7");
};

} // namespace

TEST(DisplayManager, ALaptopWithOneDdcMonitor) {
    Rig rig;
    rig.make();
    rig.manager->start();
    ASSERT_EQ(rig.manager->monitors().size(), 2);
    EXPECT_EQ(rig.laptop().method, DisplayManager::Method::native);
    EXPECT_DOUBLE_EQ(rig.laptop().brightness, 0.6);
    EXPECT_FALSE(rig.laptop().canDDC);
    // The monitor is listed before it has answered; its method and levels are checked after the
    // probe.
    EXPECT_TRUE(rig.external().probing);
    EXPECT_EQ(rig.external().key, rig.key);
    ASSERT_TRUE(rig.probed());
    const DisplayManager::Monitor m = rig.external();
    EXPECT_EQ(m.method, DisplayManager::Method::ddc);
    EXPECT_TRUE(m.canDDC);
    EXPECT_DOUBLE_EQ(m.brightness, 0.4);
    EXPECT_DOUBLE_EQ(*m.contrast, 0.75);
    // 20 of a maximum of 50.
    EXPECT_DOUBLE_EQ(*m.volume, 0.4);
    EXPECT_FALSE(m.muted);
}

TEST(DisplayManager, AStoredSoftwareLevelDimsUntilTheProbeAnswers) {
    // Both runs start with the same stored level of 0.3; what differs is whether the user had
    // chosen software dimming, which decides what happens once the monitor answers.
    for (const bool softwareChosen : {false, true}) {
        Rig rig;
        rig.defaults.values.insert(QStringLiteral("displays.") + rig.key + QStringLiteral(".level"), 0.3);
        rig.defaults.values.insert(QStringLiteral("displays.") + rig.key + QStringLiteral(".software"),
                                   softwareChosen);
        // The monitor answers only once the test has looked at the dimming.
        rig.monitor->silent = true;
        rig.make();
        rig.manager->refresh();
        EXPECT_EQ(rig.external().method, DisplayManager::Method::gamma);
        const GammaTables dimmed = rig.outputs.tables.value(externalId);
        // The level is not used as the factor directly: 0.1 + 0.9 * 0.3 = 0.37, so even level 0
        // leaves a tenth of the light and the screen stays readable.
        EXPECT_NEAR(dimmed.red.last(), 0.37, 1e-5) << softwareChosen;
        // Entry 128 of the original ramp is 128 / 255, so the whole curve is scaled and not just
        // its end.
        EXPECT_NEAR(dimmed.red[128], 0.37 * 128 / 255.0, 1e-5);
        rig.monitor->silent = false;
        ASSERT_TRUE(rig.probed());
        if (softwareChosen) {
            // The choice stands: still dimmed at its level, but known to answer.
            EXPECT_EQ(rig.external().method, DisplayManager::Method::gamma);
            EXPECT_TRUE(rig.external().canDDC);
            EXPECT_DOUBLE_EQ(rig.external().brightness, 0.3);
            EXPECT_TRUE(rig.external().contrast.has_value());
        } else {
            EXPECT_EQ(rig.external().method, DisplayManager::Method::ddc);
            // Once the monitor dims itself the ramps must be back at full, or the picture would be
            // darkened twice.
            EXPECT_NEAR(rig.outputs.tables.value(externalId).red.last(), 1.0, 1e-6);
        }
    }
}

TEST(DisplayManager, AMonitorThatDoesNotAnswerKeepsItsSoftwareMethod) {
    Rig rig;
    rig.monitor->silent = true;
    // With neither an answer nor gamma ramps, the shade window is the method that remains.
    rig.outputs.capacity.remove(externalId);
    ASSERT_TRUE(rig.probedAfterRefresh());
    EXPECT_EQ(rig.external().method, DisplayManager::Method::shade);
    EXPECT_FALSE(rig.external().canDDC);
    rig.manager->setBrightness(externalId, 0.5);
    QWidget* shade = rig.manager->shade().window(externalId);
    ASSERT_NE(shade, nullptr);
    // The same floor as for the ramps: level 0.5 lets 0.1 + 0.9 * 0.5 = 0.55 of the light through,
    // so the black window is 0.45 opaque. The tolerance allows for Qt keeping window opacity in
    // coarse steps.
    EXPECT_NEAR(shade->windowOpacity(), 1 - 0.55, 0.01);
    // What is stored is the level the user set, not the 0.55 derived from it; storing the latter
    // would shift the level at the next start.
    EXPECT_EQ(rig.defaults.values.value(QStringLiteral("displays.") + rig.key + QStringLiteral(".level")).toDouble(),
              0.5);
    // Unplugged: its shade closes at the next refresh.
    rig.outputs.list.removeLast();
    rig.manager->refresh();
    EXPECT_EQ(rig.manager->shade().window(externalId), nullptr);
    EXPECT_EQ(rig.manager->channel(externalId), nullptr);
}

// Without a compositor a translucent black window is plain black: the shade
// would black the display out, so it waits hidden until one runs.
TEST(DisplayManager, TheShadeShowsOnlyWhileACompositorBlendsIt) {
    // Set up before the Rig, so that the manager finds no compositor from its first moment.
    FakeCompositorPresence compositor(false);
    Rig rig;
    rig.monitor->silent = true;
    rig.outputs.capacity.remove(externalId);
    ASSERT_TRUE(rig.probedAfterRefresh());
    ASSERT_EQ(rig.external().method, DisplayManager::Method::shade);
    rig.manager->setBrightness(externalId, 0.5);
    QWidget* shade = rig.manager->shade().window(externalId);
    // The window exists with its level applied but stays hidden, so it can appear as soon as a
    // compositor runs, without another brightness change.
    ASSERT_NE(shade, nullptr);
    EXPECT_FALSE(shade->isVisible());
    compositor.set(true);
    EXPECT_TRUE(shade->isVisible());
    EXPECT_NEAR(shade->windowOpacity(), 1 - 0.55, 0.01);
    compositor.set(false);
    EXPECT_FALSE(shade->isVisible());
    // A new level while no compositor runs must not bring the window back.
    rig.manager->setBrightness(externalId, 0.4);
    EXPECT_FALSE(shade->isVisible());
}

TEST(DisplayManager, GammaLevelsScaleTheCapturedRampsAndNeverCompound) {
    FakeDisplayOutputs outputs;
    outputs.capacity.insert(5, 4);
    outputs.system.insert(5, ramp(4));
    outputs.tables = outputs.system;
    GammaDimmer dimmer(outputs);
    dimmer.apply(5, 0.5);
    // Scaled from the captured ramp this ends at 0.8; scaled from the already dimmed one it would
    // end at 0.5 * 0.8 = 0.4. GammaDimmer takes the plain factor, so the floor of 0.1 is applied
    // before it is called.
    dimmer.apply(5, 0.8);
    EXPECT_NEAR(outputs.tables.value(5).green.last(), 0.8, 1e-6);
    dimmer.apply(5, 1.0);
    // Exact equality: at full level the captured tables come back without rounding differences.
    EXPECT_EQ(outputs.tables.value(5), outputs.system.value(5));
    // No ramps: nothing changes.
    dimmer.apply(6, 0.5);
    EXPECT_FALSE(outputs.tables.contains(6));
    dimmer.reset();
    // A reset forgets the captured ramps as well as restoring them, and it restores once however
    // many levels were applied.
    EXPECT_FALSE(dimmer.hasCaptured());
    EXPECT_EQ(outputs.restores, 1);
}

// Above 1 and below 0 go to the nearest end, and NaN becomes 0. The value 0.255 is kept as given
// for display although the monitor gets a whole number, 25.5 rounded to 26.
TEST(DisplayManager, SetBrightnessClampsAndRefusesNoNumber) {
    struct Case {
        double in;
        double stored;
        int written; // on a 0 ... 100 scale
    } cases[] = {{1.4, 1.0, 100}, {-0.2, 0.0, 0}, {std::nan(""), 0.0, 0}, {0.255, 0.255, 26}};
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.probedAfterRefresh());
        // Drops whatever was set before, so the checks below see only this change.
        rig.monitor->sets.clear();
        rig.manager->setBrightness(externalId, c.in);
        EXPECT_DOUBLE_EQ(rig.external().brightness, c.stored) << c.in;
        ASSERT_TRUE(rig.drained());
        ASSERT_FALSE(rig.monitor->sets.isEmpty()) << c.in;
        EXPECT_EQ(rig.monitor->sets.last(), (QPair<quint8, quint16>{0x10, quint16(c.written)})) << c.in;
    }
}

TEST(DisplayManager, ContrastAndVolumeOutOfRangeAreClampedToTheMonitorsMaximum) {
    Rig rig;
    ASSERT_TRUE(rig.probedAfterRefresh());
    rig.monitor->sets.clear();
    rig.manager->setContrast(externalId, std::nan(""));
    // Follows the NaN at once, so the later value has to win. Nothing may reach the monitor above
    // its maximum, whichever of the requests are actually sent.
    rig.manager->setContrast(externalId, 7.0);
    rig.manager->setVolume(externalId, -3.0);
    rig.manager->setVolume(externalId, std::numeric_limits<double>::infinity());
    ASSERT_TRUE(rig.drained());
    EXPECT_DOUBLE_EQ(*rig.external().contrast, 1.0);
    EXPECT_DOUBLE_EQ(*rig.external().volume, 1.0);
    // Searched for rather than expected last, because the volume is set after the contrast.
    EXPECT_TRUE(rig.monitor->sets.contains(QPair<quint8, quint16>{0x12, 100}));
    EXPECT_EQ(rig.monitor->sets.last(), (QPair<quint8, quint16>{0x62, 50})); // maximum 50
    for (const auto& [code, value] : rig.monitor->sets)
        EXPECT_LE(value, 100) << int(code);
}

TEST(DisplayManager, DdcValuesRoundHalfAwayFromZeroOnTheMonitorsScale) {
    Rig rig;
    // With a maximum of 10, a brightness of 0.25 is 2.5, a tie; rounding half to even would send 2
    // instead of 3.
    rig.monitor->values[0x10] = {5, 10};
    ASSERT_TRUE(rig.probedAfterRefresh());
    rig.monitor->sets.clear();
    rig.manager->setBrightness(externalId, 0.25);
    ASSERT_TRUE(rig.drained());
    EXPECT_EQ(rig.monitor->sets.last(), (QPair<quint8, quint16>{0x10, 3}));
}

TEST(DisplayManager, MuteWithoutAMuteCodeWritesTheVolume) {
    Rig rig;
    rig.monitor->values.remove(0x8D);
    ASSERT_TRUE(rig.probedAfterRefresh());
    rig.monitor->sets.clear();
    rig.manager->toggleMute(externalId);
    ASSERT_TRUE(rig.drained());
    EXPECT_TRUE(rig.external().muted);
    // Muting sets the volume to 0 on the monitor while the manager keeps the level, so the second
    // toggle can write back 20, which is 0.4 of 50.
    EXPECT_EQ(rig.monitor->sets.last(), (QPair<quint8, quint16>{0x62, 0}));
    rig.manager->toggleMute(externalId);
    ASSERT_TRUE(rig.drained());
    EXPECT_EQ(rig.monitor->sets.last(), (QPair<quint8, quint16>{0x62, 20}));
}

TEST(DisplayManager, AMonitorThatStopsAnsweringFallsBackToSoftwareDimming) {
    Rig rig;
    ASSERT_TRUE(rig.probedAfterRefresh());
    ASSERT_EQ(rig.external().method, DisplayManager::Method::ddc);
    rig.monitor->failWrites = true;
    rig.manager->setBrightness(externalId, 0.5);
    // The failure is noticed when the queued write is tried, not inside setBrightness, hence the
    // wait.
    ASSERT_TRUE(widgettest::spinUntil([&] { return !rig.external().canDDC; }, 5000));
    // The display still has gamma ramps, so those take over rather than the shade.
    EXPECT_EQ(rig.external().method, DisplayManager::Method::gamma);
    const qsizetype traffic = rig.monitor->writes.size();
    for (int i = 0; i < 20; ++i)
        rig.manager->setBrightness(externalId, i / 20.0);
    // Lets the event loop run for 100 ms with a condition that never holds, so a write still on
    // its way would be counted. Twenty changes after the failure must put nothing on the bus.
    widgettest::spinUntil([] { return false; }, 100);
    EXPECT_EQ(rig.monitor->writes.size(), traffic);
}

TEST(DisplayManager, SoftwareChoiceSwitchesBetweenHardwareAndDimming) {
    Rig rig;
    ASSERT_TRUE(rig.probedAfterRefresh());
    rig.manager->setSoftware(externalId, true);
    EXPECT_EQ(rig.external().method, DisplayManager::Method::gamma);
    // No software level was stored for this monitor, so dimming starts at full and does not take
    // over the hardware's 0.4.
    EXPECT_DOUBLE_EQ(rig.external().brightness, 1.0);
    EXPECT_TRUE(rig.defaults.values.value(QStringLiteral("displays.") + rig.key + QStringLiteral(".software")).toBool());
    rig.manager->setSoftware(externalId, false);
    // Going back to hardware asks the monitor again instead of relying on old values, so the
    // method is settled only after another probe.
    EXPECT_TRUE(rig.external().probing);
    ASSERT_TRUE(rig.probed());
    EXPECT_EQ(rig.external().method, DisplayManager::Method::ddc);
    EXPECT_DOUBLE_EQ(rig.external().brightness, 0.4);
}

// A level is rounded to the nearest grid point and then moved by one step: 1/16, or 1/64 when
// fine. For 0.30 that is 4.8, rounded to 5, then 6/16 = 0.375; fine it is 19.2, rounded to 19,
// then 20/64 = 0.3125. Results are held within 0 and 1, and a press at the end still shows a
// message.
TEST(DisplayKeys, BrightnessStepsSnapToTheGrid) {
    struct Case {
        double from;
        int type;
        bool fine;
        double to;
        const char* message;
    } cases[] = {
        {0.30, DisplayManager::brightnessUp, false, 0.375, "DELL U2720Q · 38%"},
        {0.30, DisplayManager::brightnessUp, true, 0.3125, "DELL U2720Q · 31%"},
        {0.03, DisplayManager::brightnessDown, false, 0.0, "DELL U2720Q · 0%"},
        {1.0, DisplayManager::brightnessUp, false, 1.0, "DELL U2720Q · 100%"},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Leaves the display on gamma dimming, so the steps are checked without a hardware
        // channel.
        rig.monitor->silent = true;
        ASSERT_TRUE(rig.probedAfterRefresh());
        rig.manager->setBrightness(externalId, c.from);
        // The flags are pressed, repeated and fine. The point lies in the external display's
        // frame, which starts at x = 1440, and so picks that display.
        EXPECT_TRUE(rig.manager->handleKey(c.type, true, false, c.fine, QPointF(2000, 500)));
        EXPECT_DOUBLE_EQ(rig.external().brightness, c.to) << c.from;
        ASSERT_FALSE(rig.messages.isEmpty());
        EXPECT_EQ(rig.messages.last(), QString::fromUtf8(c.message));
        // A key-up is swallowed without a change.
        EXPECT_TRUE(rig.manager->handleKey(c.type, false, false, c.fine, QPointF(2000, 500)));
        EXPECT_DOUBLE_EQ(rig.external().brightness, c.to);
    }
}

TEST(DisplayKeys, VolumeKeysReachOnlyTheMonitorPlayingTheSound) {
    Rig rig;
    ASSERT_TRUE(rig.probedAfterRefresh());
    // The two flags say that the sound goes to a display and that the device has a volume of its
    // own. The keys are taken only with the first set and the second clear.
    rig.sound.transport = {QStringLiteral("HDMI output"), true, false};
    // A held mute toggles once.
    EXPECT_TRUE(rig.manager->handleVolumeKey(DisplayManager::mute, true, false, false));
    EXPECT_TRUE(rig.manager->handleVolumeKey(DisplayManager::mute, true, true, false));
    EXPECT_TRUE(rig.external().muted);
    EXPECT_EQ(rig.messages.last(), QStringLiteral("DELL U2720Q · muted"));
    // Volume up while muted unmutes, then steps.
    EXPECT_TRUE(rig.manager->handleVolumeKey(DisplayManager::soundUp, true, false, false));
    EXPECT_FALSE(rig.external().muted);
    // The volume uses the same grid: 0.4 is 6.4 sixteenths, rounded to 6, then one step up gives
    // 7/16.
    EXPECT_DOUBLE_EQ(*rig.external().volume, 0.4375);
    EXPECT_EQ(rig.messages.last(), QStringLiteral("DELL U2720Q · 🔊 44%"));
    // A USB headset, or a device with its own volume: the keys pass.
    rig.sound.transport = {QStringLiteral("Headset"), false, false};
    EXPECT_FALSE(rig.manager->handleVolumeKey(DisplayManager::soundUp, true, false, false));
    rig.sound.transport = {QStringLiteral("HDMI output"), true, true};
    EXPECT_FALSE(rig.manager->handleVolumeKey(DisplayManager::soundUp, true, false, false));
}

TEST(DisplayKeys, TheSwitchGrabsTheKeysAndAPressStepsTheMonitorUnderThePointer) {
    Rig rig;
    rig.make();
    rig.manager->start();
    rig.setUpChannelSleeps();
    ASSERT_TRUE(rig.probed());
    EXPECT_TRUE(rig.hotKeys.grabs.isEmpty());
    rig.manager->setBrightnessKeys(true);
    EXPECT_TRUE(rig.defaults.values.value(QStringLiteral("displays.keys")).toBool());
    // Brightness up and down, plain and fine, and the volume keys for the
    // monitor's speakers.
    EXPECT_EQ(rig.hotKeys.grabs.size(), 10);
    EXPECT_NE(rig.hotKeys.find(144, 0), nullptr);
    EXPECT_NE(rig.hotKeys.find(145, 512 | 2048), nullptr);
    rig.manager->setBrightnessKeys(false);
    EXPECT_TRUE(rig.hotKeys.grabs.isEmpty());
    // Read back at the next start.
    rig.manager->setBrightnessKeys(true);
    // A held mute key (the grabs report its repeats as presses) toggles once.
    rig.sound.transport = {QStringLiteral("HDMI output"), true, false};
    ASSERT_NE(rig.hotKeys.find(74, 0), nullptr);
    rig.hotKeys.press(74, 0);
    rig.hotKeys.press(74, 0);
    rig.hotKeys.press(74, 0);
    EXPECT_TRUE(rig.external().muted);
    // A second manager over the same defaults stands in for the next start. It gets no hot key
    // centre and must still read the switch.
    DisplayManager again(DisplayManager::Services{rig.outputs, rig.buses, rig.backlight, rig.defaults, rig.sound});
    EXPECT_TRUE(again.brightnessKeys());
}

TEST(DisplayKeys, TheBuiltInPanelStepsItsBacklightAndKeysElsewherePass) {
    Rig rig;
    rig.make();
    rig.manager->refresh();
    rig.setUpChannelSleeps();
    // The grab takes the key from the desktop, so the panel is stepped here.
    EXPECT_TRUE(rig.manager->handleKey(DisplayManager::brightnessUp, true, false, false, QPointF(100, 100)));
    // 0.6 is 9.6 sixteenths, rounded to 10, then one step up gives 11/16 = 0.6875.
    EXPECT_DOUBLE_EQ(rig.backlight.levels.value(laptopId), 0.6875); // 0.6 snapped up to the grid
    EXPECT_EQ(rig.messages.last(), QStringLiteral("Built-in Display · 69%"));
    // No screen under the pointer.
    EXPECT_FALSE(rig.manager->handleKey(DisplayManager::brightnessUp, true, false, false, QPointF(-50, 3000)));
    EXPECT_FALSE(rig.manager->handleKey(4, true, false, false, QPointF(100, 100)));
}
