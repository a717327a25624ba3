#include "app/NotchModel.h"

#include "StoreHarness.h"

#include <gtest/gtest.h>

using Tab = NotchModel::Tab;
using Activity = NotchModel::Activity;

namespace {

NotchMetrics notch198() {
    NotchMetrics m;
    m.width = 198;
    m.height = 32;
    m.hasNotch = true;
    return m;
}

// Feature values the tests switch on and off; the model reads them through
// its sources.
struct Features {
    bool musicPlaying = false;
    bool trackLoaded = false;
    bool lyrics = false;
    std::optional<QString> affirmation;
    QSizeF bannerSize{340, 52};
    bool reminderDue = false;
    Activity recorder = Activity::idle;
    Activity transcriber = Activity::idle;
    bool callOffered = false;
    bool backdrop = false;
    bool keepAwake = false;
    bool shelfJustAdded = false;
    int shelfItems = 0;
    bool lockPrompt = false;
    bool roomTimer = false;

    NotchModel::Sources sources() {
        NotchModel::Sources s;
        s.musicPlaying = [this] { return musicPlaying; };
        s.trackLoaded = [this] { return trackLoaded; };
        s.lyricsHaveLines = [this] { return lyrics; };
        s.affirmation = [this] { return affirmation; };
        s.affirmationBannerSize = [this](const QString&) { return bannerSize; };
        s.reminderDue = [this] { return reminderDue; };
        s.recorder = [this] { return recorder; };
        s.transcriber = [this] { return transcriber; };
        s.callOffered = [this] { return callOffered; };
        s.backdropShowsInNotch = [this] { return backdrop; };
        s.keepAwakeOn = [this] { return keepAwake; };
        s.shelfJustAdded = [this] { return shelfJustAdded; };
        s.shelfItemCount = [this] { return shelfItems; };
        s.lockPromptShown = [this] { return lockPrompt; };
        s.roomTimerShown = [this] { return roomTimer; };
        return s;
    }
};

class NotchModelTest : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    Features f;
    NotchModel model{*store, notch198(), h.clock, f.sources()};

    void settings(const std::function<void(Preferences&)>& change) { store->updateSettings(change); }
};

} // namespace

TEST(NotchModelTabs, TwentyOneTabsInOrderWithTheirNamesAsRawValues) {
    const QStringList names = {"today", "media",    "backdrop", "reminders", "affirmations", "shelf",
                               "notes", "record",   "snap",     "meetings",  "usage",        "ai",
                               "disk",  "displays", "stats",    "clipboard", "passwords",    "message",
                               "n2n",   "prompter", "settings"};
    const QList<Tab>& tabs = NotchModel::allTabs();
    ASSERT_EQ(tabs.size(), 21);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(NotchModel::tabRaw(tabs[i]), names[i]);
        EXPECT_EQ(NotchModel::tabFromRaw(names[i]), tabs[i]);
    }
    EXPECT_EQ(NotchModel::tabFromRaw(u"Today"), std::nullopt);
    EXPECT_EQ(NotchModel::tabFromRaw(u" today"), std::nullopt);
    EXPECT_EQ(NotchModel::tabFromRaw(u""), std::nullopt);
}

TEST_F(NotchModelTest, StartsClosedOnTodayWithTheSettingsPrompterSize) {
    settings([](Preferences& p) {
        p.prompterWidth = 300;
        p.prompterHeight = 100;
    });
    NotchModel fresh(*store, notch198(), h.clock);
    EXPECT_FALSE(fresh.expanded());
    EXPECT_EQ(fresh.tab(), Tab::today);
    EXPECT_EQ(fresh.settingsPane(), "general");
    EXPECT_EQ(fresh.jorvSide(), NotchModel::Side::right);
    // Taken unclamped.
    EXPECT_EQ(fresh.prompterSize(), QSizeF(300, 100));
}

TEST_F(NotchModelTest, ANewerToastReplacesTheTextAndRestartsTheLifetime) {
    int changes = 0;
    QObject::connect(&model, &NotchModel::toastChanged, [&] { ++changes; });
    model.toast("first");
    EXPECT_EQ(model.toast(), "first");
    h.clock.advance(1.0);
    model.toast("second");
    EXPECT_EQ(model.toast(), "second");

    // 2.2 s after the first call the second one still shows.
    h.clock.advance(1.2);
    model.expireToast();
    EXPECT_EQ(model.toast(), "second");
    h.clock.advance(0.99);
    model.expireToast();
    EXPECT_EQ(model.toast(), "second");
    h.clock.advance(0.01);
    model.expireToast();
    EXPECT_EQ(model.toast(), std::nullopt);
    EXPECT_EQ(changes, 3);
}

