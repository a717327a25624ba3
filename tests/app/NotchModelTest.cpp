/*
 * Checks how the notch model picks its tab, its toast, its size and the mascot's gaze from the
 * settings, the feature models and a clock. Most tests share a fixture in which one hand-driven
 * clock feeds the store, the features and the model, so time moves when a test advances it. A test
 * switches a feature or a setting on and then asks the model, with no event loop in between. The
 * larger tests run a table of cases against one model, so each pass first undoes what the previous
 * row left behind.
 */
#include "tool/NotchModel.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "support/TestModels.h"
#include "app/CollapsedNotchView.h"
#include "app/NotchTools.h"
#include "support/BackdropDriver.h"
#include "support/FakeDisplayInhibitor.h"

#include <gtest/gtest.h>

using Tab = NotchModel::Tab;

namespace {

// The feature models the tests switch on and off; the model reads them
// through the tool registry.
struct Features {
    // Declared first because the members below are built on it: the backdrop driver takes its
    // backdrop, and the constructor registers the rest with it.
    TestModels models;
    BackdropDriver backdrop{models.backdrop};
    FakeDisplayInhibitor inhibitor;
    KeepAwake keepAwake;
    bool lyrics = false;
    std::optional<QString> affirmation;
    // Handed out for any affirmation text. The soft affirmation row expects a peek of {52, 340}
    // from it, because Peek lists the height before the width.
    QSizeF bannerSize{340, 52};

    // The callbacks capture this and read the fields when they are called. A test can therefore
    // assign lyrics or affirmation later and the model sees it, but the object must stay where it
    // was built.
    explicit Features(const Clock& clock) : keepAwake(inhibitor, clock) {
        models.lend<KeepAwake>(&keepAwake);
        models.lyricsHaveLines = [this] { return lyrics; };
        models.affirmation = [this] { return affirmation; };
        models.affirmationBannerSize = [this](const QString&) { return bannerSize; };
    }

    // Returns the features to idle between table rows. The settings, the store's tasks and
    // pomodoro and the model's toast are not touched here, so a table that changes those clears
    // them itself.
    void reset() {
        models.recorder.setPhase(ScreenRecorder::Phase::idle());
        models.transcriber.setPhase(MeetingTranscriber::Phase::idle());
        models.transcriber.setOffer(std::nullopt);
        models.music.setTrack(std::nullopt);
        backdrop.play(false);
        models.shelf.setJustAdded(false);
        models.shelf.setItems({});
        models.lock.setLockPrompt(std::nullopt);
        models.rooms.setRoomTimer(std::nullopt);
        models.reminders.setDue(std::nullopt);
        keepAwake.set(KeepAwake::Mode::offMode());
        lyrics = false;
        affirmation.reset();
    }
    // With playing false there is still a track, a paused one; having no track at all is what
    // reset() gives.
    void track(bool playing) {
        models.music.setTrack(NowPlaying::Track{"Song", "Band", "Album", playing, "p"});
    }
    void record(const ScreenRecorder::Phase& phase) { models.recorder.setPhase(phase); }
    void transcribe() { models.transcriber.setPhase(MeetingTranscriber::Phase::live()); }
};

// Members are built in the order they are declared: the store needs the harness, the features need
// its clock, and the model refers to all three. They are destroyed in reverse, so the model goes
// before what it refers to.
class NotchModelTest : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    Features f{h.clock};
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, f.models, h.clock})};

    // Changes the stored preferences in place, so fields that the callback leaves alone keep their
    // values from earlier calls in the same test.
    void settings(const std::function<void(Preferences&)>& change) { store->updateSettings(change); }
};

} // namespace

