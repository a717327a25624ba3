#include "mascot/JorvDirector.h"
#include "mascot/ActionItem.h"
#include "mascot/FakeTicker.h"
#include "support/EventCounter.h"
#include "model/Store.h"
#include "platform/AccessoryWindow.h"
#include "support/FakeIdleTime.h"
#include "support/FakeLoginItem.h"
#include "support/FakeScreens.h"
#include "support/FakeSleepWatcher.h"
#include "support/FakeSounds.h"
#include "support/ManualClock.h"
#include "support/ScopedCalendar.h"
#include "support/ScriptedDialogs.h"
#include "support/StoreEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTimeZone>

#include <cmath>
#include <functional>
#include <deque>
#include <memory>
#include <numbers>
#include <optional>

namespace {

using Mode = JorvDirector::Mode;
using Pace = JorvDirector::Pace;
using Side = JorvDirector::Side;

struct FakeHost final : JorvDirector::Host {
    bool isExpanded = false;
    bool fullscreen = false;
    Side side = Side::right;
    bool near = false;
    bool roaming = false;
    int roamingWrites = 0;
    QRectF frame{0, 0, 1440, 900};
    double height = 38;
    double collapsed = 196;
    QPointF pointerAt{1430, 890};
    bool isPaused = false;
    bool lowPower = false;
    BackdropScene scene = BackdropScene::none;
    bool stripHides = true;

    bool expanded() const override { return isExpanded; }
    bool hiddenForFullscreen() const override { return fullscreen; }
    Side jorvSide() const override { return side; }
    bool jorvNear() const override { return near; }
    void setJorvRoaming(bool on) override {
        roaming = on;
        ++roamingWrites;
    }
    QRectF screenFrame() const override { return frame; }
    double notchHeight() const override { return height; }
    double collapsedWidth() const override { return collapsed; }
    QPointF pointer() const override { return pointerAt; }
    bool paused() const override { return isPaused; }
    bool lowPowerMode() const override { return lowPower; }
    BackdropScene backdropScene() const override { return scene; }
    bool stripHidesCat() const override { return stripHides; }
};

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The screen 1440 × 900 with a 38-point top band, a 196-point collapsed
// strip: the notch's middle is x = 720, the home baseline y = 37.5 and the
// cat at home 48 × 36.
class JorvDirectorTest : public ::testing::Test, protected StoreEnvironment {
protected:
    static constexpr double midX = 720;
    static constexpr double baseline = 37.5;
    // The home spot on the right: 720 + 98 + 48 × 0.62.
    static constexpr double rightSpot = 847.76;
    static constexpr double leftSpot = 720 - 127.76;

    JorvDirectorTest() {
        screens.change({FakeScreens::screen(QRectF(0, 0, 1440, 900), 38, QStringLiteral("main")),
                        FakeScreens::screen(QRectF(1440, 0, 1920, 1080), 30, QStringLiteral("side"))});
        store = std::make_unique<Store>(services());
        addTodayTask(QStringLiteral("Write the report")); // a quiet cat sleeps
    }

    ~JorvDirectorTest() override {
        director.reset();
        store.reset();
    }

    JorvDirector& make() {
        director.reset();
        frame = std::make_shared<FakeTicker::State>();
        redraw = std::make_shared<FakeTicker::State>();
        JorvDirector::Options options;
        options.frameTicker = std::make_unique<FakeTicker>(frame);
        options.redrawTicker = std::make_unique<FakeTicker>(redraw);
        options.uniform = [this](double lo, double hi) {
            if (draws.empty())
                return (lo + hi) / 2;
            const double v = draws.front();
            draws.pop_front();
            return v;
        };
        director = std::make_unique<JorvDirector>(*store, host, screens, clock, std::move(options));
        director->sprite().installEventFilter(&counter);
        return *director;
    }

    QUuid addTodayTask(const QString& title) {
        const JorvTask task = JorvTask::make(title, store->today(), clock.now());
        QList<JorvTask> tasks = store->tasks();
        tasks.append(task);
        store->setTasks(tasks);
        return task.id;
    }

    // Moves simulated time on from timer fire to timer fire. The frame timer
    // runs the director's frame, the redraw timer marks the sprite for
    // display. Tests of the redraw rate have the paints delivered after each
    // fire; the others leave them to pile up and coalesce, which keeps them fast.
    void run(double seconds) {
        const double end = elapsed + seconds;
        while (true) {
            double next = end - elapsed;
            for (const auto& t : {frame, redraw}) {
                if (t->active)
                    next = std::min(next, t->interval - t->sinceFire);
            }
            next = std::max(next, 0.0);
            elapsed += next;
            clock.set(start.addMSecs(std::llround(elapsed * 1000)));
            for (const auto& t : {frame, redraw}) {
                if (t->active)
                    t->sinceFire += next;
            }
            for (const auto& t : {frame, redraw}) {
                if (t->active && t->sinceFire + 1e-9 >= t->interval) {
                    t->sinceFire = 0;
                    ++t->fires;
                    auto fire = t->fire;
                    fire();
                }
            }
            // Each fire's paints are delivered at once, so a frame that
            // redraws cannot hide in the next timed redraw.
            if (deliverPaints)
                settle();
            if (elapsed + 1e-9 >= end)
                break;
        }
    }

