/*
 * Drives the capture bar's controller with keys, actions and mouse events and checks what it does
 * to the bar, the store and the world outside. Screens, windows, clipboard, opener and key posting
 * are fakes that record calls, so a paste or an opened page can be read back. A key goes to the
 * controller, which looks up the selected row for the present text and performs its action. Hiding
 * with a fade and pasting run on timers, so tests let the event loop run before checking them. The
 * last suite repeats the input method rules with real keys under X.
 */
#include "capture_bar/QuickCaptureController.h"

#include "CaptureFixture.h"
#include "SpareKeys.h"
#include "capture_bar/QuickCaptureView.h"
#include "model/NaturalDate.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeOpener.h"
#include "support/FakePasteboard.h"
#include "support/FakeScreens.h"
#include "support/FakeWorkspace.h"
#include "support/WidgetTesting.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

using Kind = PowerItem::Action::Kind;

// The frame is the whole screen, and the visible frame is the work area left beside panels; the
// bar is placed in the latter.
ScreenInfo screen(const QString& name, const QRectF& frame, const QRectF& visible) {
    ScreenInfo s;
    s.name = name;
    s.frame = frame;
    s.visibleFrame = visible;
    return s;
}

// The controller over the fixture's store and sources, with the pointer on
// the first of two screens and the window 7 of another application in front.
class QuickCaptureControllerTest : public CaptureTest {
protected:
    void SetUp() override {
        // Comes first, because the store, the sources and the clock used below belong to the base
        // fixture.
        CaptureTest::SetUp();
        // The main screen loses 27 at the top, so its work area ends at 27 + 1053 = 1080. The side
        // screen starts at x 1920, where the main one ends.
        screens.change({screen("main", {0, 0, 1920, 1080}, {0, 27, 1920, 1053}),
                        screen("side", {1920, 0, 1280, 800}, {1920, 0, 1280, 800})});
        workspace.pointer = QPointF(300, 300);
        // Window 7 has to be listed as well as active: a paste later checks that its target still
        // exists.
        keys.windows = {7};
        keys.active = 7;
        sources.saveReminder = [this](const CustomReminder& r) { saved << r; };
        sources.openTab = [this](const QString& tab) { tabs << tab; };
        // Built last, once the sources are filled in. A test that replaces a source function
        // afterwards destroys the controller and builds it again.
        bar = std::make_unique<QuickCaptureController>(
            *store, sources, files,
            QuickCaptureController::Services{screens, workspace, keys, opener, pasteboard, clock, nullptr});
    }
    // Destroys the controller while the store, the sources and the fakes it was given still exist.
    void TearDown() override { bar.reset(); }

    // Hands the key straight to the controller, past the widgets. True means that the bar used the
    // key up; false means that it is left to the text field.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        return bar->handleKey(&event);
    }
    // Builds the rows for the present text in the same way as the bar, so that an index here means
    // the same row as the selection.
    QList<PowerItem> rows() { return bar->engine().items(bar->state().text()); }
    // Runs the fade and the other short delays to their end.
    void settle(int ms = 500) { widgettest::spinUntil([] { return false; }, ms); }

    FakeScreens screens;
    FakeWorkspace workspace;
    FakeKeyPoster keys;
    FakeOpener opener;
    FakePasteboard pasteboard;
    QList<CustomReminder> saved;
    QStringList tabs;
    std::unique_ptr<QuickCaptureController> bar;
};