TEST(NotchModelTabs, TwentyOneTabsInOrderWithTheirNamesAsRawValues) {
    const QStringList names = {"today", "media",    "backdrop", "reminders", "affirmations", "shelf",
                               "notes", "record",   "snap",     "meetings",  "usage",        "ai",
                               "disk",  "displays", "stats",    "clipboard", "passwords",    "message",
                               "n2n",   "prompter", "settings"};
    const QList<Tab>& tabs = NotchModel::allTabs();
    // Stops the test on a mismatch, since the loop below indexes names by the position in tabs.
    ASSERT_EQ(tabs.size(), 21);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(NotchModel::tabRaw(tabs[i]), names[i]);
        EXPECT_EQ(NotchModel::tabFromRaw(names[i]), tabs[i]);
    }
    // The lookup is exact: a capital letter, a leading space or an empty name gives no tab instead
    // of a near match.
    EXPECT_EQ(NotchModel::tabFromRaw(u"Today"), std::nullopt);
    EXPECT_EQ(NotchModel::tabFromRaw(u" today"), std::nullopt);
    EXPECT_EQ(NotchModel::tabFromRaw(u""), std::nullopt);
}

TEST_F(NotchModelTest, StartsClosedOnTodayWithTheSettingsPrompterSize) {
    // The fixture's model already exists by now, so the sizes are set first and a second model is
    // built to pick them up. 300 x 100 lies below the prompter's 520 x 220 floor, which shows
    // whether the constructor clamps.
    settings([](Preferences& p) {
        p.prompterWidth = 300;
        p.prompterHeight = 100;
    });
    NotchModel fresh(*store, testNotch(), h.clock);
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
    // The second toast is now 1.2 + 0.99 = 2.19 s old, just short of its 2.2 s.
    h.clock.advance(0.99);
    model.expireToast();
    EXPECT_EQ(model.toast(), "second");
    // At 2.20 s the limit itself counts as expired.
    h.clock.advance(0.01);
    model.expireToast();
    EXPECT_EQ(model.toast(), std::nullopt);
    // One change for each toast and one for the clearing; the two early expireToast() calls emit
    // nothing.
    EXPECT_EQ(changes, 3);
}

TEST(NotchModelToast, TheToastTimerClearsTheLineAfterItsLifetime) {
    StoreHarness h;
    auto store = h.makeStore();
    // Uses the real clock, because here the model's own timer has to fire without a call to
    // expireToast().
    NotchModel model(*store, testNotch(), Clock::system());
    QElapsedTimer elapsed;
    elapsed.start();
    model.toast("Saved");
    ASSERT_TRUE(spinUntil([&] { return !model.toast(); }, 5000));
    // The bound is 50 ms under the 2.2 s lifetime, which leaves room for a timer that fires
    // slightly early.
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
    // All rows but the second have music playing, so a tab that stays put does so because of the
    // page, the open detail or the panel being open already, not for lack of a track.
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
        // The model is shared by all rows, so the panel is closed again before a row sets its own
        // state.
        model.collapse();
        if (c.expanded)
            model.expand(c.tab);
        // Sets the tab without opening the panel, which gives a closed panel a remembered page for
        // expand() to keep or replace.
        model.setTab(c.tab);
        model.setDetailTaskID(c.detail ? std::optional(QUuid::createUuid()) : std::nullopt);
        if (c.music)
            f.track(true);
        else
            f.reset();
        // For the row that is already open this is a second expand(), which must not jump to media
        // although a track is playing.
        model.expand();
        EXPECT_TRUE(model.expanded());
        EXPECT_EQ(model.tab(), c.expected);
    }
}

TEST_F(NotchModelTest, ExpandingOnAnotherTabClosesTheTaskDetailButTodayKeepsIt) {
    const QUuid detail = QUuid::createUuid();
    model.setDetailTaskID(detail);
    // The detail belongs to Today, so naming that tab keeps it, while opening the shelf below
    // drops it.
    model.expand(Tab::today);
    EXPECT_EQ(model.detailTaskID(), detail);
    model.expand(Tab::shelf);
    EXPECT_EQ(model.tab(), Tab::shelf);
    EXPECT_EQ(model.detailTaskID(), std::nullopt);
}