    // Runs until `done` holds, for at most `limit` simulated seconds.
    bool runUntil(const std::function<bool()>& done, double limit) {
        const double end = elapsed + limit;
        while (!done() && elapsed < end)
            run(0.05);
        return done();
    }

    // The first frames walk the cat out to its spot; then it sits still.
    void settleAtHome() {
        run(0.25);
        ASSERT_TRUE(runUntil([&] { return director->pace() == Pace::idle; }, 5));
    }

    QRect windowFrame() const { return director->window().geometry(); }
    double opacity() const { return director->opacity(); }

    const QDateTime start = clock.now();
    double elapsed = 0;
    FakeScreens screens;
    FakeHost host;
    std::unique_ptr<Store> store;
    std::shared_ptr<FakeTicker::State> frame = std::make_shared<FakeTicker::State>();
    std::shared_ptr<FakeTicker::State> redraw = std::make_shared<FakeTicker::State>();
    std::deque<double> draws;
    bool deliverPaints = false;
    EventCounter counter{QEvent::Paint};
    std::unique_ptr<JorvDirector> director;
};

// --- geometry -------------------------------------------------------------------

TEST_F(JorvDirectorTest, SizesTheCatAtHomeByTheNotchAndAtLargeElsewhere) {
    struct Case {
        double notch;
        QSizeF home;
    };
    for (const Case& c : {Case{38, {48, 36}}, Case{25, {32, 24}}, Case{60, {48, 36}}}) {
        SCOPED_TRACE(c.notch);
        host.height = c.notch;
        JorvDirector& d = make();
        EXPECT_EQ(d.catSize(), c.home);
        EXPECT_DOUBLE_EQ(d.homeBaseline(), c.notch - 0.5);
        // The window's bottom edge sits on the baseline, centred on the notch.
        EXPECT_EQ(windowFrame(), QRect(int(std::round(720 - c.home.width() / 2)),
                                       int(std::round(c.notch - 0.5 - c.home.height())), int(c.home.width()),
                                       int(c.home.height())));
        d.dragBegan();
        EXPECT_EQ(d.catSize(), QSizeF(76, 57));
        d.dragEnded(QPointF(300, 500));
        EXPECT_EQ(d.mode(), Mode::roam);
        EXPECT_EQ(d.catSize(), QSizeF(76, 57));
        EXPECT_EQ(windowFrame().size(), QSize(76, 57));
    }
}

TEST_F(JorvDirectorTest, FallsBackToTheMainScreenBeforeTheNotchIsPlaced) {
    JorvDirector& d = make();
    EXPECT_EQ(d.screenFrame(), QRectF(0, 0, 1440, 900));
    EXPECT_EQ(d.roamFrame(), QRectF(0, 38, 1440, 862));

    host.frame = QRectF(1440, 0, 1920, 1080); // the notch on the second screen
    EXPECT_EQ(d.screenFrame(), host.frame);
    EXPECT_EQ(d.roamFrame(), QRectF(1440, 30, 1920, 1050));

    host.frame = QRectF(); // not placed yet: the main screen serves
    EXPECT_EQ(d.screenFrame(), QRectF(0, 0, 1440, 900));
    EXPECT_EQ(d.roamFrame(), QRectF(0, 38, 1440, 862));

    screens.change({});
    EXPECT_EQ(d.screenFrame(), QRectF());
    EXPECT_EQ(d.roamFrame(), QRectF());
    // Nothing to stand on: the frame still computes.
    d.settleHome(QPointF(10, 10));
    run(1);
    EXPECT_TRUE(std::isfinite(d.pos().x()));
}

TEST_F(JorvDirectorTest, LooksTowardThePointerWithAtMostUnitLength) {
    JorvDirector& d = make();
    const QPointF eyes(d.pos().x(), d.pos().y() - 0.7 * 36);
    host.pointerAt = eyes;
    EXPECT_EQ(d.lookVector(), QPointF(0, 0));
    host.pointerAt = eyes + QPointF(30, 0);
    EXPECT_NEAR(d.lookVector().x(), 0.5, 1e-9);
    host.pointerAt = eyes + QPointF(0, 400); // below: y points down
    EXPECT_NEAR(d.lookVector().y(), 1.0, 1e-9);
    host.pointerAt = eyes + QPointF(-300, -400);
    EXPECT_NEAR(d.lookVector().x(), -0.6, 1e-9);
    EXPECT_NEAR(d.lookVector().y(), -0.8, 1e-9);
}

// --- home -----------------------------------------------------------------------

TEST_F(JorvDirectorTest, StartsFadedOutThenWalksOutToItsSpotAndGoesStill) {
    JorvDirector& d = make();
    EXPECT_FALSE(d.window().isVisible());
    EXPECT_EQ(opacity(), 0);
    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.pace(), Pace::idle);
    EXPECT_NEAR(frame->interval, 0.25, 1e-9);
    EXPECT_EQ(windowLevel(d.window()), WindowLevel::mascot);

