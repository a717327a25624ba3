#include "app/AppDelegate.h"

#include "StoreHarness.h"
#include "ai_usage/AIUsageMonitor.h"
#include "app/CapturePrivacy.h"
#include "app/NotchController.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "app/Power.h"
#include "app/Updater.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "n2n/N2N.h"
#include "n2n/N2NRecords.h"
#include "n2n/N2NTopicList.h"
#include "services/ClipboardMonitor.h"
#include "services/HotKeys.h"
#include "services/UsageTracker.h"
#include "writing/MessageScheduler.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeCalendars.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/FakeGlobalShortcuts.h"
#include "support/FakeHotKeyCenter.h"
#include "support/FakePasteboard.h"
#include "support/FakePowerEvents.h"
#include "support/FakeScreens.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWindowSharing.h"
#include "support/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

using Tab = NotchModel::Tab;

namespace {

ScreenInfo screenAt(double x, double safeAreaTop = 0) {
    ScreenInfo s = FakeScreens::screen(QRectF(x, 0, 1512, 982), 24, x == 0 ? "first" : "second");
    if (safeAreaTop > 0) {
        s.safeAreaTop = safeAreaTop;
        s.auxiliaryTopLeftArea = QRectF(x, 0, 657, safeAreaTop);
        s.auxiliaryTopRightArea = QRectF(x + 855, 0, 657, safeAreaTop);
    }
    return s;
}

struct Combo {
    quint32 keyCode;
    quint32 modifiers;
    bool operator==(const Combo&) const = default;
};

class AppDelegateTest : public ::testing::Test {
protected:
    StoreHarness h;
    FakeScreens screens;
    FakeWorkspace workspace;
    FakeHotKeyCenter center;
    HotKeys hotKeys{center};
    FakePowerEvents powerEvents;
    FakeUserDefaults defaults;
    FakeWindowSharing sharing;
    CapturePrivacy privacy{sharing};
    Updater updater{std::nullopt, {}, {}};
    FakeDisplayInhibitor inhibitor;
    FakePasteboard pasteboard;
    FakeCalendars calendars;
    FakeDesktopEntries desktopEntries;
    FakeAudioLine audioLine;
    std::unique_ptr<AppDelegate> delegate;
    QList<QUrl> opened;

    void SetUp() override {
        screens.change({screenAt(0)});
        workspace.pointer = QPointF(200, 700);
        make();
    }

    // The delegate over the fixture's fakes; `session` marks a Wayland session
    // with the desktop's shortcut portal, when given.
    void make(GlobalShortcuts* session = nullptr) {
        Store::Services store = h.services();
        store.shortcutLabel = &HotKeys::label;
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{
            .clock = h.clock,
            .store = store,
            .screens = screens,
            .workspace = workspace,
            .hotKeys = hotKeys,
            .powerEvents = powerEvents,
            .defaults = defaults,
            .idleTime = h.idle,
            .capturePrivacy = privacy,
            .updater = updater,
            .displayInhibitor = inhibitor,
            .pasteboard = pasteboard,
            .calendars = calendars,
            .desktopEntries = desktopEntries,
            .audioOutput = [this] { return std::make_unique<FakeAudioOutput>(audioLine); },
            .waylandSession = session != nullptr,
            .globalShortcuts = session,
        });
        QObject::connect(delegate.get(), &AppDelegate::fileOpened,
                         [this](const QUrl& url) { opened << url; });
    }

    Store& store() { return *delegate->store(); }
    NotchModel& model() { return *delegate->model(); }

    QList<Combo> grabbed() const {
        QList<Combo> list;
        for (const FakeHotKeyCenter::Grab& g : center.grabs)
            list << Combo{g.keyCode, g.modifiers};
        return list;
    }

    // A press as the system delivers it: the callback runs on a later turn.
    void pressHotKey(quint32 keyCode, quint32 modifiers) {
        ASSERT_TRUE(center.press(keyCode, modifiers));
        QCoreApplication::processEvents();
    }

    AppData savedDocument() const {
        QFile f(h.dataPath());
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no data file");
        return fromJson<AppData>(json::decodeDocument(f.readAll()));
    }
};

} // namespace