TEST_F(NotchModelTest, CollapseSuppressesHoverOnlyWhenItClosesAnOpenPanel) {
    // Nothing was open, so there is no closing for the hover to be held back after.
    model.collapse();
    EXPECT_FALSE(model.suppressHover());

    int changes = 0;
    QObject::connect(&model, &NotchModel::expandedChanged, [&] { ++changes; });
    model.expand(Tab::stats);
    model.expand(); // re-asserting changes nothing
    model.collapse();
    EXPECT_FALSE(model.expanded());
    EXPECT_TRUE(model.suppressHover());
    // One change for opening and one for closing.
    EXPECT_EQ(changes, 2);

    // With the flag cleared by hand and the panel closed, another collapse() must not raise it
    // again.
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

    // An open panel on a different tab is switched, not closed: stats gives way to clipboard and
    // expanded() stays true.
    model.expand(Tab::stats);
    model.toggle(Tab::clipboard);
    EXPECT_TRUE(model.expanded());
    EXPECT_EQ(model.tab(), Tab::clipboard);
}

// Heights add up while the widest item sets the width. A toast {32, 300} with a due reminder {40,
// 400} gives 32 + 40 = 72 high and 400 wide.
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
             f.track(true);
             f.lyrics = true;
             settings([](Preferences& p) { p.lyricsInNotch = true; });
         },
         {28, 440}},
        {"lyrics while paused",
         [&] {
             // No track is set in this row. Having lyric lines and the setting switched on is not
             // enough to show them.
             f.lyrics = true;
             settings([](Preferences& p) { p.lyricsInNotch = true; });
         },
         {0, 0}},
        {"due reminder",
         [&] { f.models.reminders.setDue(Reminders::Due::health(Reminders::Kind::water)); },
         {40, 400}},
        {"toast", [&] { model.toast("Saved"); }, {32, 300}},
        {"lock prompt", [&] { f.models.lock.setLockPrompt(LockPrompt{}); }, {118, 260}},
        {"recorder countdown", [&] { f.record(ScreenRecorder::Phase::countdown(3)); }, {40, 320}},
        {"recorder recording", [&] { f.record(ScreenRecorder::Phase::recording()); }, {40, 320}},
        {"recorder saving", [&] { f.record(ScreenRecorder::Phase::saving()); }, {40, 320}},
        {"call offer",
         [&] {
             f.models.transcriber.setOffer(DetectedCall{"app", "Call", {}});
         },
         {40, 440}},
        {"captions",
         [&] {
             f.transcribe();
             settings([](Preferences& p) { p.meetingCaptions = true; });
         },
         {30, 520}},
        {"captions off while live", [&] { f.transcribe(); }, {0, 0}},
        {"toast and due reminder",
         [&] {
             model.toast("Saved");
             f.models.reminders.setDue(Reminders::Due::health(Reminders::Kind::water));
         },
         {72, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.reset();
        store->setSettings(Preferences{});
        // Ten seconds is well past the 2.2 s lifetime, so the next call clears a toast left by the
        // row before.
        h.clock.advance(10);
        model.expireToast();
        // Proves that the row starts from nothing. Without it, a leftover item would be blamed on
        // the row being tested.
        ASSERT_EQ(model.peekSize(), (NotchModel::Peek{0, 0}));
        c.on();
        EXPECT_EQ(model.peekSize(), c.expected);
    }
}