    run(0.25); // the first frame
    EXPECT_TRUE(d.visible());
    EXPECT_TRUE(d.window().isVisible());
    EXPECT_EQ(d.sprite().mood(), JorvMood::walking);
    EXPECT_TRUE(d.sprite().facingRight());
    EXPECT_EQ(d.pace(), Pace::fast);
    EXPECT_NEAR(frame->interval, 0.025, 1e-9);
    EXPECT_FALSE(inputRegion(d.window()).isEmpty());

    run(0.3);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    // 62 points a second.
    const double x0 = d.pos().x();
    run(1);
    EXPECT_NEAR(d.pos().x() - x0, 62, 0.5);

    ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle; }, 5));
    EXPECT_NEAR(d.pos().x(), rightSpot, 1e-9);
    EXPECT_EQ(d.pos().y(), baseline);
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);
    EXPECT_NEAR(frame->interval, 0.25, 1e-9);
    EXPECT_EQ(windowFrame(), QRect(824, 2, 48, 36));
    EXPECT_FALSE(host.roaming);
}

TEST_F(JorvDirectorTest, MovesToTheOtherSideOnlyAfterThePointerStaysThereOverASecond) {
    JorvDirector& d = make();
    settleAtHome();

    host.side = Side::left;
    run(1.0);
    host.side = Side::right; // back in time: the pending change is dropped
    run(0.5);
    host.side = Side::left;
    const double since = elapsed;
    run(1.0);
    EXPECT_EQ(d.homeSide(), Side::right);
    EXPECT_NEAR(d.pos().x(), rightSpot, 1e-9);

    ASSERT_TRUE(runUntil([&] { return d.homeSide() == Side::left; }, 1));
    EXPECT_GT(elapsed - since, 1.1);
    EXPECT_LE(elapsed - since, 0.25 + 1.25 + 0.05); // frames come every 0.25 s
    ASSERT_TRUE(runUntil([&] { return d.sprite().mood() == JorvMood::walking; }, 0.5));
    EXPECT_FALSE(d.sprite().facingRight());
    const double x0 = d.pos().x();
    run(1);
    EXPECT_NEAR(x0 - d.pos().x(), 62, 0.5);

    // Easing in over the last 18 points, then still and facing left.
    ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle; }, 10));
    EXPECT_NEAR(d.pos().x(), leftSpot, 1e-9);
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);
    EXPECT_FALSE(d.sprite().facingRight());
}

TEST_F(JorvDirectorTest, ASleepingCatBesideTheStripPeeksAndTucksInWhileThePointerIsNear) {
    JorvDirector& d = make();
    settleAtHome();

    host.near = true;
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::peeking);
    ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle; }, 5));
    EXPECT_NEAR(d.pos().x(), 720 + 98 + 48 * 0.3, 1e-9);

    host.near = false;
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);
    ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle; }, 5));
    EXPECT_NEAR(d.pos().x(), rightSpot, 1e-9);
}

// Where the strip does not hide the cat (a Wayland session), its window keeps
// clear of where hovering opens the notch: 98 points either side of the
// middle and 6 beyond, x from 616 to 824.
TEST_F(JorvDirectorTest, WhereTheStripDoesNotHideTheCatItsWindowKeepsClearOfTheNotch) {
    struct Case {
        const char* name;
        bool settled;
        std::function<void()> act;
        double spot;
    };
    const Case cases[] = {
        {"walking out at the start", false, [] {}, rightSpot},
        {"peeking", true, [&] { host.near = true; }, 720 + 98 + 48 * 0.3},
        {"changing sides", true, [&] { host.side = Side::left; }, leftSpot},
        {"back from the open panel", true,
         [&] {
             host.isExpanded = true;
             run(1);
             host.isExpanded = false;
         },
         rightSpot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = FakeHost{};
        host.stripHides = false;
        JorvDirector& d = make();
        if (c.settled)
            settleAtHome();
        c.act();
        bool shown = false;
        std::optional<QRect> over;
        for (int i = 0; i < 240 && !over; ++i) {
            run(0.025);
            if (!d.window().isVisible())
                continue;
            shown = true;
            if (const QRect w = windowFrame(); w.left() < 825 && w.right() > 615)
                over = w;
        }
        EXPECT_TRUE(shown);
        EXPECT_FALSE(over) << over->left() << ".." << over->right();
        // The cat itself still goes where it always does.
        ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle; }, 10));
        EXPECT_NEAR(d.pos().x(), c.spot, 1e-9);
    }
}