TEST_F(AppDelegateTest, StartUpRunsOnceOnTheTurnAfterLaunching) {
    delegate->didFinishLaunching();
    EXPECT_FALSE(delegate->started());
    QCoreApplication::processEvents();
    ASSERT_TRUE(delegate->started());
    Store* first = delegate->store();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(delegate->model(), nullptr);
    ASSERT_NE(delegate->notch(), nullptr);
    EXPECT_TRUE(delegate->notch()->panel().isVisible());
    EXPECT_EQ(delegate->model()->screenFrame(), QRectF(0, 0, 1512, 982));

    // A second launch notification makes no second set of models.
    delegate->didFinishLaunching();
    QCoreApplication::processEvents();
    delegate->start();
    EXPECT_EQ(delegate->store(), first);
    EXPECT_EQ(center.grabs.size(), 8);
}

TEST_F(AppDelegateTest, StartUpRemovesTheObsoleteDefaultsAndStartsThePowerMonitor) {
    for (const QString& key : AppDelegate::obsoleteDefaultsKeys())
        defaults.values.insert(key, true);
    defaults.values.insert("displays.keys", true);
    delegate->start();
    EXPECT_EQ(AppDelegate::obsoleteDefaultsKeys().size(), 11);
    EXPECT_EQ(defaults.values.keys(), QStringList{"displays.keys"});

    powerEvents.screensSleep();
    EXPECT_TRUE(delegate->power().paused());
    EXPECT_EQ(delegate->notch()->timerIntervalMs(), std::nullopt);
}

TEST_F(AppDelegateTest, TheMascotDirectorFollowsTheNotchModel) {
    delegate->start();
    JorvDirector* jorv = delegate->jorv();
    ASSERT_NE(jorv, nullptr);
    // The director sees the notch model's screen, and publishes roaming on it.
    EXPECT_EQ(jorv->screenFrame(), delegate->model()->screenFrame());
    jorv->startRoam();
    EXPECT_TRUE(delegate->model()->jorvRoaming());
    jorv->settleHome();
    EXPECT_FALSE(delegate->model()->jorvRoaming());
}

TEST_F(AppDelegateTest, AllEightDefaultHotKeysAreRegisteredInOrder) {
    delegate->start();
    const QList<Combo> expected = {{49, 768},  {17, 2304}, {9, 768},   {35, 6144},
                                   {15, 6144}, {46, 6144}, {11, 6144}, {40, 6144}};
    EXPECT_EQ(grabbed(), expected);
    EXPECT_EQ(model().toast(), std::nullopt);
}

TEST_F(AppDelegateTest, CombinationsHeldElsewhereAreNamedInOneToast) {
    center.heldElsewhere = {{40, 6144}, {15, 6144}};
    delegate->start();
    EXPECT_EQ(model().toast(), "Ctrl+Alt+R, Ctrl+Alt+K is used by another app");
    EXPECT_EQ(grabbed().size(), 6);
    EXPECT_TRUE(center.find(9, 768));
}

TEST_F(AppDelegateTest, TheUsersCombinationReplacesTheDefault) {
    delegate->start();
    store().updateSettings([](Preferences& p) {
        p.shortcuts.insert("clipboard", HotKeyCombo{9, HotKeyCombo::control + HotKeyCombo::option});
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(center.find(9, 6144));
    EXPECT_FALSE(center.find(9, 768));
    EXPECT_EQ(grabbed().size(), 8);
}

TEST_F(AppDelegateTest, ChangingTheShortcutsReregistersOnceOnTheNextTurn) {
    delegate->start();
    QCoreApplication::processEvents();
    const int attempts = center.attempts;

    store().updateSettings([](Preferences& p) { p.shortcuts.insert("record", HotKeyCombo{15, 4096 + 256}); });
    EXPECT_EQ(center.attempts, attempts) << "never inside the store's change";
    QCoreApplication::processEvents();
    EXPECT_EQ(center.attempts, attempts + 8);

    // The same shortcuts again, and other settings, change nothing.
    store().updateSettings([](Preferences& p) { p.shortcuts.insert("record", HotKeyCombo{15, 4096 + 256}); });
    store().updateSettings([](Preferences& p) { p.userName = "Ada"; });
    QCoreApplication::processEvents();
    EXPECT_EQ(center.attempts, attempts + 8);
}

TEST_F(AppDelegateTest, NoHotKeyIsLiveWhileACombinationIsRecorded) {
    delegate->start();
    model().setRecordingShortcut(true);
    hotKeys.reregister();
    EXPECT_TRUE(center.grabs.isEmpty());
    EXPECT_FALSE(center.press(9, 768));

    model().setRecordingShortcut(false);
    center.changeLayout(); // the hot-key service asks for a reload
    QCoreApplication::processEvents();
    EXPECT_EQ(grabbed().size(), 8);
}

TEST_F(AppDelegateTest, TheClipboardHotKeyTogglesTheClipboardTab) {
    delegate->start();
    // The first run's onboarding window takes the focus first.
    QCoreApplication::processEvents();
    pressHotKey(9, 768);
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::clipboard);
    pressHotKey(9, 768);
    EXPECT_FALSE(model().expanded());

    model().expand(Tab::stats);
    pressHotKey(9, 768);
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::clipboard);
}