// A toast that says where a damaged file was kept must show its path: the
// line widens to its text, as far as the open panel's width.
TEST_F(NotchModelTest, TheToastLineWidensForALongTextUpToTheOpenPanelsWidth) {
    const QString notice = QStringLiteral(
        "Couldn't read your data \u2014 a copy was kept at /home/alexandra/.local/share/tallyo/jorv.unreadable.json");
    const double noticeWidth = CollapsedNotchView::toastLineWidth(notice);
    // These two checks place the notice strictly between the narrowest and widest line. The middle
    // case can then be told apart from both limits, whatever font the machine measures with.
    ASSERT_GT(noticeWidth, NotchModel::toastWidth);
    ASSERT_LT(noticeWidth, NotchModel::widestToast);
    const struct {
        const char* name;
        QString text;
        double width;
    } cases[] = {
        {"short", QStringLiteral("Saved"), NotchModel::toastWidth},
        {"a kept file's path", notice, noticeWidth},
        {"longer than the open panel", notice + notice, NotchModel::widestToast},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.toast(c.text);
        EXPECT_EQ(model.peekSize(), (NotchModel::Peek{32, c.width}));
        // Nothing sits beside the notch here, so the width is the toast's, or the notch's own if
        // that is larger.
        EXPECT_EQ(model.collapsedSize().width(), std::max(c.width, model.metrics().width));
    }
}

TEST_F(NotchModelTest, TheMessageSignIgnoresSpacesAndTabsButNotLineBreaks) {
    settings([](Preferences& p) {
        p.messageOn = true;
        p.messageText = " \t  ";
    });
    EXPECT_FALSE(model.showsMessage());
    // Changes the text alone; messageOn is still true from the first call.
    settings([](Preferences& p) { p.messageText = "\n"; });
    EXPECT_TRUE(model.showsMessage());
    settings([](Preferences& p) { p.messageOn = false; });
    EXPECT_FALSE(model.showsMessage());
}

// Rows are alternatives and their widths are not added. A recording with a pomodoro gives the
// recorder's 84, neither the pomodoro's 92 nor the sum of 176.
TEST_F(NotchModelTest, TheFirstMatchingWingRowWins) {
    struct Case {
        const char* name;
        std::function<void()> on;
        double width;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"recording", [&] { f.record(ScreenRecorder::Phase::recording()); }, 84},
        {"paused", [&] { f.record(ScreenRecorder::Phase::paused()); }, 84},
        {"recorder counting down", [&] { f.record(ScreenRecorder::Phase::countdown(3)); }, 0},
        {"transcribing live", [&] { f.transcribe(); }, 84},
        {"recording and a pomodoro",
         [&] {
             store->startFocus();
             f.record(ScreenRecorder::Phase::recording());
         },
         84},
        {"pomodoro", [&] { store->startFocus(); }, 92},
        {"running task and a track",
         [&] {
             store->start(StoreHarness::addTask(*store, "Write"));
             f.track(true);
         },
         80},
        {"room timer and a track",
         [&] {
             f.models.rooms.setRoomTimer(RoomTimer{"Standup", {}});
             f.track(false);
         },
         80},
        {"paused track", [&] { f.track(false); }, 44},
        {"backdrop", [&] { f.backdrop.play(true); }, 44},
        {"keep awake", [&] { f.keepAwake.set(KeepAwake::Mode::indefiniteMode()); }, 50},
        {"shelf just added, empty", [&] { f.models.shelf.setJustAdded(true); }, 0},
        {"shelf just added one file",
         [&] {
             // The same flag with an empty shelf gives 0 above, so the wing needs both the flag
             // and a file.
             f.models.shelf.setItems({{"/tmp/a.png"}});
             f.models.shelf.setJustAdded(true);
         },
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.reset();
        // The pomodoro and the running task live in the store, which f.reset() does not reach.
        // Left running, they would win over the later rows.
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
    // The notch is 198 x 32. Two wings make 198 + 2 * 80 = 358, but the sign's 460 is wider; the
    // height is 32 + 30 + 32 = 94.
    EXPECT_EQ(model.collapsedSize(), QSizeF(460, 94));
    EXPECT_EQ(model.panelSize(), QSizeF(460, 94));
    EXPECT_FALSE(model.isRoomy());

    // Without the wide sign the wings decide the width.
    settings([](Preferences& p) { p.messageOn = false; });
    // 358 from the wings now beats the toast's 300, and the height drops by the sign's 30 to 64.
    EXPECT_EQ(model.collapsedSize(), QSizeF(358, 64));
}

TEST_F(NotchModelTest, ExpandedSizeDependsOnTheTab) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982));
    model.expand(Tab::today);
    EXPECT_EQ(model.panelSize(), QSizeF(760, 440));
    EXPECT_TRUE(model.isRoomy());

    model.setTab(Tab::n2n);
    EXPECT_EQ(model.expandedSize(), QSizeF(760, 440));
    // The wide flag takes effect on the open tab at once, without expanding again.
    model.setN2nWide(true);
    EXPECT_EQ(model.expandedSize(), QSizeF(1000, 580));

    model.setTab(Tab::prompter);
    model.setPrompterSize(QSizeF(300, 100));
    // The stored 300 x 100 is raised to the floor when the size is read, not when it is set.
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
    // Height is capped at 0.85 of the screen or 860, whichever is less: 982 * 0.85 = 834.7. An
    // empty frame leaves the fixed 1400 x 860. On the 500 wide screen, 300 is first raised to 520
    // and then cut to 460, so the cap must be applied after the floor.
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
    // Both the model and the settings end up with the clamped pair: 2000 is cut to 1400 and 100 is
    // raised to 220.
    EXPECT_EQ(model.prompterSize(), QSizeF(1400, 220));
    EXPECT_EQ(store->settings().prompterWidth, 1400);
    EXPECT_EQ(store->settings().prompterHeight, 220);
    EXPECT_TRUE(store->isSavePending());
}