TEST(NotchModelToast, TheToastTimerClearsTheLineAfterItsLifetime) {
    StoreHarness h;
    auto store = h.makeStore();
    NotchModel model(*store, notch198(), Clock::system());
    QElapsedTimer elapsed;
    elapsed.start();
    model.toast("Saved");
    ASSERT_TRUE(spinUntil([&] { return !model.toast(); }, 5000));
    EXPECT_GE(elapsed.elapsed(), 2150);
}

TEST_F(NotchModelTest, ExpandWithoutATabOpensMediaOnlyWhenNothingHoldsTheCurrentPage) {
    struct Case {
        const char* name;
        bool expanded;
        bool music;
        Tab tab;
        bool detail;
        Tab expected;
    };
    const Case cases[] = {
        {"music on a plain tab", false, true, Tab::stats, false, Tab::media},
        {"no music", false, false, Tab::stats, false, Tab::stats},
        {"settings keeps its page", false, true, Tab::settings, false, Tab::settings},
        {"prompter keeps its page", false, true, Tab::prompter, false, Tab::prompter},
        {"record keeps its page", false, true, Tab::record, false, Tab::record},
        {"meetings keeps its page", false, true, Tab::meetings, false, Tab::meetings},
        {"n2n keeps its page", false, true, Tab::n2n, false, Tab::n2n},
        {"passwords keeps its page", false, true, Tab::passwords, false, Tab::passwords},
        {"an open task detail", false, true, Tab::today, true, Tab::today},
        {"already open", true, true, Tab::stats, false, Tab::stats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.collapse();
        if (c.expanded)
            model.expand(c.tab);
        model.setTab(c.tab);
        model.setDetailTaskID(c.detail ? std::optional(QUuid::createUuid()) : std::nullopt);
        f.musicPlaying = c.music;
        model.expand();
        EXPECT_TRUE(model.expanded());
        EXPECT_EQ(model.tab(), c.expected);
    }
}

TEST_F(NotchModelTest, ExpandingOnAnotherTabClosesTheTaskDetailButTodayKeepsIt) {
    const QUuid detail = QUuid::createUuid();
    model.setDetailTaskID(detail);
    model.expand(Tab::today);
    EXPECT_EQ(model.detailTaskID(), detail);
    model.expand(Tab::shelf);
    EXPECT_EQ(model.tab(), Tab::shelf);
    EXPECT_EQ(model.detailTaskID(), std::nullopt);
}

TEST_F(NotchModelTest, CollapseSuppressesHoverOnlyWhenItClosesAnOpenPanel) {
    model.collapse();
    EXPECT_FALSE(model.suppressHover());

    int changes = 0;
    QObject::connect(&model, &NotchModel::expandedChanged, [&] { ++changes; });
    model.expand(Tab::stats);
    model.expand(); // re-asserting changes nothing
    model.collapse();
    EXPECT_FALSE(model.expanded());
    EXPECT_TRUE(model.suppressHover());
    EXPECT_EQ(changes, 2);

    model.setSuppressHover(false);
    model.collapse();
    EXPECT_FALSE(model.suppressHover());
}

TEST_F(NotchModelTest, ToggleClosesOnItsOwnTabAndOpensOrSwitchesOtherwise) {
    model.toggle(Tab::clipboard);
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(model.tab(), Tab::clipboard);
    model.toggle(Tab::clipboard);
    EXPECT_FALSE(model.expanded());

    model.expand(Tab::stats);
    model.toggle(Tab::clipboard);
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(model.tab(), Tab::clipboard);
}

TEST_F(NotchModelTest, EachItemUnderTheCollapsedNotchAddsItsHeightAndRaisesTheWidth) {
    struct Case {
        const char* name;
        std::function<void()> on;
        NotchModel::Peek expected;
    };
    const Case cases[] = {
        {"message sign",
         [&] {
             settings([](Preferences& p) {
                 p.messageOn = true;
                 p.messageText = "Hi";
             });
         },
         {30, 460}},
        {"soft affirmation", [&] { f.affirmation = "Breathe"; }, {52, 340}},
        {"led affirmation",
         [&] {
             f.affirmation = "Breathe";
             settings([](Preferences& p) { p.affirmationStyle = "led"; });
         },
         {30, 460}},
        {"lyrics",
         [&] {
             f.musicPlaying = f.lyrics = true;
             settings([](Preferences& p) { p.lyricsInNotch = true; });
         },
         {28, 440}},
        {"lyrics while paused",
         [&] {
             f.lyrics = true;
             settings([](Preferences& p) { p.lyricsInNotch = true; });
         },
         {0, 0}},
        {"due reminder", [&] { f.reminderDue = true; }, {40, 400}},
        {"toast", [&] { model.toast("Saved"); }, {32, 300}},
        {"lock prompt", [&] { f.lockPrompt = true; }, {118, 260}},
        {"recorder countdown", [&] { f.recorder = Activity::busy; }, {40, 320}},
        {"recorder recording", [&] { f.recorder = Activity::live; }, {40, 320}},
        {"call offer", [&] { f.callOffered = true; }, {40, 440}},
        {"captions",
         [&] {
             f.transcriber = Activity::live;
             settings([](Preferences& p) { p.meetingCaptions = true; });
         },
         {30, 520}},
        {"captions off while live", [&] { f.transcriber = Activity::live; }, {0, 0}},
        {"toast and due reminder",
         [&] {
             model.toast("Saved");
             f.reminderDue = true;
         },
         {72, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f = Features{};
        model.setSources(f.sources());
        store->setSettings(Preferences{});
        h.clock.advance(10);
        model.expireToast();
        ASSERT_EQ(model.peekSize(), (NotchModel::Peek{0, 0}));
        c.on();
        EXPECT_EQ(model.peekSize(), c.expected);
    }
}

TEST_F(NotchModelTest, TheMessageSignIgnoresSpacesAndTabsButNotLineBreaks) {
    settings([](Preferences& p) {
        p.messageOn = true;
        p.messageText = " \t  ";
    });
    EXPECT_FALSE(model.showsMessage());
    settings([](Preferences& p) { p.messageText = "\n"; });
    EXPECT_TRUE(model.showsMessage());
    settings([](Preferences& p) { p.messageOn = false; });
    EXPECT_FALSE(model.showsMessage());
}

TEST_F(NotchModelTest, TheFirstMatchingWingRowWins) {
    struct Case {
        const char* name;
        std::function<void()> on;
        double width;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"recording", [&] { f.recorder = Activity::live; }, 84},
        {"recorder counting down", [&] { f.recorder = Activity::busy; }, 0},
        {"transcribing live", [&] { f.transcriber = Activity::live; }, 84},
        {"pomodoro", [&] { store->startFocus(); }, 92},
        {"running task and a track",
         [&] {
             store->start(StoreHarness::addTask(*store, "Write"));
             f.trackLoaded = true;
         },
         80},
        {"room timer", [&] { f.roomTimer = true; }, 80},
        {"track loaded", [&] { f.trackLoaded = true; }, 44},
        {"backdrop", [&] { f.backdrop = true; }, 44},
        {"keep awake", [&] { f.keepAwake = true; }, 50},
        {"shelf just added, empty", [&] { f.shelfJustAdded = true; }, 0},
        {"shelf just added one file",
         [&] {
             f.shelfJustAdded = true;
             f.shelfItems = 1;
         },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f = Features{};
        model.setSources(f.sources());
        store->stopPomodoro();
        store->closeRunning(h.clock.now());
        c.on();
        EXPECT_EQ(model.wingWidth(), c.width);
    }
}

TEST_F(NotchModelTest, CollapsedSizeCombinesWingsAndPeek) {
    // The sign and a toast under the notch, a running task beside it.
    settings([](Preferences& p) {
        p.messageOn = true;
        p.messageText = "Standup at ten";
    });
    model.toast("Started");
    store->start(StoreHarness::addTask(*store, "Write"));
    EXPECT_EQ(model.wingWidth(), 80);
    EXPECT_EQ(model.collapsedSize(), QSizeF(460, 94));
    EXPECT_EQ(model.panelSize(), QSizeF(460, 94));
    EXPECT_FALSE(model.isRoomy());

    // Without the wide sign the wings decide the width.
    settings([](Preferences& p) { p.messageOn = false; });
    EXPECT_EQ(model.collapsedSize(), QSizeF(358, 64));
}

TEST_F(NotchModelTest, ExpandedSizeDependsOnTheTab) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982));
    model.expand(Tab::today);
    EXPECT_EQ(model.panelSize(), QSizeF(760, 440));
    EXPECT_TRUE(model.isRoomy());

    model.setTab(Tab::n2n);
    EXPECT_EQ(model.expandedSize(), QSizeF(760, 440));
    model.setN2nWide(true);
    EXPECT_EQ(model.expandedSize(), QSizeF(1000, 580));

    model.setTab(Tab::prompter);
    model.setPrompterSize(QSizeF(300, 100));
    EXPECT_EQ(model.expandedSize(), QSizeF(520, 220));
    EXPECT_FALSE(model.isRoomy());
}