// On a Wayland session the desktop's own shortcuts stand beside the key
// grabs, under the actions' command names.
TEST_F(AppDelegateTest, OnWaylandTheActionsAreBoundAtTheDesktopAndItsActivationsRunThem) {
    FakeGlobalShortcuts portal;
    make(&portal);
    delegate->start();
    QCoreApplication::processEvents();
    ASSERT_FALSE(portal.binds.isEmpty());
    QStringList ids;
    for (const GlobalShortcuts::Shortcut& s : portal.binds.last())
        ids << s.id;
    EXPECT_EQ(ids, QStringList({"quick-capture", "toggle-timer", "clipboard", "passwords", "record",
                                "transcribe", "backdrop", "keep-awake"}));
    EXPECT_EQ(portal.binds.last()[2].preferredTrigger, QStringLiteral("SHIFT+LOGO+v"));
    EXPECT_EQ(portal.binds.last()[2].description, shortcutActionTitle(ShortcutAction::clipboard));
    EXPECT_EQ(delegate->hotKeyWay(), HotKeyWay::portal);

    portal.press(QStringLiteral("clipboard"));
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::clipboard);
    portal.press(QStringLiteral("no-such-action"));
    EXPECT_TRUE(model().expanded());

    // A changed combination is bound again; while one is recorded nothing runs.
    store().updateSettings([](Preferences& p) { p.shortcuts.insert("clipboard", HotKeyCombo{9, 4096}); });
    QCoreApplication::processEvents();
    EXPECT_EQ(portal.binds.last()[2].preferredTrigger, QStringLiteral("CTRL+v"));
    model().setRecordingShortcut(true);
    portal.press(QStringLiteral("clipboard"));
    EXPECT_TRUE(model().expanded());
    model().setRecordingShortcut(false);

    // Declined at the desktop: the commands are the way.
    portal.setState(GlobalShortcuts::State::failed);
    EXPECT_EQ(delegate->hotKeyWay(), HotKeyWay::commands);
}

TEST_F(AppDelegateTest, TheKeyGrabsAreTheWayOnX11AndTheFrontWindowIsKnown) {
    delegate->start();
    EXPECT_EQ(delegate->hotKeyWay(), HotKeyWay::grabs);
    EXPECT_TRUE(delegate->models()->frontWindowKnown);
}