TEST_F(JorvDirectorTest, SwaysOutwardWhileItsMoodIsWalking) {
    JorvDirector& d = make();
    settleAtHome();

    store->setPomodoro(Pomodoro::rest(clock.now(), clock.now().addSecs(300)));
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::walking);
    // Half a sway period (π / 0.35 s) later the cat is 90 points further out.
    const double half = std::numbers::pi / 0.35;
    double widest = 0;
    const double end = elapsed + half;
    while (elapsed < end) {
        run(0.1);
        widest = std::max(widest, d.pos().x());
        EXPECT_EQ(d.pace(), Pace::fast);
    }
    EXPECT_NEAR(widest, rightSpot + 90, 1.5);
    EXPECT_NEAR(d.pos().x(), rightSpot + 90, 1.5);
    run(half);
    EXPECT_NEAR(d.pos().x(), rightSpot, 1.5);
}

TEST_F(JorvDirectorTest, APetMakesTheCatHappyForOnePointSixSecondsUnlessItIsHidden) {
    JorvDirector& d = make();
    settleAtHome();

    d.pet();
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::happy);
    run(1.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::happy);
    run(0.5);
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);

    host.isExpanded = true; // the open panel hides the cat at home
    run(0.5);
    EXPECT_FALSE(d.visible());
    d.pet();
    run(0.5);
    EXPECT_FALSE(d.visible());
    EXPECT_FALSE(d.window().isVisible());
}

TEST_F(JorvDirectorTest, HidingFadesOutWhereverTheCatIsAndSlowsTheTimer) {
    JorvDirector& d = make();
    settleAtHome();

    d.hideJorv();
    EXPECT_FALSE(store->settings().showJorv);
    EXPECT_TRUE(store->isSavePending());
    run(0.25);
    EXPECT_FALSE(d.visible());
    EXPECT_EQ(d.fadeTarget(), 0);
    EXPECT_TRUE(inputRegion(d.window()).isEmpty()); // clicks pass at once
    EXPECT_EQ(d.pace(), Pace::dormant);
    EXPECT_NEAR(frame->interval, 0.5, 1e-9);
    EXPECT_TRUE(d.window().isVisible());
    run(0.5);
    EXPECT_EQ(opacity(), 0);
    EXPECT_FALSE(d.window().isVisible());
    EXPECT_FALSE(d.sprite().timerRunning());
    // At home a hidden cat waits behind the notch.
    EXPECT_EQ(d.pos(), QPointF(midX, baseline));

    // Roaming, it reappears where it was.
    store->updateSettings([](Preferences& p) { p.showJorv = true; });
    d.dragBegan();
    d.dragMoved(QPointF(400, 500));
    d.dragEnded(QPointF(400, 500));
    run(0.25);
    EXPECT_TRUE(d.visible());
    const QPointF there = d.pos();
    store->updateSettings([](Preferences& p) { p.showJorv = false; });
    run(1);
    EXPECT_FALSE(d.window().isVisible());
    EXPECT_EQ(d.pos(), there);
    EXPECT_EQ(d.mode(), Mode::roam);
    store->updateSettings([](Preferences& p) { p.showJorv = true; });
    run(0.5);
    EXPECT_TRUE(d.window().isVisible());
    EXPECT_EQ(d.pos(), there);
}