TEST_F(QuickCaptureControllerTest, ToggleShowsAnEmptyBarOnThePointersScreenAndHidesIt) {
    // Leaves a confirmation from an earlier use, to show that opening the bar clears it.
    bar->state().setAdded(QStringLiteral("old"));
    bar->toggle();
    EXPECT_TRUE(bar->visible());
    EXPECT_EQ(bar->state().text(), "");
    EXPECT_EQ(bar->state().selection(), std::nullopt);
    EXPECT_EQ(bar->state().added(), std::nullopt);
    // The target is the window that was in front when the bar opened; pastes and fills go there.
    EXPECT_EQ(bar->target(), 7u);
    // Centred; its top 220 above the line at 62 % of the work area.
    EXPECT_EQ(bar->panel()->pos(), QPoint(640, qRound(27 + 1053 - (0.62 * 1053 + 220 - 600) - 600)));
    bar->toggle();
    bar->toggle(); // during the fade-out: still shown, so it hides again
    settle();
    EXPECT_FALSE(bar->visible());

    workspace.pointer = QPointF(2500, 100);
    bar->show(QStringLiteral("pw "));
    // A bar opened with a text selects its first row at once, whereas an empty one selects
    // nothing, so that Return does not paste by accident.
    EXPECT_EQ(bar->state().selection(), 0);
    // The pointer at x 2500 lies on the side screen, whose middle is 1920 + 640; half the bar's
    // width is taken off.
    EXPECT_EQ(bar->panel()->pos().x(), 1920 + 640 - 320);
}

TEST_F(QuickCaptureControllerTest, AShortWorkAreaKeepsTheBarsBottomOnIt) {
    // The usual rule would put the top at 500 - (310 + 220 - 600) - 600 = -30 and the bottom at
    // 570, below the work area. The bar is moved up until its bottom is at 500, which leaves its
    // top at -100.
    EXPECT_EQ(QuickCaptureController::placement({0, 0, 1000, 500}, 640, 600), QRectF(180, -100, 640, 600));
    EXPECT_EQ(QuickCaptureController::placement({0, 100, 1000, 400}, 640, 600).bottom(), 500);
}

TEST_F(QuickCaptureControllerTest, ShowingFromTheProgramItselfKeepsTheEarlierTarget) {
    bar->show(QString());
    bar->orderOut();
    // Now the bar's own window is the active one. Taking it as the target would send a later paste
    // back into the bar, so the earlier window 7 is kept.
    keys.active = quint64(bar->panel()->winId());
    bar->show(QString());
    EXPECT_EQ(bar->target(), 7u);
}

TEST_F(QuickCaptureControllerTest, ArrowsMoveTheSelectionWithoutWrapping) {
    addClip("one");
    addClip("two");
    bar->show(QString());
    struct Step {
        int key;
        bool handled;
        std::optional<int> selection;
    };
    // With an empty text: two clipboard rows, nothing selected at first.
    const QList<Step> steps{
        {Qt::Key_Up, false, std::nullopt}, {Qt::Key_Down, true, 0}, {Qt::Key_Down, true, 1},
        {Qt::Key_Down, true, 1},           {Qt::Key_Up, true, 0},   {Qt::Key_Up, true, std::nullopt},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(press(s.key), s.handled) << s.key;
        EXPECT_EQ(bar->state().selection(), s.selection) << s.key;
    }
    // With a text, Return should always have a row to act on, so Up on row 0 is used up without
    // clearing the selection.
    bar->state().setText("one");
    bar->state().setSelection(0);
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(bar->state().selection(), 0) << "a text keeps the first row";
    clips.clear();
    bar->state().setText(QString());
    EXPECT_FALSE(press(Qt::Key_Down)) << "no rows: the field gets it";
}