TEST_F(AppDelegateTest, EachHotKeyDoesItsOwnThingAndOnlyKeepAwakeTouchesKeepAwake) {
    struct Case {
        ShortcutAction action;
        std::optional<Tab> opens;     // the panel opens on this tab
        std::optional<QString> toast; // the toast it shows, from its start
        bool keepsAwake;
    };
    const Case cases[] = {
        // The quick-capture bar, the recorder and the transcriber are not
        // built yet: their combinations are held and do nothing. Backdrop
        // plays its fallback mix (no recordings here) and says so.
        {ShortcutAction::quickTask, {}, {}, false},
        {ShortcutAction::toggleTimer, {}, "Nothing to track", false},
        {ShortcutAction::clipboard, Tab::clipboard, {}, false},
        // The vault asks to unlock, and nobody can be confirmed here.
        {ShortcutAction::passwords, Tab::passwords, "Can't verify it's you on this computer", false},
        {ShortcutAction::record, {}, {}, false},
        {ShortcutAction::transcribe, {}, {}, false},
        {ShortcutAction::backdrop, {}, "Backdrop \u00b7 Brown noise", false},
        {ShortcutAction::keepAwake, {}, "Keep Awake on", true},
    };
    ASSERT_EQ(std::size(cases), size_t(allShortcutActions().size()));
    delegate->start();
    for (const Case& c : cases) {
        SCOPED_TRACE(shortcutActionRaw(c.action).toStdString());
        model().collapse();
        model().setTab(Tab::stats);
        h.clock.advance(10);
        model().expireToast();
        delegate->keepAwake().set(KeepAwake::Mode::offMode());

        const HotKeyCombo combo = HotKeys::defaultCombo(c.action);
        pressHotKey(quint32(combo.keyCode), quint32(combo.modifiers));
        EXPECT_EQ(model().expanded(), c.opens.has_value());
        EXPECT_EQ(model().tab(), c.opens.value_or(Tab::stats));
        EXPECT_EQ(model().toast().has_value(), c.toast.has_value());
        if (c.toast && model().toast()) {
            EXPECT_TRUE(model().toast()->startsWith(*c.toast)) << model().toast()->toStdString();
        }
        EXPECT_EQ(!delegate->keepAwake().mode().isOff(), c.keepsAwake);
    }
}

TEST_F(AppDelegateTest, TheKeepAwakeHotKeyTellsEachSwitchInAToast) {
    delegate->start();
    const HotKeyCombo combo = HotKeys::defaultCombo(ShortcutAction::keepAwake);
    pressHotKey(quint32(combo.keyCode), quint32(combo.modifiers));
    EXPECT_EQ(model().toast(), "Keep Awake on");
    pressHotKey(quint32(combo.keyCode), quint32(combo.modifiers));
    EXPECT_EQ(model().toast(), "Keep Awake off");
    EXPECT_TRUE(delegate->keepAwake().mode().isOff());
    // A timed mode chosen in the menu is switched off too.
    delegate->keepAwake().set(KeepAwake::Mode::forMinutes(30));
    pressHotKey(quint32(combo.keyCode), quint32(combo.modifiers));
    EXPECT_EQ(model().toast(), "Keep Awake off");
}

TEST_F(AppDelegateTest, TheKeepAwakeHotKeyHoldsTheDisplayUntilQuit) {
    delegate->start();
    const HotKeyCombo combo = HotKeys::defaultCombo(ShortcutAction::keepAwake);
    pressHotKey(quint32(combo.keyCode), quint32(combo.modifiers));
    EXPECT_EQ(delegate->keepAwake().mode(), KeepAwake::Mode::indefiniteMode());
    EXPECT_EQ(inhibitor.held.size(), 1);
    // Quitting lets the display sleep again.
    delegate->applicationWillTerminate();
    EXPECT_EQ(delegate->keepAwake().mode(), KeepAwake::Mode::offMode());
    EXPECT_TRUE(inhibitor.held.isEmpty());
}

TEST_F(AppDelegateTest, AKeepAwakeTheSystemRefusesIsToldAsAToast) {
    inhibitor.refuse = true;
    delegate->start();
    const HotKeyCombo combo = HotKeys::defaultCombo(ShortcutAction::keepAwake);
    pressHotKey(quint32(combo.keyCode), quint32(combo.modifiers));
    EXPECT_EQ(delegate->keepAwake().mode(), KeepAwake::Mode::offMode());
    EXPECT_EQ(model().toast(), KeepAwake::refusedMessage());
}

TEST_F(AppDelegateTest, TheTimerHotKeyStartsAndStopsTrackingWithAToast) {
    delegate->start();
    pressHotKey(17, 2304);
    EXPECT_EQ(model().toast(), "Nothing to track — Shift+Super+Space adds a task");

    StoreHarness::addTask(store(), "Write the report");
    pressHotKey(17, 2304);
    EXPECT_EQ(model().toast(), "Tracking · Write the report");
    EXPECT_TRUE(store().runningTask());
    h.clock.advance(30);
    pressHotKey(17, 2304);
    EXPECT_EQ(model().toast(), "Stopped · Write the report");
    EXPECT_FALSE(store().runningTask());
}