// The coat, the scene's prop and the cat itself follow their settings from
// the next tick on.
TEST_F(JorvDirectorTest, TheCatFollowsItsSettings) {
    host.scene = BackdropScene::rain;
    JorvDirector& d = make();
    settleAtHome();
    ASSERT_EQ(d.sprite().prop(), BackdropScene::rain);
    const struct {
        const char* name;
        std::function<void(Preferences&)> change;
        std::function<bool()> shows;
    } cases[] = {
        {"another coat", [](Preferences& p) { p.jorvCoat = QStringLiteral("tuxedo"); },
         [&] { return d.sprite().coatName() == QStringLiteral("tuxedo"); }},
        {"no reactions to the backdrop", [](Preferences& p) { p.backdropReactions = false; },
         [&] { return d.sprite().prop() == BackdropScene::none; }},
        {"reactions again", [](Preferences& p) { p.backdropReactions = true; },
         [&] { return d.sprite().prop() == BackdropScene::rain; }},
        {"switched off", [](Preferences& p) { p.showJorv = false; }, [&] { return !d.visible(); }},
        {"on again", [](Preferences& p) { p.showJorv = true; }, [&] { return d.visible(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.shows());
        store->updateSettings(c.change);
        run(0.5);
        EXPECT_TRUE(c.shows());
    }
}

TEST_F(JorvDirectorTest, ACatSwitchedOffRestsItsTimerUntilTheSettingComesBack) {
    JorvDirector& d = make();
    settleAtHome();
    d.hideJorv();
    run(1);
    ASSERT_FALSE(d.window().isVisible());
    // Faded out, nothing is left to look at on a clock.
    EXPECT_FALSE(frame->active);
    const int fires = frame->fires;
    run(10);
    EXPECT_EQ(frame->fires, fires);
    // Another setting wakes it only to find it still off.
    store->updateSettings([](Preferences& p) { p.jorvCoat = QStringLiteral("tuxedo"); });
    run(1);
    EXPECT_FALSE(frame->active);
    EXPECT_FALSE(d.window().isVisible());

    store->updateSettings([](Preferences& p) { p.showJorv = true; });
    EXPECT_TRUE(frame->active);
    run(1);
    EXPECT_TRUE(d.window().isVisible());
    EXPECT_TRUE(d.visible());
}

TEST_F(JorvDirectorTest, PausesWithThePowerMonitorAndUsesTheSlowerFastPaceInLowPower) {
    JorvDirector& d = make();
    settleAtHome();
    ASSERT_TRUE(d.sprite().timerRunning());

    host.isPaused = true;
    d.powerChanged();
    EXPECT_FALSE(d.sprite().timerRunning());
    host.side = Side::left; // nothing moves while paused
    run(3);
    EXPECT_EQ(d.pace(), Pace::dormant);
    EXPECT_NEAR(frame->interval, 0.5, 1e-9);
    EXPECT_EQ(d.homeSide(), Side::right);
    EXPECT_NEAR(d.pos().x(), rightSpot, 1e-9);

    host.isPaused = false;
    host.lowPower = true;
    d.powerChanged();
    EXPECT_TRUE(d.sprite().timerRunning());
    EXPECT_EQ(d.sprite().frameRate(), 2);
    run(0.5);
    run(1.5);
    EXPECT_EQ(d.homeSide(), Side::left);
    EXPECT_EQ(d.pace(), Pace::fast);
    EXPECT_NEAR(frame->interval, 1.0 / 30, 1e-9);
}

// --- dragging -------------------------------------------------------------------

TEST_F(JorvDirectorTest, ADraggedCatHangsFromThePointerAboveOrdinaryWindows) {
    JorvDirector& d = make();
    settleAtHome();

    d.dragBegan();
    EXPECT_TRUE(d.dragging());
    EXPECT_EQ(d.sprite().mood(), JorvMood::held);
    EXPECT_EQ(windowLevel(d.window()), WindowLevel::floating);
    EXPECT_EQ(d.pace(), Pace::fast);
    d.dragMoved(QPointF(500, 400));
    EXPECT_EQ(windowFrame(), QRect(462, 392, 76, 57));
    // Frames change nothing during the drag, whatever the brain says.
    store->setPomodoro(Pomodoro::rest(clock.now(), clock.now().addSecs(300)));
    run(1);
    EXPECT_EQ(d.sprite().mood(), JorvMood::held);
    EXPECT_EQ(windowFrame(), QRect(462, 392, 76, 57));
    EXPECT_EQ(d.pace(), Pace::fast);
}

TEST_F(JorvDirectorTest, ADropNearTheNotchSendsTheCatHomeOnThatSide) {
    struct Case {
        QPointF drop;
        bool home;
        Side side;
    };
    // Home within 110 points of the top and 160 beyond the strip's edge (98).
    const Case cases[] = {
        {{720 + 98 + 150, 100}, true, Side::right},
        {{720 - 98 - 159, 109}, true, Side::left},
        {{720 + 259, 50}, false, Side::right},
        {{720, 111}, false, Side::right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop.x());
        host.roamingWrites = 0;
        JorvDirector& d = make();
        d.dragBegan();
        d.dragMoved(c.drop);
        d.dragEnded(c.drop);
        EXPECT_FALSE(d.dragging());
        EXPECT_EQ(host.roamingWrites, 1);
        if (c.home) {
            EXPECT_EQ(d.mode(), Mode::home);
            EXPECT_FALSE(host.roaming);
            EXPECT_EQ(d.homeSide(), c.side);
            EXPECT_EQ(d.pos(), QPointF(c.drop.x(), baseline));
            EXPECT_EQ(windowLevel(d.window()), WindowLevel::mascot);
            EXPECT_EQ(windowFrame().size(), QSize(48, 36));
        } else {
            EXPECT_EQ(d.mode(), Mode::roam);
            EXPECT_TRUE(host.roaming);
            EXPECT_EQ(windowLevel(d.window()), WindowLevel::floating);
            EXPECT_EQ(d.pos(), QPointF(c.drop.x(), c.drop.y() + 49));
        }
    }
}

TEST_F(JorvDirectorTest, ADropBehindTheStripBringsTheCatOutOnItsSide) {
    JorvDirector& d = make();
    d.dragBegan();
    d.dragEnded(QPointF(700, 20));
    EXPECT_EQ(d.homeSide(), Side::left);
    EXPECT_EQ(d.pos(), QPointF(720 - 98 - 48, baseline));
    d.settleHome(QPointF(1439, 20)); // at the screen's edge: kept a cat's width inside
    EXPECT_EQ(d.pos(), QPointF(1440 - 48, baseline));
}

TEST_F(JorvDirectorTest, ADropAwayRoamsFromThereAfterFourSecondsOfRest) {
    JorvDirector& d = make();
    run(0.25);
    d.dragBegan();
    host.pointerAt = QPointF(100, 600); // far enough not to be swatted
    d.dragMoved(QPointF(1439, 895));    // off the work area: clamped into it
    d.dragEnded(QPointF(1439, 895));
    EXPECT_EQ(d.pos(), QPointF(1440 - 38, 900));
    EXPECT_FALSE(d.roamTarget());

    run(3.9);
    EXPECT_FALSE(d.roamTarget());
    EXPECT_EQ(d.roamLegs(), 0);
    EXPECT_EQ(d.sprite().mood(), JorvMood::peeking); // resting, not yet 25 s
    EXPECT_EQ(d.pace(), Pace::idle);
    run(0.25);
    EXPECT_EQ(d.roamLegs(), 1);
    ASSERT_TRUE(d.roamTarget());
    // Angle π, radius 220, kept inside the work area less its margins.
    EXPECT_NEAR(d.roamTarget()->x(), 1402 - 220, 1e-6);
    EXPECT_EQ(d.roamTarget()->y(), 900 - 4);
    EXPECT_EQ(d.sprite().mood(), JorvMood::walking);
    EXPECT_EQ(d.pace(), Pace::fast);
}

// --- roaming --------------------------------------------------------------------

TEST_F(JorvDirectorTest, RoamsTwoRandomLegsThenClosesInOnHomeAndSettlesThere) {
    JorvDirector& d = make();
    settleAtHome();

    d.startRoam();
    host.side = Side::left; // where the pointer will be when the cat comes home
    EXPECT_EQ(d.mode(), Mode::roam);
    EXPECT_TRUE(host.roaming);
    EXPECT_EQ(windowLevel(d.window()), WindowLevel::floating);
    EXPECT_EQ(d.pos(), QPointF(rightSpot, 38 + 57 + 20));
    ASSERT_TRUE(d.roamTarget());
    EXPECT_EQ(*d.roamTarget(), QPointF(720, 38 + 431)); // the work area's middle, no jitter
    EXPECT_EQ(d.roamLegs(), 0);

    // 48 points a second toward the target.
    run(0.25);
    const QPointF p0 = d.pos();
    run(1);
    EXPECT_NEAR(std::hypot(d.pos().x() - p0.x(), d.pos().y() - p0.y()), 48, 0.5);

    // Arrived: rests 3 to 7 s (5 here), then a leg at angle π and radius 220.
    ASSERT_TRUE(runUntil([&] { return !d.roamTarget(); }, 20));
    EXPECT_NEAR(d.pos().x(), 720, 2);
    const QPointF arrived = d.pos();
    run(4.8);
    EXPECT_FALSE(d.roamTarget());
    run(0.5);
    ASSERT_TRUE(d.roamTarget());
    EXPECT_EQ(d.roamLegs(), 1);
    EXPECT_NEAR(d.roamTarget()->x(), arrived.x() - 220, 1e-6);
    EXPECT_NEAR(d.roamTarget()->y(), arrived.y(), 1e-6);

    // Later legs close 45 % of the way home until it is within 160 points.
    std::vector<QPointF> targets;
    ASSERT_TRUE(runUntil(
        [&] {
            if (d.roamTarget() && (targets.empty() || targets.back() != *d.roamTarget()))
                targets.push_back(*d.roamTarget());
            return d.mode() == Mode::home;
        },
        120));
    EXPECT_FALSE(host.roaming);
    EXPECT_EQ(windowLevel(d.window()), WindowLevel::mascot);
    EXPECT_EQ(d.homeSide(), Side::left);
    ASSERT_GE(targets.size(), 3u);
    EXPECT_EQ(targets.back(), QPointF(720 - 98 - 48, baseline)); // the home spot on the left
    EXPECT_GE(d.roamLegs(), 3);
    // Settled home, it eases onto its exact spot.
    ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle; }, 10));
    EXPECT_NEAR(d.pos().x(), leftSpot, 1e-9);
    EXPECT_EQ(windowFrame().size(), QSize(48, 36));
}