TEST_F(QuickCaptureControllerTest, ReturnPerformsTheSelectionAndCtrlReturnStartsTheTask) {
    bar->show(QStringLiteral("write report tomorrow"));
    // Removes the selection that opening with a text has made, so that Return and Enter have
    // nothing to perform.
    bar->state().setSelection(std::nullopt);
    EXPECT_TRUE(press(Qt::Key_Return)) << "nothing selected: swallowed";
    EXPECT_TRUE(store->tasks().isEmpty());
    EXPECT_TRUE(press(Qt::Key_Enter));
    EXPECT_TRUE(store->tasks().isEmpty());

    bar->state().setSelection(0);
    EXPECT_TRUE(press(Qt::Key_Return));
    ASSERT_EQ(store->tasks().size(), 1);
    // The word "tomorrow" was read as the day and is no longer in the title; it returns in the
    // confirmation.
    EXPECT_EQ(store->tasks()[0].title, "write report");
    EXPECT_FALSE(store->tasks()[0].isRunning());
    EXPECT_EQ(bar->state().added(), "Added to Tomorrow");
    EXPECT_EQ(toasts.last(), "Added \u00B7 write report");
    EXPECT_TRUE(bar->visible()) << "the confirmation shows a moment";
    // Waits for the time the confirmation stays, then the fade, plus 200 ms to spare for slow
    // timers.
    settle(QuickCaptureController::hideAfterTaskMs + QuickCaptureController::fadeOutMs + 200);
    EXPECT_FALSE(bar->visible());

    bar->show(QStringLiteral("call anna #work !!"));
    // Ctrl+Return needs no selection: it makes a task from the text itself and starts it, where
    // plain Return with no selection does nothing.
    bar->state().setSelection(std::nullopt);
    EXPECT_TRUE(press(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_EQ(store->tasks().size(), 2);
    EXPECT_TRUE(store->tasks()[1].isRunning());
    EXPECT_EQ(bar->state().added(), "Tracking now");
    EXPECT_EQ(toasts.last(), "Tracking \u00B7 call anna");

    bar->show(QString());
    EXPECT_TRUE(press(Qt::Key_Return, Qt::ControlModifier)) << "an empty text is swallowed";
    EXPECT_EQ(store->tasks().size(), 2);
    EXPECT_EQ(bar->state().added(), std::nullopt);
}

TEST_F(QuickCaptureControllerTest, CtrlReturnOnAFileRevealsIt) {
    files.answer({FileSearch::Hit{"/home/u/plan.pdf", "plan.pdf", {}, {}, false, false}});
    bar->show(QStringLiteral("f plan"));
    // On a file row Ctrl+Return shows the file in its folder instead of making a task from the
    // text "f plan".
    EXPECT_TRUE(press(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_EQ(opener.revealed, QStringList{"/home/u/plan.pdf"});
    EXPECT_FALSE(bar->visible()) << "at once, without fade";
    EXPECT_TRUE(store->tasks().isEmpty());
    bar->show(QStringLiteral("f plan"));
    EXPECT_TRUE(press(Qt::Key_Enter, Qt::ControlModifier)) << "Enter ignores Ctrl";
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile("/home/u/plan.pdf")});
}

TEST_F(QuickCaptureControllerTest, CtrlDigitAndCtrlPActOnClipboardRows) {
    // The clippings are listed as alpha, beta. Ctrl with a digit counts clipboard rows from 1, so
    // 3 and 0 hit nothing and are left to the field; Shift held as well also rules the shortcut
    // out.
    const ClipItem a = addClip("alpha");
    const ClipItem b = addClip("beta");
    bar->show(QString());
    EXPECT_FALSE(press(Qt::Key_3, Qt::ControlModifier)) << "no third clipboard row";
    EXPECT_FALSE(press(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(press(Qt::Key_0, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_P, Qt::ControlModifier)) << "nothing selected";

    bar->state().setSelection(1);
    EXPECT_TRUE(press(Qt::Key_P, Qt::ControlModifier));
    EXPECT_TRUE(clips[0].pinned);
    // Pinning moved beta to the front. The selection goes from 1 to 0 with it, so a second Ctrl+P
    // would act on the same clipping and not on alpha.
    EXPECT_EQ(clips[0].id, b.id);
    EXPECT_EQ(bar->state().selection(), 0) << "the selection follows the clipping";

    bar->state().setText("alpha");
    bar->state().setSelection(0);
    // Makes sure that the first row for this text is the task, as the next check is about a
    // selection that is no clipping.
    ASSERT_EQ(rows()[0].action.kind, Kind::createTask);
    EXPECT_FALSE(press(Qt::Key_P, Qt::ControlModifier)) << "not a clipping: the field gets it";

    bar->state().setText(QString());
    std::optional<ClipItem> copied;
    bar.reset();
    sources.copyClip = [&](const ClipItem& c) {
        copied = c;
        return true;
    };
    // Called by hand to build a new controller that knows the changed copyClip; the clippings stay
    // as they were.
    SetUp();
    bar->show(QString());
    EXPECT_TRUE(press(Qt::Key_2, Qt::ControlModifier));
    ASSERT_TRUE(copied.has_value());
    // The pinned beta is still first, so the second row is alpha.
    EXPECT_EQ(copied->id, a.id);
    EXPECT_FALSE(bar->visible());
}

TEST_F(QuickCaptureControllerTest, EscapeHidesAndTheFileSearchStops) {
    bar->show(QStringLiteral("f x"));
    EXPECT_TRUE(press(Qt::Key_Escape));
    settle();
    EXPECT_FALSE(bar->visible());
    // Hiding also cancels the file search that the text "f x" began, so that none goes on working
    // for a hidden bar.
    EXPECT_EQ(files.cancels, 1);
    EXPECT_EQ(bar->state().text(), "f x") << "the state stays for the next opening";
}

TEST_F(QuickCaptureControllerTest, APasteGoesIntoTheWindowTheUserCameFrom) {
    bool copied = false;
    // The assignment is also the return value: it notes the call and reports the copy as done.
    sources.copyClip = [&](const ClipItem&) { return copied = true; };
    bar.reset();
    bar = std::make_unique<QuickCaptureController>(
        *store, sources, files,
        QuickCaptureController::Services{screens, workspace, keys, opener, pasteboard, clock, nullptr});
    const ClipItem c = addClip("hello");
    bar->show(QString());
    // Window 99 is active by the time of the paste, but the target was taken when the bar opened,
    // so the keys have to go to 7.
    keys.active = 99; // something else came in front meanwhile
    keys.windows << 99;
    bar->paste(c);
    EXPECT_TRUE(copied);
    EXPECT_FALSE(bar->visible());
    // The bar hides first and the paste keys follow after pasteDelayMs. Nothing has run the event
    // loop yet, so none can have been sent.
    EXPECT_TRUE(keys.pastedInto.isEmpty()) << "not before the delay";
    settle(QuickCaptureController::pasteDelayMs + 100);
    EXPECT_EQ(keys.pastedInto, QList<quint64>{7});
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(QuickCaptureControllerTest, APasteWhoseWindowIsGoneTypesIntoNothingElse) {
    const ClipItem c = addClip("secret-ish");
    bar->show(QString());
    // The target window closes while the bar is open. The keys must not fall into window 99, which
    // is now in front; the clipping stays on the clipboard and a message says so.
    keys.windows.remove(7);
    keys.active = 99;
    keys.windows << 99;
    bar->paste(c);
    settle(QuickCaptureController::pasteDelayMs + 100);
    EXPECT_TRUE(keys.pastedInto.isEmpty());
    EXPECT_EQ(toasts, QStringList{"Couldn't paste there \u00B7 it's on the clipboard"});

    toasts.clear();
    keys.windows << 7;
    // Here the windows exist, but keys cannot be sent. The message then begins with "Copied",
    // since the copying itself worked.
    keys.xtest = false;
    bar->show(QString());
    bar->paste(c);
    settle(QuickCaptureController::pasteDelayMs + 100);
    EXPECT_TRUE(keys.pastedInto.isEmpty());
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith("Copied \u00B7 "));
}

TEST_F(QuickCaptureControllerTest, PerformingEachAction) {
    // Makes a row that holds nothing but an action, so that perform is tested without the engine
    // choosing the row.
    const auto item = [](Kind kind, const QString& text = {}) {
        PowerItem i;
        i.action = PowerItem::Action::make(kind, text);
        return i;
    };
    bar->show(QString());
    bar->perform(item(Kind::copy, "abc"));
    EXPECT_EQ(pasteboard.text(), "abc");
    EXPECT_EQ(toasts.last(), "Copied \u00B7 abc");

    bar->show(QString());
    bar->perform(item(Kind::type, "pw "));
    EXPECT_TRUE(bar->visible());
    // Typing keeps the bar open and has to reach both the state and the visible field, or the rows
    // and the text would disagree.
    EXPECT_EQ(bar->state().text(), "pw ");
    EXPECT_EQ(bar->view()->field()->text(), "pw ");

    bar->perform(item(Kind::none));
    EXPECT_TRUE(bar->visible());

    bar->perform(item(Kind::search, "a&b c"));
    EXPECT_FALSE(bar->visible());
    ASSERT_EQ(opener.opened.size(), 1);
    // The query is encoded as one value: "&" becomes %26 and the space %20. A bare "&" would end
    // the query after "a".
    EXPECT_EQ(opener.opened[0].toString(QUrl::FullyEncoded), "https://www.google.com/search?q=a%26b%20c");

    for (const auto& [kind, tab] : {std::pair{Kind::teleprompter, "prompter"}, std::pair{Kind::openPasswords, "passwords"},
                                    std::pair{Kind::openN2N, "n2n"}}) {
        bar->show(QString());
        bar->perform(item(kind));
        EXPECT_FALSE(bar->visible());
        EXPECT_EQ(tabs.last(), tab);
    }
    bar->show(QString());
    bar->perform(item(Kind::openTab, "snap"));
    EXPECT_EQ(tabs.last(), "snap");

    // A reminder takes the next colour of the palette.
    Preferences settings = store->settings();
    // The colour depends on the reminders that already exist, so four are stored before the fifth
    // is made.
    for (int i = 0; i < 4; ++i)
        settings.customReminders << CustomReminder::make(clock.now());
    store->setSettings(settings);
    PowerItem remind = item(Kind::remind, "stretch");
    remind.action.date = clock.now().addSecs(5 * 3600); // 15:00 in Berlin
    bar->show(QString());
    bar->perform(remind);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].title, "stretch");
    EXPECT_EQ(saved[0].rule, CustomReminder::Rule::once);
    EXPECT_EQ(saved[0].minutes, 60);
    EXPECT_EQ(saved[0].colorHex, "#63E6BE");
    // The saved moment is the one in the row's action, not one worked out again when Return is
    // pressed.
    EXPECT_EQ(saved[0].nextFire, remind.action.date);
    EXPECT_EQ(toasts.last(), "Reminder at 15:00 \u00B7 stretch");
}

TEST_F(QuickCaptureControllerTest, AnUnlockFillsTheOneMatchOrReopensOnTheLogins) {
    QList<CaptureSources::Login> logins{{QUuid::createUuid(), "GitHub", "github.com", "ann", {}},
                                        {QUuid::createUuid(), "GitLab", "gitlab.com", "ann", {}}};
    std::function<void()> continuation;
    QList<std::pair<QString, std::optional<quint64>>> filled;
    sources.vaultHasFile = [] { return true; };
    // The vault counts as locked for as long as an unlock request waits in continuation.
    sources.vaultUnlocked = [&] { return !continuation; };
    sources.logins = [&] { return logins; };
    sources.unlockVault = [&](std::function<void()> then) { continuation = std::move(then); };
    sources.fill = [&](const CaptureSources::Login& l, std::optional<quint64> target) { filled << std::pair{l.title, target}; };
    bar.reset();
    bar = std::make_unique<QuickCaptureController>(
        *store, sources, files,
        QuickCaptureController::Services{screens, workspace, keys, opener, pasteboard, clock, nullptr});
    PowerItem unlock;
    unlock.action = PowerItem::Action::make(Kind::unlock, "git");
    bar->show(QString());
    bar->perform(unlock);
    EXPECT_FALSE(bar->visible());
    // Empties continuation before calling the function it held. In the other order the vault would
    // still look locked while the controller looks for logins.
    auto then = std::exchange(continuation, nullptr);
    then();
    EXPECT_TRUE(bar->visible());
    // "git" matches both GitHub and GitLab, so nothing is filled; the bar opens again on the
    // password search for the user to choose.
    EXPECT_EQ(bar->state().text(), "pw git");
    // "hub" is found in GitHub alone, so that login is filled into window 7 straight away.
    unlock.action.text = "hub";
    bar->perform(unlock);
    std::exchange(continuation, nullptr)();
    EXPECT_EQ(filled, (QList<std::pair<QString, std::optional<quint64>>>{{"GitHub", 7u}}));
}

} // namespace

namespace {

// Counts the key presses that reach a widget (after the application's filters).
class KeyCounter : public QObject {
public:
    // Qt runs a widget's own filters after those of the application, so a key that the bar takes
    // there never gets here.
    explicit KeyCounter(QWidget* w) { w->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        // Lets the event go on, so counting does not change what the field does with the key.
        return false;
    }
};

} // namespace

TEST_F(QuickCaptureControllerTest, WhileAnInputMethodComposesEveryKeyGoesToTheField) {
    addClip("one");
    addClip("two");
    bar->show(QString());
    bar->state().setSelection(0);
    QLineEdit* field = bar->view()->field();
    KeyCounter reached(field);
    // Sends the key to the field through the application, so that its event filters see it first;
    // press would go past them.
    const auto type = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
    };

    // A composition text without a commit puts the field into the composing state; "ni" is not yet
    // part of its text.
    QInputMethodEvent compose(QStringLiteral("ni"), {});
    QApplication::sendEvent(field, &compose);
    ASSERT_TRUE(bar->view()->composing());
    const QList<int> keys{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape};
    for (const int key : keys)
        type(key);
    // The five keys arrive in the order sent, which shows that the bar held none of them back.
    EXPECT_EQ(reached.keys, keys);
    EXPECT_EQ(bar->state().selection(), 0) << "the arrows moved nothing";
    EXPECT_TRUE(bar->visible()) << "Escape belonged to the composition";
    EXPECT_TRUE(store->tasks().isEmpty()) << "Return performed nothing";

    // Committed, the keys are the bar's again.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u4F60"));
    QApplication::sendEvent(field, &commit);
    EXPECT_FALSE(bar->view()->composing());
    EXPECT_EQ(bar->state().text(), QStringLiteral("\u4F60"));
    // Cleared so that the next check sees the Escape after the commit alone.
    reached.keys.clear();
    type(Qt::Key_Escape);
    EXPECT_TRUE(reached.keys.isEmpty());
    settle();
    EXPECT_FALSE(bar->visible());
}