TEST_F(NotchModelTest, TheMascotSideHasADeadBandAroundTheMiddle) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982)); // middle at 756
    // The band runs from 716 to 796 with both ends included. A pointer inside it keeps the side it
    // had, so 716 leaves the mascot right, 715.5 moves it left, 796 keeps it left and 797 brings
    // it back. The order of these calls matters.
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

    // The anchor depends on the mascot's side. The closed-panel probes all lie near x = 879,
    // beyond the band's end at 796, so the side stays right.
    model.updateLook(anchor + QPointF(0, 400));
    EXPECT_NEAR(model.look().x(), 0, 1e-9);
    EXPECT_NEAR(model.look().y(), 1, 1e-9); // below the cat: looks down
    EXPECT_FALSE(model.jorvNear());

    // The gaze reaches full length at 60 points, so 30 points away gives 30 / 60 = 0.5.
    model.updateLook(anchor + QPointF(30, 0));
    EXPECT_NEAR(model.look().x(), 0.5, 1e-9);
    EXPECT_TRUE(model.jorvNear());

    // This close the gaze is exactly zero; scaling alone would leave about 0.008.
    model.updateLook(anchor + QPointF(0.5, 0));
    EXPECT_EQ(model.look(), QPointF(0, 0));

    // Open, the anchor sits 60 points in from the panel's left edge.
    model.expand(Tab::today);
    // The open panel is 760 wide, so its left edge is at 376 and the anchor at 436. The pointer is
    // at 336, 100 points to the left and level with it, which gives a full -1.
    model.updateLook(QPointF(756 - 380 + 60 - 100, 16));
    EXPECT_NEAR(model.look().x(), -1, 1e-9);
}

TEST_F(NotchModelTest, WithTheMascotOffTheGazeKeepsItsLastValues) {
    model.setScreenFrame(QRectF(0, 0, 1512, 982));
    model.updateLook(QPointF(100, 300));
    const QPointF look = model.look();
    settings([](Preferences& p) { p.showJorv = false; });
    // At x = 1400 the mascot would turn right if it were shown, so a side that is still left
    // proves the call was ignored.
    model.updateLook(QPointF(1400, 20));
    EXPECT_EQ(model.look(), look);
    EXPECT_EQ(model.jorvSide(), NotchModel::Side::left);
}

TEST_F(NotchModelTest, WithoutAScreenFrameTheGazeIsLeftAlone) {
    // Without a frame there is no middle to measure from, so the starting values stay.
    model.updateLook(QPointF(10, 10));
    EXPECT_EQ(model.look(), QPointF(0, 0));
    EXPECT_FALSE(model.jorvNear());
}