TEST_F(JorvDirectorTest, SwatsAtANearbyPointerWhileIdleButNotWhileBusy) {
    JorvDirector& d = make();
    run(0.25);
    d.dragBegan();
    d.dragMoved(QPointF(400, 400));
    d.dragEnded(QPointF(400, 400));
    const QPointF middle(d.pos().x(), d.pos().y() - 28.5);

    host.pointerAt = middle + QPointF(-94, 0);
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::swat);
    EXPECT_FALSE(d.sprite().facingRight());
    EXPECT_EQ(d.pace(), Pace::fast);
    EXPECT_NEAR(frame->interval, 0.025, 1e-9);

    // The pointer leaves: 0.8 s of swatting, then a rest of at least 1.2 s.
    host.pointerAt = QPointF(1430, 890);
    run(0.75);
    EXPECT_EQ(d.sprite().mood(), JorvMood::swat);
    run(0.2);
    EXPECT_EQ(d.sprite().mood(), JorvMood::peeking);
    EXPECT_EQ(d.pace(), Pace::idle);

    // A typing cat neither swats nor picks a leg.
    const QUuid task = addTodayTask(QStringLiteral("Deep work"));
    store->start(task);
    host.pointerAt = middle + QPointF(10, 0);
    run(10);
    EXPECT_EQ(d.sprite().mood(), JorvMood::typing);
    EXPECT_FALSE(d.roamTarget());
    EXPECT_EQ(d.roamLegs(), 0);
    EXPECT_EQ(d.pace(), Pace::idle);
}