TEST_F(NotchModelTest, PaneSizesAreClampedToTheScreenAndTheFloors) {
    struct Case {
        const char* name;
        QRectF screen;
        QSizeF requested;
        QSizeF expected;
    };
    const Case cases[] = {
        {"floors", {0, 0, 1512, 982}, {300, 100}, {520, 220}},
        {"screen caps", {0, 0, 1512, 982}, {2000, 2000}, {1400, 982 * 0.85}},
        {"no screen yet", {}, {2000, 2000}, {1400, 860}},
        {"the cap wins over the floor", {0, 0, 500, 400}, {300, 100}, {460, 220}},
        {"within bounds", {0, 0, 1920, 1080}, {900, 500}, {900, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setScreenFrame(c.screen);
        const QSizeF got = model.clampPaneSize(c.requested);
        EXPECT_DOUBLE_EQ(got.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(got.height(), c.expected.height());
    }
}

TEST_F(NotchModelTest, CommittingThePrompterSizeWritesTheClampedSizeIntoTheSettings) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982));
    model.setPrompterSize(QSizeF(2000, 100));
    model.commitPrompterSize();
    EXPECT_EQ(model.prompterSize(), QSizeF(1400, 220));
    EXPECT_EQ(store->settings().prompterWidth, 1400);
    EXPECT_EQ(store->settings().prompterHeight, 220);
    EXPECT_TRUE(store->isSavePending());
}