// The card's background moves the bar; its field and rows keep their clicks.
TEST_F(QuickCaptureControllerTest, DraggingTheCardsBackgroundMovesTheBar) {
    addClip("one");
    bar->show(QString());
    QWidget* panel = bar->panel();
    QuickCaptureView* view = bar->view();
    const QPoint start = panel->pos();
    // The pointer at a place on the screen, as the widget under it sees it.
    const auto mouse = [&](QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, w->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    // The caption line: plain ground for the pointer.
    const QPoint ground(300, 8);
    // A child widget at this place would take the press itself, and the test would no longer be
    // about the background.
    ASSERT_EQ(view->childAt(ground), nullptr);
    // Taken once, before the panel moves, so the later offsets all count from the point of the
    // press.
    const QPoint at = view->mapToGlobal(ground);
    mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, at + QPoint(40, 25), Qt::LeftButton);
    EXPECT_EQ(panel->pos(), start + QPoint(40, 25));
    // The second move is measured from the press as well. Added to the first, it would put the
    // panel at (-20, 115) from its start instead of (-60, 90).
    mouse(view, QEvent::MouseMove, at + QPoint(-60, 90), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, at + QPoint(-60, 90), Qt::NoButton);
    EXPECT_EQ(panel->pos(), start + QPoint(-60, 90));
    mouse(view, QEvent::MouseMove, at, Qt::NoButton);
    EXPECT_EQ(panel->pos(), start + QPoint(-60, 90)) << "released, it stays";

    // A press in the field places the caret and moves nothing.
    const QPoint before = panel->pos();
    QLineEdit* field = view->field();
    const QPoint in = field->mapToGlobal(QPoint(10, 10));
    mouse(field, QEvent::MouseButtonPress, in, Qt::LeftButton);
    mouse(field, QEvent::MouseMove, in + QPoint(70, 30), Qt::LeftButton);
    mouse(field, QEvent::MouseButtonRelease, in + QPoint(70, 30), Qt::NoButton);
    EXPECT_EQ(panel->pos(), before);
}