TEST_F(AppDelegateTest, ThePasswordsHotKeyOpensThePasswordsTab) {
    delegate->start();
    // The first run's onboarding window takes the focus first.
    QCoreApplication::processEvents();
    pressHotKey(35, 6144);
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::passwords);
}

TEST_F(AppDelegateTest, HotKeysOfAGoneDelegateDoNothing) {
    delegate->start();
    delegate.reset();
    EXPECT_TRUE(center.press(9, 768));
    QCoreApplication::processEvents();
    hotKeys.reregister();
    SUCCEED();
}

TEST_F(AppDelegateTest, TheActivityStepIsCappedAtFifteenSecondsAndIdleIsPassedAsItIs) {
    struct Case {
        const char* name;
        double after;
        double idle;
        double step;
    };
    const Case cases[] = {
        {"first tick, 9.5 s after the delegate was made", 9.5, 3, 9.5},
        {"after a sleep", 40, 40, 15},
        {"on time", 10, 500, 10},
        {"clock set back", -60, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.clock.advance(c.after);
        h.idle.set(c.idle);
        const AppDelegate::ActivityStep step = delegate->activityTick(h.clock.now());
        EXPECT_DOUBLE_EQ(step.step, c.step);
        EXPECT_DOUBLE_EQ(step.idle, c.idle);
    }
}

TEST_F(AppDelegateTest, StoreMessagesAndReadyUpdatesEndAsToasts) {
    delegate->start();
    h.dialogs.answerSave(h.dir.file("export.json"));
    store().exportJSON();
    EXPECT_EQ(model().toast(), "Exported");

    ASSERT_TRUE(updater.onAvailable);
    updater.onAvailable("2.4");
    EXPECT_EQ(model().toast(), "tallyo 2.4 is ready · Settings to update");
}

TEST_F(AppDelegateTest, TheDisplayWatchReplacesThePanelOnlyOnAChange) {
    screens.change({screenAt(0), screenAt(1512, 32)});
    delegate->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(model().screenFrame().left(), 1512) << "auto picks the notched screen";

    store().updateSettings([](Preferences& p) { p.displayChoice = "main"; });
    EXPECT_EQ(model().screenFrame().left(), 1512);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().screenFrame().left(), 0);
    EXPECT_EQ(delegate->notch()->panel().pos(), QPoint(756 - 720, 0));
}

