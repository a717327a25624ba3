/*
 * Shows a DisplaysView over a real DisplayManager with fake hardware, and checks the cards,
 * badges, menus and sliders against the manager's state. Showing the view gets the manager running
 * and the probe under way, so tests show it before they wait for the monitor. Changes then flow
 * both ways: sliders set levels through the manager, and a new method, mute state or compositor
 * alters the cards. Tests fetch the cards again after a change instead of relying on earlier
 * pointers.
 */
#include "media/DisplaysView.h"
#include "support/FakeCompositorPresence.h"
#include "support/FakeDisplays.h"
#include "support/FakeUserDefaults.h"
#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>
#include <QLabel>
#include <QSlider>

namespace {

struct Rig {
    FakeDisplayOutputs outputs;
    FakeI2cBuses buses;
    FakeBacklight backlight;
    FakeUserDefaults defaults;
    FakeSoundOutput sound;
    std::shared_ptr<FakeI2cMonitor> monitor = std::make_shared<FakeI2cMonitor>();
    std::unique_ptr<DisplayManager> manager;

    // Makes the manager but does not start it, so a test can still alter the fakes before showing
    // a view. The external frame can be replaced to get a portrait screen.
    explicit Rig(QRectF externalFrame = QRectF(1440, 0, 2560, 1440)) {
        DisplayOutput laptop;
        laptop.id = 1;
        laptop.name = QStringLiteral("Built-in Display");
        laptop.frame = QRectF(0, 0, 1440, 900);
        laptop.builtin = true;
        DisplayOutput external;
        external.id = 2;
        external.name = QStringLiteral("DELL U2720Q");
        external.frame = externalFrame;
        outputs.list = {laptop, external};
        outputs.capacity.insert(2, 256);
        backlight.levels.insert(1, 0.375);
        buses.buses.insert(QStringLiteral("card0-DP-1"), monitor);
        buses.locations.insert(2, QStringLiteral("card0-DP-1"));
        monitor->values.insert(0x10, {70, 100});
        monitor->values.insert(0x12, {50, 100});
        // No mute code is offered here; the mute test adds one.
        monitor->values.insert(0x62, {30, 100});
        manager = std::make_unique<DisplayManager>(
            DisplayManager::Services{outputs, buses, backlight, defaults, sound});
    }
    bool probed() {
        // Dereferences the monitor unchecked, so the manager must have been started, which here
        // means the view has been shown. The channel keeps its own pauses, hence the generous
        // limit.
        return widgettest::spinUntil([this] { return !manager->monitor(2)->probing; }, 8000);
    }
};

QStringList texts(QWidget& w) {
    QStringList list;
    for (QLabel* l : w.findChildren<QLabel*>())
        list << l->text();
    return list;
}

} // namespace

TEST(DisplaysView, ABuiltInPanelAndAnExternalDdcMonitor) {
    Rig rig;
    DisplaysView view(*rig.manager, QColor(0xFF, 0xD4, 0x3B));
    view.resize(680, 420);
    view.show();
    EXPECT_TRUE(rig.manager->started());
    // Syncing follows visibility: on while the view is shown, off again once it is hidden.
    EXPECT_TRUE(view.syncing());
    ASSERT_EQ(view.cards().size(), 2);
    // Read before the event loop has run, while the monitor has yet to answer.
    EXPECT_EQ(MonitorCard::badgeText(view.cards()[1]->monitor()), QStringLiteral("Checking DDC…"));
    ASSERT_TRUE(rig.probed());
    const QList<MonitorCard*> cards = view.cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(MonitorCard::badgeText(cards[0]->monitor()), QStringLiteral("Backlight"));
    EXPECT_FALSE(cards[0]->hasMenu());
    EXPECT_EQ(MonitorCard::badgeText(cards[1]->monitor()), QStringLiteral("DDC"));
    EXPECT_EQ(cards[1]->menuItems().first(), QStringLiteral("✓ Hardware (DDC)"));
    // Brightness, contrast and volume on the monitor; brightness alone on the panel.
    EXPECT_EQ(cards[0]->findChildren<QSlider*>().size(), 1);
    EXPECT_EQ(cards[1]->findChildren<QSlider*>().size(), 3);
    // The backlight's 0.375 is 37.5 percent, which rounds up.
    EXPECT_TRUE(texts(*cards[0]).contains(QStringLiteral("38%")));
    EXPECT_EQ(view.keysSubtitle(), QStringLiteral("Follow the pointer and the sound"));
    widgettest::render(view, QStringLiteral("media"), QStringLiteral("displays-page"));

    // Software dimming: the badge changes, contrast and volume go, the
    // brightness moves to the stored software level.
    rig.manager->setSoftware(2, true);
    const MonitorCard* dimmed = view.cards()[1];
    EXPECT_EQ(MonitorCard::badgeText(dimmed->monitor()), QStringLiteral("Software dim"));
    EXPECT_EQ(dimmed->findChildren<QSlider*>().size(), 1);
    EXPECT_EQ(dimmed->menuItems().last(), QStringLiteral("✓ Software dimming"));
    // No software level was stored, so it starts at full instead of taking over the hardware's
    // 0.7.
    EXPECT_DOUBLE_EQ(dimmed->monitor().brightness, 1.0);
    view.hide();
    EXPECT_FALSE(view.syncing());
}