namespace {

// The bar on the fixture's X server with a real input method composing:
// ibus and its simple engine, started by tests/support/with-ibus.sh.
class InputMethodIbus : public QuickCaptureControllerTest {
protected:
    void SetUp() override {
        // Skipping leaves before anything is built. The test body is then not run but TearDown
        // still is, and resetting the empty pointers does nothing.
        if (qEnvironmentVariable("TALLYO_TEST_IBUS") != QLatin1String("1") ||
            QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs ibus under Xvfb (tests/support/with-ibus.sh)";
        QuickCaptureControllerTest::SetUp();
        // The keys of the compose sequences, on spare key codes.
        spare_ = std::make_unique<SpareKeys>(QStringList{"dead_acute", "Multi_key"});
        // A fatal failure here also keeps the test body from running, as its sequences need both
        // keys.
        ASSERT_TRUE(spare_->ok());
        widgettest::spinUntil([] { return false; }, 300); // the program reads the new keymap
    }
    void TearDown() override {
        // Gives up the spare keys before the controller and the rest of the fixture go.
        spare_.reset();
        QuickCaptureControllerTest::TearDown();
    }
    std::unique_ptr<SpareKeys> spare_;
    // Keys typed on the keyboard, through the X server and the input method.
    void keys(const QStringList& names) {
        for (const QString& key : names) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0) << key.toStdString();
            // Runs the event loop after each key, so that it passes through the X server and the
            // input method before the next one is sent.
            widgettest::spinUntil([] { return false; }, 150);
        }
    }
};

} // namespace