TEST_F(AppDelegateTest, HidingFromCaptureTakesEffectOnTheFirstTurnAfterStartUp) {
    delegate->start();
    EXPECT_FALSE(privacy.observing());
    QCoreApplication::processEvents();
    EXPECT_TRUE(privacy.hidden()) << "the setting is on by default";
    EXPECT_TRUE(privacy.observing());

    store().updateSettings([](Preferences& p) { p.hideFromCapture = false; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(privacy.hidden());
}

TEST_F(AppDelegateTest, QuittingClosesTheRunningEntryAndSavesTheFile) {
    delegate->start();
    const QUuid id = StoreHarness::addTask(store(), "Write the report");
    store().start(id);
    const QDateTime started = h.clock.now();
    h.clock.advance(95);
    ASSERT_TRUE(store().isSavePending());

    delegate->applicationWillTerminate();
    EXPECT_FALSE(store().runningTask());
    const AppData saved = savedDocument();
    ASSERT_EQ(saved.tasks.size(), 1);
    ASSERT_EQ(saved.tasks[0].entries.size(), 1);
    const TimeEntry& entry = saved.tasks[0].entries[0];
    EXPECT_EQ(entry.start, started);
    ASSERT_TRUE(entry.end);
    EXPECT_EQ(*entry.end, h.clock.now());
}

TEST_F(AppDelegateTest, QuittingBeforeStartUpSavesNothing) {
    delegate->applicationWillTerminate();
    delegate->saveForSession();
    EXPECT_FALSE(QFile::exists(h.dataPath()));
}

TEST_F(AppDelegateTest, TheSessionSaveWritesTheFileButKeepsTheTimerRunning) {
    delegate->start();
    store().start(StoreHarness::addTask(store(), "Write the report"));
    h.clock.advance(30);
    delegate->saveForSession();
    EXPECT_TRUE(store().runningTask());
    const AppData saved = savedDocument();
    ASSERT_EQ(saved.tasks.size(), 1);
    EXPECT_EQ(saved.tasks[0].entries.size(), 1);
}

TEST_F(AppDelegateTest, FilesOpenedBeforeStartUpAreHandledOnceItHasFinished) {
    const QUrl a = QUrl::fromLocalFile("/tmp/a.n2n");
    const QUrl b = QUrl::fromLocalFile("/tmp/b.n2n");
    delegate->openFiles({a, b});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(delegate->pendingFiles(), (QList<QUrl>{a, b}));

    delegate->start();
    EXPECT_EQ(opened, (QList<QUrl>{a, b}));
    EXPECT_TRUE(delegate->pendingFiles().isEmpty());

    const QUrl c = QUrl::fromLocalFile("/tmp/c.n2n");
    delegate->openFiles({c});
    EXPECT_EQ(opened, (QList<QUrl>{a, b, c}));
}

// The running copy gets a second start's files; one from the menu names none.
TEST_F(AppDelegateTest, ASecondStartWithNothingToOpenOpensTheNotch) {
    // The first start's own empty list opens nothing.
    delegate->openFiles({});
    delegate->start();
    EXPECT_FALSE(model().expanded());

    delegate->openFiles({});
    EXPECT_TRUE(model().expanded());
    EXPECT_TRUE(opened.isEmpty());
    // Started again while open: it stays open on its page.
    model().expand(Tab::clipboard);
    delegate->openFiles({});
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::clipboard);
}

// `tallyo --action` answers "delivered" as soon as the running copy has the
// message, so one that arrives while it starts is run once it has started.
TEST_F(AppDelegateTest, AnActionAskedForBeforeStartUpRunsOnceItHasFinished) {
    delegate->performAction(ShortcutAction::clipboard);
    delegate->start();
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::clipboard);
    // Run once, not again on the next.
    delegate->performAction(ShortcutAction::clipboard);
    EXPECT_FALSE(model().expanded());
}

TEST_F(AppDelegateTest, WithoutAnyScreenStartUpStillBuildsEverything) {
    screens.change({});
    delegate->start();
    ASSERT_NE(delegate->notch(), nullptr);
    EXPECT_EQ(model().metrics(), NotchMetrics{});
    delegate->notch()->tick();
    screens.change({screenAt(0, 32)});
    EXPECT_EQ(model().metrics(), (NotchMetrics{198, 32, true}));
}

TEST_F(AppDelegateTest, TheAwayQuestionOpensTheNotchOnToday) {
    delegate->start();
    model().setTab(Tab::stats);
    store().start(StoreHarness::addTask(store(), "Write the report"));
    h.idle.set(600);
    store().checkAway(h.clock.now());
    h.clock.advance(600);
    h.idle.set(0);
    store().checkAway(h.clock.now());
    ASSERT_TRUE(store().away());
    EXPECT_TRUE(model().expanded());
    EXPECT_EQ(model().tab(), Tab::today);
}