TEST_F(JorvDirectorTest, ABusyMoodCutsARandomLegShortWhereTheCatIs) {
    JorvDirector& d = make();
    run(0.25);
    d.startRoam();
    run(1);
    ASSERT_TRUE(d.roamTarget());
    const QUuid task = addTodayTask(QStringLiteral("Deep work"));
    store->start(task);
    run(0.25);
    const QPointF stopped = d.pos();
    EXPECT_FALSE(d.roamTarget());
    EXPECT_EQ(d.sprite().mood(), JorvMood::typing);
    run(10);
    EXPECT_EQ(d.pos(), stopped);
}

TEST_F(JorvDirectorTest, ARoamingCatStaysOutWhileThePanelIsOpen) {
    JorvDirector& d = make();
    run(0.25);
    d.startRoam();
    host.isExpanded = true;
    run(1);
    EXPECT_TRUE(d.visible());
    d.settleHome();
    run(0.25);
    EXPECT_FALSE(d.visible());
}

TEST_F(JorvDirectorTest, ADoubleClickOrTheMenuSendsTheCatHome) {
    JorvDirector& d = make();
    run(0.25);

    std::unique_ptr<QMenu> menu = d.buildMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Let Jorv roam"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Hide Jorv"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(d.mode(), Mode::roam);
    EXPECT_TRUE(host.roaming);

    menu = d.buildMenu();
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Send Jorv home"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(d.mode(), Mode::home);
    EXPECT_FALSE(host.roaming);

    d.startRoam();
    run(2);
    const double x = d.pos().x();
    d.settleHome(); // as a double click does
    EXPECT_EQ(d.mode(), Mode::home);
    EXPECT_EQ(d.pos(), QPointF(x, baseline));

    menu = d.buildMenu();
    menu->actions()[1]->trigger();
    EXPECT_FALSE(store->settings().showJorv);
    run(0.25);
    EXPECT_FALSE(d.visible());
}

TEST(ActionItemTest, RunsItsHandlerWhenChosen) {
    int runs = 0;
    ActionItem item(QStringLiteral("Pet"), [&] { ++runs; });
    EXPECT_EQ(item.text(), QStringLiteral("Pet"));
    item.trigger();
    item.run();
    EXPECT_EQ(runs, 2);
    ActionItem empty(QStringLiteral("Nothing"), nullptr);
    empty.trigger();
}

// --- the brain's inputs from the store ------------------------------------------

TEST_F(JorvDirectorTest, FillsTheBrainsInputsFromTheStore) {
    JorvBrainInput input = brainInput(*store, true, false, true);
    EXPECT_TRUE(input.showJorv);
    EXPECT_TRUE(input.expanded);
    EXPECT_FALSE(input.hiddenForFullscreen);
    EXPECT_TRUE(input.roaming);
    EXPECT_FALSE(input.todayTasksEmpty);
    EXPECT_FALSE(input.runningEntryStart);
    EXPECT_EQ(brain(input, clock.now()), JorvMood::sleeping);

    const QUuid task = store->tasks().first().id;
    store->start(task);
    store->setCelebrateAt(clock.now());
    input = brainInput(*store, false, true, false);
    ASSERT_TRUE(input.runningEntryStart);
    EXPECT_EQ(*input.runningEntryStart, clock.now());
    EXPECT_EQ(input.celebrateAt, clock.now());
    EXPECT_TRUE(input.hiddenForFullscreen);

    store->updateSettings([](Preferences& p) { p.showJorv = false; });
    store->setTasks({});
    input = brainInput(*store, false, false, false);
    EXPECT_FALSE(input.showJorv);
    EXPECT_TRUE(input.todayTasksEmpty);
}