TEST_F(InputMethodIbus, KeysOfAComposeSequenceBelongToTheInputMethod) {
    addClip("one");
    addClip("two");
    bar->show(QString());
    QuickCaptureView* view = bar->view();
    QLineEdit* field = view->field();
    // The typed keys go to the focused window, so nothing may be sent before the field has the
    // focus.
    ASSERT_TRUE(widgettest::spinUntil([&] { return QApplication::focusWidget() == field; }, 5000));
    widgettest::spinUntil([] { return false; }, 300); // the input method takes the field
    bar->state().setSelection(0);
    // In each case the last key is the one under test, and the keys before it start the
    // composition.
    const struct {
        const char* name;
        QStringList keys;
    } drops[] = {
        {"Escape drops the composition", {"dead_acute", "Escape"}},
        {"Return ends it", {"Multi_key", "apostrophe", "Return"}},
        {"an arrow ends it", {"Multi_key", "apostrophe", "Down"}},
    };
    for (const auto& c : drops) {
        SCOPED_TRACE(c.name);
        bar->state().setText(QString());
        bar->state().setSelection(0);
        // Types all but the last key: of Multi_key, apostrophe, Return the first two go now, and
        // Return follows once composing is seen.
        keys(c.keys.mid(0, c.keys.size() - 1));
        ASSERT_TRUE(widgettest::spinUntil([&] { return view->composing(); }, 3000)) << "ibus composes";
        keys(c.keys.mid(c.keys.size() - 1));
        // The input method answers from another process, so the change is waited for, up to 3
        // seconds.
        EXPECT_TRUE(widgettest::spinUntil([&] { return !view->composing(); }, 3000));
        EXPECT_TRUE(bar->visible()) << "the bar kept the key from the composition";
        EXPECT_TRUE(store->tasks().isEmpty());
        // With two rows, a Down taken by the bar would have selected row 1. Row 0 and no selection
        // both pass.
        EXPECT_LE(bar->state().selection().value_or(0), 0) << "no row moved";
    }

    // A sequence that ends writes its character into the field.
    bar->state().setText(QString());
    keys({"dead_acute"});
    ASSERT_TRUE(widgettest::spinUntil([&] { return view->composing(); }, 3000));
    keys({"e"});
    EXPECT_TRUE(widgettest::spinUntil([&] { return bar->state().text() == QStringLiteral("\u00E9"); }, 3000))
        << bar->state().text().toStdString();
    EXPECT_FALSE(view->composing());

    // With no composition the keys are the bar's again.
    keys({"Escape"});
    // The bar fades out before it counts as hidden, hence the wait.
    EXPECT_TRUE(widgettest::spinUntil([&] { return !bar->visible(); }, 3000));
}