namespace {

// A text field that counts the key presses that reach it.
class CountingField : public QLineEdit {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

TEST_F(AppDelegateTest, TheEditShortcutsActOnTheFocusedFieldOfAnyWindow) {
    delegate->didFinishLaunching();
    QWidget window;
    auto* field = new CountingField;
    field->setParent(&window);
    field->setText("buy oat milk");
    field->setFocus();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(field, &selectAll);
    EXPECT_EQ(field->selectedText(), "buy oat milk");
    EXPECT_EQ(field->presses, 0) << "handled as the application's shortcut";

    QKeyEvent plain(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QApplication::sendEvent(field, &plain);
    EXPECT_EQ(field->presses, 1);
}

TEST_F(AppDelegateTest, TheDeskServicesAreWiredIntoStartUpTheActivityClockAndQuit) {
    delegate->start();
    const QString folder = store().dataFolder();
    EXPECT_EQ(delegate->clipboard().pinsPath(), folder + "/pinned-clips.json");
    EXPECT_TRUE(delegate->clipboard().isStarted());
    store().updateSettings([](Preferences& p) { p.clipboardLimit = 7; });
    ASSERT_TRUE(delegate->clipboard().limit);
    EXPECT_EQ(delegate->clipboard().limit(), 7);

    // The activity clock counts the front application's time while the user is there.
    ASSERT_NE(delegate->usage(), nullptr);
    workspace.activate(RunningApp{.pid = 4242, .identifier = "org.example.Editor"});
    h.clock.advance(10);
    h.idle.set(2);
    delegate->activityTick(h.clock.now());
    EXPECT_DOUBLE_EQ(delegate->usage()->total(h.clock.now()), 10);

    delegate->applicationWillTerminate();
    EXPECT_TRUE(QFile::exists(delegate->usage()->path()));
}

TEST_F(AppDelegateTest, AnAILimitsResetShowsOnTheSignWithAChimeOnlyWhileItsAlertsAreOn) {
    delegate->start();
    AIUsageMonitor* monitor = delegate->aiUsage();
    MessageScheduler* sign = delegate->messages();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(monitor->onReset);
    h.sounds.played.clear();

    store().updateSettings([](Preferences& p) { p.aiResetAlerts = false; });
    monitor->onReset("Claude \u00b7 5-hour limit reset");
    EXPECT_FALSE(sign->showingAlert());
    EXPECT_FALSE(store().settings().messageOn);
    EXPECT_TRUE(h.sounds.played.isEmpty());

    store().updateSettings([](Preferences& p) { p.aiResetAlerts = true; });
    monitor->onReset("Claude \u00b7 5-hour limit reset");
    EXPECT_TRUE(sign->showingAlert());
    EXPECT_TRUE(store().settings().messageOn);
    EXPECT_EQ(store().settings().messageText, "Claude \u00b7 5-hour limit reset");
    EXPECT_EQ(h.sounds.played, QStringList{"Glass"});
}

namespace {

// The open panel's widgets of one kind that are on screen.
template <typename T>
QList<T*> shownIn(QWidget& window) {
    QList<T*> shown;
    for (T* w : window.findChildren<T*>())
        if (w->isVisibleTo(&window))
            shown << w;
    return shown;
}

} // namespace

// An invite opened from the file manager while the user closes the panel: the
// close was asked for before the invite arrived, so it must not hide it.
TEST_F(AppDelegateTest, AnInviteThatArrivesAsThePanelClosesIsShown) {
    struct Case {
        const char* what;
        double closeAfter; // seconds after the hand-over; below zero: before it
        bool shown;
    };
    const Case cases[] = {
        {"Escape handled after the hand-over in the same turn", 0, true},
        {"Escape handled just after", 0.1, true},
        {"closed before the invite arrived", -0.05, true},
        {"closed by the user who saw it", 1.5, false},
    };
    delegate->start();
    NotchPanel& panel = delegate->notch()->panel();
    const QByteArray key(32, 'k');
    const QString path =
        h.dir.write("Crew.n2n", n2n::inviteToJson(N2NInvite{.name = "Crew", .key = key, .from = "Bea"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().expand(Tab::passwords);
        QCoreApplication::processEvents();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        if (c.closeAfter < 0)
            QApplication::sendEvent(&panel, &escape);
        delegate->openFiles({QUrl::fromLocalFile(path)});
        if (c.closeAfter >= 0) {
            h.clock.advance(c.closeAfter);
            QApplication::sendEvent(&panel, &escape);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(model().expanded(), c.shown);
        if (c.shown) {
            EXPECT_EQ(model().tab(), Tab::n2n);
            EXPECT_EQ(shownIn<N2NInviteBanner>(panel).size(), 1) << "the invite's banner is on screen";
        }
        // Still waiting for an answer, whatever the panel did.
        EXPECT_TRUE(delegate->models()->get<N2N>().pendingInvite());
        model().collapse();
        h.clock.advance(5);
    }
}