TEST(DisplaysView, SlidersDriveTheManager) {
    Rig rig;
    DisplaysView view(*rig.manager, Qt::yellow);
    view.show();
    ASSERT_TRUE(rig.probed());
    QSlider* brightness = view.cards()[0]->findChildren<QSlider*>().first();
    // The slider counts in thousandths: 800 stands for a level of 0.8.
    brightness->setValue(800);
    EXPECT_DOUBLE_EQ(rig.backlight.levels.value(1), 0.8);
    // A percentage rounds the value: 0.004 shows 0.
    EXPECT_EQ(MonitorCard::percentText(0.004), QStringLiteral("0%"));
    EXPECT_EQ(MonitorCard::percentText(0.375), QStringLiteral("38%"));
}

TEST(DisplaysView, PortraitScreensAreMarked) {
    EXPECT_TRUE(MonitorCard::portrait(QRectF(0, 0, 1080, 1920)));
    // Slightly taller than wide is not enough: 1040 to 1000 does not count, while 1920 to 1080
    // does.
    EXPECT_FALSE(MonitorCard::portrait(QRectF(0, 0, 1000, 1040)));
    Rig rig(QRectF(1440, 0, 1080, 1920));
    DisplaysView view(*rig.manager, Qt::yellow);
    view.show();
    ASSERT_TRUE(rig.probed());
    bool marked = false;
    for (QLabel* l : view.cards()[1]->findChildren<QLabel*>())
        marked = marked || l->toolTip() == u"Portrait: windows snap to thirds stacked along the sides";
    EXPECT_TRUE(marked);
}

TEST(DisplaysView, AMutedMonitorOffersUnmute) {
    Rig rig;
    // A 1 reads as muted. It has to be in place before the view is shown, as the probe picks it
    // up.
    rig.monitor->values.insert(0x8D, {1, 2});
    DisplaysView view(*rig.manager, Qt::yellow);
    view.show();
    ASSERT_TRUE(rig.probed());
    EXPECT_TRUE(rig.manager->monitor(2)->muted);
    bool unmute = false;
    for (QAbstractButton* b : view.cards()[1]->findChildren<QAbstractButton*>())
        unmute = unmute || b->toolTip() == u"Unmute speakers";
    EXPECT_TRUE(unmute);
    // Moving the volume unmutes.
    view.cards()[1]->findChildren<QSlider*>().last()->setValue(500);
    EXPECT_FALSE(rig.manager->monitor(2)->muted);
}

// Without a compositor the shade that software dimming lays over a screen
// cannot show (it would be opaque black), so its slider is off with the
// reason under it; a compositor that starts turns it on, one that ends off.
// A backlight or DDC needs none.
TEST(DisplaysView, SoftwareDimWithoutACompositorIsOffAndSaysWhy) {
    // Has to exist before the manager and the view are made, so they see the missing compositor
    // from the start.
    FakeCompositorPresence presence(false);
    Rig rig;
    rig.outputs.capacity.remove(2); // no gamma ramps: a shade dims it
    DisplaysView view(*rig.manager, QColor(0xFF, 0xD4, 0x3B));
    view.resize(680, 420);
    view.show();
    ASSERT_TRUE(rig.probed());
    const auto reasonShown = [&](MonitorCard* card) {
        const QStringList shown = texts(*card);
        return std::any_of(shown.begin(), shown.end(),
                           [](const QString& t) { return t.contains(QStringLiteral("needs a compositor")); });
    };
    // Looks the card and its slider up on each call, so the answer stays right if the cards change
    // between checks.
    const auto sliderOn = [&](int card) {
        return view.cards()[card]->findChildren<QSlider*>().first()->isEnabled();
    };
    EXPECT_TRUE(sliderOn(0));
    // The monitor answers over DDC at this point, so the missing compositor does not matter until
    // software dimming is chosen.
    EXPECT_TRUE(sliderOn(1)) << "DDC dims without a compositor";
    EXPECT_FALSE(reasonShown(view.cards()[1]));

    rig.manager->setSoftware(2, true);
    // Confirms that the shade is in use; gamma dimming would need no compositor and the checks
    // below would prove nothing.
    ASSERT_EQ(view.cards()[1]->monitor().method, DisplayManager::Method::shade);
    EXPECT_FALSE(sliderOn(1));
    EXPECT_TRUE(reasonShown(view.cards()[1]));
    EXPECT_TRUE(sliderOn(0)) << "the backlight needs no compositor";
    EXPECT_FALSE(reasonShown(view.cards()[0]));
    widgettest::render(view, QStringLiteral("media"), QStringLiteral("displays-dim-without-compositor"));

    for (const bool compositing : {true, false}) {
        SCOPED_TRACE(compositing);
        // Nothing else is touched, so the change of presence alone must update the slider and the
        // reason. The order on, then off, covers both directions.
        presence.set(compositing);
        EXPECT_EQ(sliderOn(1), compositing);
        EXPECT_EQ(reasonShown(view.cards()[1]), !compositing);
    }
}