// The cat reads the Today list as the store has it at each frame: confused
// once the last of today's tasks is gone, asleep again when one comes back,
// and asleep at midnight when a task set for the next day comes due, with
// nothing changed in the store.
TEST_F(JorvDirectorTest, FollowsTheTodayListThroughItsChangesAndAcrossMidnight) {
    JorvDirector& d = make();
    settleAtHome();
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);

    store->setTasks({});
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::confused);
    addTodayTask(QStringLiteral("Call back"));
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);
    const QUuid task = store->tasks().first().id;
    store->deleteTask(task);
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::confused);

    store->setTasks({JorvTask::make(QStringLiteral("Tomorrow's"), store->tomorrow(), clock.now())});
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::confused);
    elapsed += double(clock.now().msecsTo(store->tomorrow())) / 1000.0;
    run(0.25);
    EXPECT_EQ(d.sprite().mood(), JorvMood::sleeping);
}

// --- redraw rate ----------------------------------------------------------------

// The director's frames at home and the sprite's own timer together: with
// the cat idle beside the notch and nothing animating, the sprite is painted
// no more often than its mood's rate, in either power mode.
TEST_F(JorvDirectorTest, AnIdleCatAtHomeRedrawsNoFasterThanItsMoodsRate) {
    struct Case {
        bool tasks;
        bool lowPower;
        JorvMood mood;
    };
    for (const Case& c : {Case{true, false, JorvMood::sleeping}, Case{false, false, JorvMood::confused},
                          Case{true, true, JorvMood::sleeping}, Case{false, true, JorvMood::confused}}) {
        SCOPED_TRACE(std::string(c.tasks ? "tasks" : "no tasks") + (c.lowPower ? ", low power" : ""));
        if (!c.tasks)
            store->setTasks({});
        else if (store->tasks().isEmpty())
            addTodayTask(QStringLiteral("Write the report"));
        host.lowPower = c.lowPower;
        deliverPaints = false;
        JorvDirector& d = make();
        ASSERT_TRUE(runUntil([&] { return d.pace() == Pace::idle && opacity() == 1.0; }, 5));
        ASSERT_EQ(d.sprite().mood(), c.mood);
        settle();

        // The pointer wanders far from the cat: only the gaze changes.
        deliverPaints = true;
        counter.seen = 0;
        frame->fires = 0;
        const QRect still = windowFrame();
        for (int i = 0; i < 10; ++i) {
            host.pointerAt = QPointF(1000 + 30 * i, 500 + 20 * i);
            run(1);
        }
        const int rate = frameRate(c.mood, c.lowPower);
        EXPECT_LE(counter.seen, 10 * rate);
        EXPECT_GE(counter.seen, 10 * rate - 1); // and it does keep drawing
        EXPECT_NEAR(frame->fires, 40, 1);         // 4 still frames a second
        EXPECT_EQ(windowFrame(), still);
        EXPECT_EQ(d.pace(), Pace::idle);
    }
}

// A cat whose timer runs wears its late-night mask from 01:00 to 05:00 local
// time, from the first tick past either hour, in a zone a whole number of
// hours off UTC and in one that is not.
TEST(JorvDirectorLateNight, TheMaskComesAndGoesOnTheLocalHour) {
    for (const char* zoneName : {"Europe/Berlin", "Asia/Kathmandu"}) {
        SCOPED_TRACE(zoneName);
        StoreEnvironment env;
        ScopedCalendar zone{zoneName, QStringLiteral("en_GB")};
        const QTimeZone local(zoneName);
        const auto at = [&](int h, int m, int s, int ms = 0) {
            return QDateTime(QDate(2026, 3, 10), QTime(h, m, s, ms), local).toUTC();
        };
        env.clock.set(at(0, 40, 0));
        auto store = std::make_unique<Store>(env.services());
        const JorvTask task = JorvTask::make(QStringLiteral("Late"), store->today(), env.clock.now());
        store->setTasks({task});
        store->start(task.id);
        FakeHost host;
        FakeScreens screens;
        screens.change({FakeScreens::screen(QRectF(0, 0, 1440, 900), 38, QStringLiteral("main"))});
        JorvDirector::Options options;
        options.frameTicker = std::make_unique<FakeTicker>(std::make_shared<FakeTicker::State>());
        options.redrawTicker = std::make_unique<FakeTicker>(std::make_shared<FakeTicker::State>());
        JorvDirector director(*store, host, screens, env.clock, std::move(options));
        const struct {
            QDateTime now;
            bool masked;
        } ticks[] = {
            {at(0, 59, 59, 800), false}, {at(1, 0, 0, 50), true},   {at(3, 10, 0), true},
            {at(4, 59, 59, 900), true},  {at(5, 0, 0, 100), false}, {at(5, 20, 0), false},
        };
        for (const auto& t : ticks) {
            env.clock.set(t.now);
            director.tick(t.now);
            EXPECT_EQ(director.sprite().masked(), t.masked) << t.now.toString(Qt::ISODateWithMs).toStdString();
        }
        store->toggleTimer(task.id);
        director.tick(at(5, 30, 0));
        EXPECT_FALSE(director.sprite().masked());
        director.tick(at(2, 0, 0).addDays(1));
        EXPECT_FALSE(director.sprite().masked()) << "no timer, no mask";
    }
}

} // namespace
