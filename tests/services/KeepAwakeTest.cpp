#include "services/KeepAwake.h"
#include "services/HotKeys.h"
#include "services/KeepAwakeControl.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/FakeDisplaySleep.h"
#include "support/ListNotices.h"
#include "support/ManualAnimationDriver.h"
#include "support/ManualClock.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"
#include "ui/SymbolReplace.h"

#include <QMenu>

#include <gtest/gtest.h>

using Mode = KeepAwake::Mode;
using namespace widgettest;

namespace {

struct KeepAwakeFixture : ::testing::Test {
    FakeDisplayInhibitor inhibitor;
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)};
    KeepAwake keepAwake{inhibitor, clock};
    QStringList messages;
    ListNotices notices{messages};

    void SetUp() override { keepAwake.setNotices(notices); }
    QTimer* timer() { return keepAwake.findChild<QTimer*>("keepAwakeTimer"); }
};

} // namespace

TEST_F(KeepAwakeFixture, TimedModeHoldsOneInhibitUntilItsEnd) {
    keepAwake.set(Mode::forMinutes(30));
    EXPECT_EQ(keepAwake.mode(), Mode::forMinutes(30));
    EXPECT_EQ(keepAwake.until(), QDateTime(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC));
    EXPECT_EQ(inhibitor.held.size(), 1);
    EXPECT_EQ(inhibitor.names, QStringList{"tallyo Keep Awake"});
    ASSERT_NE(timer(), nullptr);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 30 * 60 * 1000);

    clock.advance(15 * 60);
    keepAwake.set(Mode::forMinutes(60)); // replaces timer and hold
    EXPECT_EQ(keepAwake.until(), QDateTime(QDate(2026, 3, 2), QTime(11, 15), Qt::UTC));
    EXPECT_EQ(inhibitor.held.size(), 1);
    EXPECT_EQ(inhibitor.released.size(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(KeepAwakeFixture, ZeroMinutesEndsOnTheNextTurn) {
    keepAwake.set(Mode::forMinutes(0));
    EXPECT_FALSE(keepAwake.mode().isOff());
    ASSERT_TRUE(spinUntil([&] { return keepAwake.mode().isOff(); }));
    EXPECT_TRUE(inhibitor.held.isEmpty());
    EXPECT_EQ(keepAwake.until(), std::nullopt);
    EXPECT_EQ(keepAwake.assertion(), 0u);
}

TEST_F(KeepAwakeFixture, ToggleSwitchesOffFromAnyModeAndOnToIndefinite) {
    keepAwake.set(Mode::forMinutes(30));
    keepAwake.toggle();
    EXPECT_TRUE(keepAwake.mode().isOff());
    EXPECT_TRUE(inhibitor.held.isEmpty());
    EXPECT_FALSE(timer()->isActive());
    keepAwake.toggle();
    EXPECT_EQ(keepAwake.mode(), Mode::indefiniteMode());
    EXPECT_EQ(keepAwake.until(), std::nullopt);
    EXPECT_EQ(inhibitor.held.size(), 1);
    keepAwake.set(Mode::offMode());
    keepAwake.set(Mode::offMode());
    EXPECT_TRUE(inhibitor.held.isEmpty());
    EXPECT_EQ(inhibitor.names.size(), 2);
}

TEST_F(KeepAwakeFixture, RefusedInhibitShowsOffAndTellsTheUser) {
    inhibitor.refuse = true;
    int changes = 0;
    QObject::connect(&keepAwake, &KeepAwake::changed, [&] { ++changes; });
    keepAwake.set(Mode::forMinutes(30));
    EXPECT_TRUE(keepAwake.mode().isOff());
    EXPECT_EQ(keepAwake.until(), std::nullopt);
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(messages, QStringList{KeepAwake::refusedMessage()});
    EXPECT_EQ(changes, 1);
}

TEST_F(KeepAwakeFixture, DestroyingReleasesTheHold) {
    {
        KeepAwake other(inhibitor, clock);
        other.set(Mode::indefiniteMode());
        EXPECT_EQ(inhibitor.held.size(), 1);
    }
    EXPECT_TRUE(inhibitor.held.isEmpty());
}

TEST(SessionDisplayInhibitor, TheFirstWayThatGrantsTheHoldKeepsIt) {
    struct Case {
        const char* desktop;
        bool screenSaverRefuses;
        bool logindRefuses;
        bool serverRefuses;
        int holder; // 0 screen saver, 1 logind, 2 X server, -1 none
    };
    const Case cases[] = {
        {"a full desktop", false, false, false, 0},
        {"logind only", true, false, false, 1},
        {"a bare X session", true, true, false, 2},
        {"nothing to ask", true, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        FakeDisplayInhibitor ways[3];
        ways[0].refuse = c.screenSaverRefuses;
        ways[1].refuse = c.logindRefuses;
        ways[2].refuse = c.serverRefuses;
        SessionDisplayInhibitor inhibitor({&ways[0], &ways[1], &ways[2]});
        const quint32 id = inhibitor.acquire("tallyo Keep Awake");
        EXPECT_EQ(id != 0, c.holder >= 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ways[i].held.size(), i == c.holder ? 1 : 0) << i;
            // Nothing past the one that granted it is asked.
            EXPECT_EQ(ways[i].names.size(), c.holder < 0 || i <= c.holder ? 1 : 0) << i;
        }
        inhibitor.release(id);
        for (const FakeDisplayInhibitor& way : ways)
            EXPECT_TRUE(way.held.isEmpty());
    }
}

TEST(SessionDisplayInhibitor, EachHoldIsReleasedWhereItWasTakenAndAllGoAtTheEnd) {
    FakeDisplayInhibitor screenSaver;
    FakeDisplayInhibitor server;
    std::optional<SessionDisplayInhibitor> inhibitor(QList<DisplayInhibitor*>{&screenSaver, &server});
    const quint32 first = inhibitor->acquire("a");
    screenSaver.refuse = true; // the service went away meanwhile
    const quint32 second = inhibitor->acquire("b");
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    inhibitor->release(first);
    EXPECT_TRUE(screenSaver.held.isEmpty());
    EXPECT_EQ(server.held.size(), 1);
    inhibitor->release(first); // twice is harmless
    EXPECT_EQ(server.released.size(), 0);
    inhibitor->acquire("c");
    inhibitor.reset();
    EXPECT_TRUE(server.held.isEmpty());
}

TEST(DisplaySleepInhibitor, SuspendsTheServersBlankingWhileAnyHoldLasts) {
    FakeDisplaySleep sleep;
    {
        DisplaySleepInhibitor inhibitor(sleep);
        const quint32 a = inhibitor.acquire("a");
        const quint32 b = inhibitor.acquire("b");
        EXPECT_NE(a, 0u);
        EXPECT_NE(b, 0u);
        EXPECT_EQ(sleep.suspends, 1);
        inhibitor.release(a);
        EXPECT_TRUE(sleep.suspended);
        inhibitor.release(b);
        EXPECT_FALSE(sleep.suspended);
        EXPECT_EQ(sleep.resumes, 1);
        inhibitor.release(b);
        EXPECT_EQ(sleep.resumes, 1);

        sleep.refuse = true;
        EXPECT_EQ(inhibitor.acquire("c"), 0u);
        EXPECT_EQ(sleep.resumes, 1);
        sleep.refuse = false;
        inhibitor.acquire("d");
    }
    // A hold still held when the inhibitor goes is lifted.
    EXPECT_FALSE(sleep.suspended);
    EXPECT_EQ(sleep.resumes, 2);
}

TEST(KeepAwakeModes, EqualityLooksAtMinutesOnlyForTimedModes) {
    EXPECT_EQ(Mode::forMinutes(30), Mode::forMinutes(30));
    EXPECT_NE(Mode::forMinutes(30), Mode::forMinutes(60));
    EXPECT_NE(Mode::forMinutes(30), Mode::indefiniteMode());
    EXPECT_EQ(Mode::offMode(), (Mode{Mode::Kind::off, 5}));
}

TEST(KeepAwakeRemainingText, Table) {
    const QDateTime end(QDate(2026, 3, 2), QTime(10, 30), Qt::UTC);
    struct Case {
        Mode mode;
        std::optional<QDateTime> until;
        double secondsBeforeEnd;
        QString shortText;
        QString longText;
    };
    const QList<Case> cases{
        {Mode::forMinutes(30), end, 30 * 60, "30m", "· 30m left"},
        {Mode::forMinutes(30), end, 29 * 60 + 10, "30m", "· 30m left"},
        {Mode::forMinutes(30), end, 29 * 60, "29m", "· 29m left"},
        {Mode::forMinutes(30), end, 59, "1m", "· 1m left"},
        {Mode::forMinutes(30), end, 0, "1m", "· 1m left"},
        {Mode::forMinutes(30), end, -120, "1m", "· 1m left"},
        {Mode::forMinutes(120), end, 120 * 60, "120m", "· 120m left"},
        {Mode::indefiniteMode(), std::nullopt, 0, "∞", "· until off"},
        {Mode::offMode(), std::nullopt, 0, "", ""},
    };
    for (const Case& c : cases) {
        const QDateTime now = end.addMSecs(qint64(-c.secondsBeforeEnd * 1000));
        EXPECT_EQ(keepAwakeRemainingText(c.mode, c.until, now, true), c.shortText) << c.secondsBeforeEnd;
        EXPECT_EQ(keepAwakeRemainingText(c.mode, c.until, now, false), c.longText) << c.secondsBeforeEnd;
    }
}

namespace {
struct KeepAwakeControlFixture : ::testing::Test {
    StoreEnvironment env;
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    FakeDisplayInhibitor inhibitor;
    KeepAwake keepAwake{inhibitor, env.clock};
};
} // namespace

TEST_F(KeepAwakeControlFixture, OffShowsMoonAndTheHotKey) {
    KeepAwakeControl control(keepAwake, *store, env.clock);
    EXPECT_EQ(control.symbol(), "moon.zzz");
    EXPECT_EQ(control.remainingText(), "");
    EXPECT_EQ(control.toolTip(), "Sleeping normally. Click to keep your computer and display awake (Ctrl+Alt+K toggles)");
    EXPECT_EQ(control.borderColor().alpha(), 0);
    EXPECT_EQ(control.height(), 24);

    store->updateSettings([](Preferences& p) {
        p.shortcuts.insert(shortcutActionRaw(ShortcutAction::keepAwake),
                           HotKeyCombo{40, HotKeyCombo::command + HotKeyCombo::shift});
    });
    EXPECT_EQ(control.toolTip(), "Sleeping normally. Click to keep your computer and display awake (Shift+Super+K toggles)");
}

TEST_F(KeepAwakeControlFixture, MenuMarksTheCurrentModeAndSetsTheChosenOne) {
    KeepAwakeControl control(keepAwake, *store, env.clock);
    const int offWidth = control.width();
    auto titles = [&] {
        QStringList t;
        for (const auto& item : control.menuItems())
            t << item.first;
        return t;
    };
    EXPECT_EQ(titles(),
              (QStringList{"✓ Off", "For 30 minutes", "For 1 hour", "For 2 hours", "Until I turn it off"}));
    std::unique_ptr<QMenu> menu(control.buildMenu(nullptr));
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 6); // the section heading, then five items
    EXPECT_EQ(actions[0]->text(), "Stop this computer from sleeping");
    EXPECT_FALSE(actions[0]->isEnabled());
    actions[2]->trigger();
    EXPECT_EQ(keepAwake.mode(), Mode::forMinutes(30));
    EXPECT_EQ(control.symbol(), "sun.max.fill");
    EXPECT_EQ(control.remainingText(), "30m");
    EXPECT_EQ(control.toolTip(), "Keeping your computer awake. Click to change.");
    EXPECT_GT(control.width(), offWidth);
    EXPECT_NEAR(control.borderColor().alphaF(), 0.30, 0.01);
    EXPECT_EQ(titles()[1], "✓ For 30 minutes");

    env.clock.advance(10 * 60);
    keepAwake.set(Mode::indefiniteMode());
    EXPECT_EQ(control.remainingText(), "∞");
    EXPECT_EQ(titles()[4], "✓ Until I turn it off");
}

TEST_F(KeepAwakeControlFixture, RefusedShowsOffNotAwake) {
    inhibitor.refuse = true;
    KeepAwakeControl control(keepAwake, *store, env.clock);
    control.choose(Mode::indefiniteMode());
    EXPECT_FALSE(control.isOn());
    EXPECT_EQ(control.symbol(), "moon.zzz");
}

TEST_F(KeepAwakeControlFixture, Renders) {
    KeepAwakeControl control(keepAwake, *store, env.clock);
    const QImage off = render(control, "keep-awake", "off");
    EXPECT_EQ(off.size(), control.size() * 2);
    EXPECT_GT(litPixels(off), 50);
    keepAwake.set(Mode::forMinutes(60));
    const QImage on = render(control, "keep-awake", "on-60m");
    EXPECT_EQ(on.size(), control.size() * 2);
    EXPECT_GT(litPixels(on), litPixels(off));
}

// Switching on replaces the moon by the sun in place, and back; nothing moves
// once it is done, and a change made while the control is hidden just shows.
TEST_F(KeepAwakeControlFixture, TheSymbolChangesByTheReplaceEffect) {
    ManualAnimationDriver driver;
    KeepAwakeControl control(keepAwake, *store, env.clock);
    control.show();
    driver.advance(0);
    const SymbolReplace& replace = control.symbolReplace(0);
    EXPECT_FALSE(replace.replacing()) << "the first symbol stands";
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        keepAwake.set(on ? Mode::forMinutes(30) : Mode::offMode());
        EXPECT_EQ(replace.symbol(), on ? "sun.max.fill" : "moon.zzz");
        EXPECT_EQ(replace.previous(), on ? "moon.zzz" : "sun.max.fill");
        ASSERT_TRUE(replace.replacing());
        const QString name = on ? QStringLiteral("keep-awake-on") : QStringLiteral("keep-awake-off");
        driver.advance(0);
        motiontest::frame(control, name + "-start");
        driver.advance(90);
        EXPECT_NEAR(replace.progress(), springSnappy().displacement(0.09), 1e-9);
        motiontest::frame(control, name + "-middle");
        driver.advance(int(springSnappy().settleDuration() * 1000));
        EXPECT_FALSE(replace.replacing());
        motiontest::frame(control, name + "-end");
    }
    control.hide();
    keepAwake.set(Mode::indefiniteMode());
    EXPECT_EQ(replace.symbol(), "sun.max.fill");
    EXPECT_FALSE(replace.replacing());
}