TEST_F(NotchModelTest, TheMascotSideHasADeadBandAroundTheMiddle) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982)); // middle at 756
    model.updateLook(QPointF(756 - 40, 300));
    EXPECT_EQ(model.jorvSide(), NotchModel::Side::right);
    model.updateLook(QPointF(756 - 40.5, 300));
    EXPECT_EQ(model.jorvSide(), NotchModel::Side::left);
    model.updateLook(QPointF(756 + 40, 300));
    EXPECT_EQ(model.jorvSide(), NotchModel::Side::left);
    model.updateLook(QPointF(756 + 41, 300));
    EXPECT_EQ(model.jorvSide(), NotchModel::Side::right);
}

TEST_F(NotchModelTest, TheGazeIsAUnitVectorFarAwayShorterCloseAndPointsDown) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982));
    // Collapsed, nothing beside the notch: the anchor on the right side is
    // 198 / 2 + 24 right of the middle, half the notch height down.
    const QPointF anchor(756 + 99 + 24, 16);

    model.updateLook(anchor + QPointF(0, 400));
    EXPECT_NEAR(model.look().x(), 0, 1e-9);
    EXPECT_NEAR(model.look().y(), 1, 1e-9); // below the cat: looks down
    EXPECT_FALSE(model.jorvNear());

    model.updateLook(anchor + QPointF(30, 0));
    EXPECT_NEAR(model.look().x(), 0.5, 1e-9);
    EXPECT_TRUE(model.jorvNear());

    model.updateLook(anchor + QPointF(0.5, 0));
    EXPECT_EQ(model.look(), QPointF(0, 0));

    // Open, the anchor sits 60 points in from the panel's left edge.
    model.expand(Tab::today);
    model.updateLook(QPointF(756 - 380 + 60 - 100, 16));
    EXPECT_NEAR(model.look().x(), -1, 1e-9);
}

TEST_F(NotchModelTest, WithTheMascotOffTheGazeKeepsItsLastValues) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982));
    model.updateLook(QPointF(100, 300));
    const QPointF look = model.look();
    settings([](Preferences& p) { p.showJorv = false; });
    model.updateLook(QPointF(1400, 20));
    EXPECT_EQ(model.look(), look);
    EXPECT_EQ(model.jorvSide(), NotchModel::Side::left);
}

TEST_F(NotchModelTest, WithoutAScreenFrameTheGazeIsLeftAlone) {
    model.updateLook(QPointF(10, 10));
    EXPECT_EQ(model.look(), QPointF(0, 0));
    EXPECT_FALSE(model.jorvNear());
}
