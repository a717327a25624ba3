/*
 * Steps a NotchController by hand and reads the outcome from its NotchModel and its panel. Fakes
 * stand in for the screens, the desktop's pointer, buttons and windows, and the power events,
 * while h.clock supplies the time that the hover and exit delays are measured in. A typical test
 * sets workspace.pointer, calls tick() and advances the clock; a changed pointer or button field
 * has no effect until a tick or an event makes the controller look. Changes that come as signals,
 * such as new screens, an activated application or the fullscreen setting, are checked right after
 * they are made, with no tick between.
 */
#include "app/NotchController.h"
#include "app/NotchJorvHost.h"

#include "StoreHarness.h"
#include "app/NotchTools.h"
#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "app/Power.h"
#include "support/FakePowerEvents.h"
#include "support/FakeScreens.h"
#include "support/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>
#include <utility>
#include <vector>

using Tab = NotchModel::Tab;

namespace {

// A 1512 × 982 screen with a camera housing 198 wide and 32 high: the panel
// spans x 36...1476, the collapsed notch x 657...855, y 0...32.
ScreenInfo notchedScreen(double x = 0) {
    ScreenInfo s = FakeScreens::screen(QRectF(x, 0, 1512, 982), 32, QStringLiteral("built-in"));
    s.safeAreaTop = 32;
    // The housing is what the two side areas leave free: 1512 - 657 - 657 = 198 wide, from x + 657
    // to x + 855. The controller's metrics are checked against that width, so these numbers change
    // together.
    s.auxiliaryTopLeftArea = QRectF(x, 0, 657, 32);
    s.auxiliaryTopRightArea = QRectF(x + 855, 0, 657, 32);
    return s;
}

// No safe area and no side areas are set here, which makes this a screen without a housing. The
// controller then simulates a notch as high as the top panel, 27.
ScreenInfo plainScreen(double x, double width = 1920, double height = 1080) {
    return FakeScreens::screen(QRectF(x, 0, width, height), 27, QStringLiteral("plain"));
}

// The controller refers to the model, the workspace, the screens and power, so it is declared last
// and destroyed first.
class NotchControllerTest : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    FakeScreens screens;
    FakeWorkspace workspace;
    FakePowerEvents powerEvents;
    Power power{powerEvents};
    std::unique_ptr<NotchModel> model;
    std::unique_ptr<NotchController> controller;

    void SetUp() override {
        // The screen has to be there before make(), as the controller places its panel while it is
        // built. The pointer starts far from the notch so that no test begins with a hover under
        // way.
        screens.change({notchedScreen()});
        workspace.pointer = QPointF(200, 600);
        make();
    }

    void make(bool wayland = false) {
        // The old controller goes before the model it refers to is replaced. Store, workspace and
        // clock are kept, so a test that calls make() again gets a closed, fresh notch with the
        // settings and pointer it had set.
        controller.reset();
        // The tools' rules alone: which page holds the panel open.
        model = std::make_unique<NotchModel>(
            *store, NotchMetrics{}, h.clock,
            notchRules());
        controller = std::make_unique<NotchController>(
            *model, new QWidget,
            NotchController::Services{
                .screens = screens, .workspace = workspace, .clock = h.clock, .power = &power,
                .wayland = wayland});
    }

    // Moves the pointer, then runs ticks every `step` seconds for `seconds`.
    void rest(QPointF at, double seconds, double step = 0.05) {
        workspace.pointer = at;
        // The small tolerance keeps the number of ticks fixed: steps of 0.05 add up inexactly, and
        // a sum just under `seconds` would otherwise run one step more and push the clock past the
        // time asked for.
        for (double t = 0; t < seconds - 1e-9; t += step) {
            controller->tick();
            h.clock.advance(step);
        }
        // The end time is looked at too: rest(p, 0.1) ticks at 0, 0.05 and 0.1. Even the shortest
        // rest used here, 0.05, makes two ticks at one place, which is what the controller needs
        // to find a pointer still.
        controller->tick();
    }

    // Opens the panel as a click on the notch does: under the pointer.
    void openOnToday() {
        // The pointer is moved before expand(): a panel opened with the pointer elsewhere waits
        // for its visit, takes the keyboard and does not close on the exit delay.
        workspace.pointer = overNotch();
        model->expand(Tab::today);
        controller->tick();
    }

    void settings(const std::function<void(Preferences&)>& change) { store->updateSettings(change); }

    static QPointF overNotch() { return QPointF(756, 10); }
};

// A key press delivered as the application delivers it, through its filters.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    // sendEvent runs the filters and the handler before it returns, so the event can live on the
    // stack and the caller can check the result on its next line.
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(NotchControllerTest, ThePanelSitsAtTheTopCentreOfTheNotchedScreen) {
    // The panel is a fixed 1440 × 900 box centred on the screen, (1512 - 1440) / 2 = 36 from its
    // left edge. The notch is drawn inside it, which is why the mouse has to pass through the
    // rest.
    EXPECT_EQ(controller->panel().geometry(), QRect(36, 0, 1440, 900));
    EXPECT_EQ(model->metrics(), (NotchMetrics{198, 32, true}));
    EXPECT_EQ(model->screenFrame(), QRectF(0, 0, 1512, 982));
    EXPECT_TRUE(controller->panel().isVisible());
    EXPECT_TRUE(controller->panel().ignoresMouseEvents());
}

TEST_F(NotchControllerTest, TheDisplaySettingChoosesTheScreen) {
    // The primary screen has no housing; an external one has.
    screens.change({plainScreen(0), notchedScreen(1920)});
    // "auto" prefers a screen with a housing, even when it is not the primary one.
    EXPECT_EQ(controller->targetScreen()->name, "built-in");
    EXPECT_EQ(controller->panel().pos(), QPoint(1920 + 36, 0));

    settings([](Preferences& p) { p.displayChoice = "main"; });
    controller->place();
    EXPECT_EQ(controller->targetScreen()->name, "plain");
    // The primary screen's centre, 1920 / 2 = 960, less half the panel's width, 720.
    EXPECT_EQ(controller->panel().pos(), QPoint(960 - 720, 0));
    // A simulated notch in the top panel's band.
    EXPECT_EQ(model->metrics(), (NotchMetrics{196, 27, false}));

    // Without any housing "auto" takes the primary screen.
    settings([](Preferences& p) { p.displayChoice = "auto"; });
    screens.change({plainScreen(0), plainScreen(1920, 2560, 1440)});
    EXPECT_EQ(controller->panel().pos(), QPoint(960 - 720, 0));
}

TEST_F(NotchControllerTest, ScreensComingAndGoingNeverBreakTheController) {
    screens.change({});
    EXPECT_EQ(controller->targetScreen(), std::nullopt);
    // Ticks and the fullscreen check go on while there is no screen; neither may open the notch or
    // touch the last known frame.
    rest(overNotch(), 0.3);
    controller->updateFullscreen();
    EXPECT_EQ(model->screenFrame(), QRectF(0, 0, 1512, 982)); // kept from before

    screens.change({plainScreen(0, 1280, 800)});
    // The panel keeps its 1440 width on a 1280 screen, so it starts at -80 and overhangs both
    // sides equally, the notch staying in the middle.
    EXPECT_EQ(controller->panel().pos(), QPoint(640 - 720, 0));
    EXPECT_EQ(model->screenFrame(), QRectF(0, 0, 1280, 800));

    // Started with no screen at all: nothing is placed until one comes.
    screens.change({});
    make();
    // Without a screen there is no zone, so even a margin of 1000 holds no pointer.
    EXPECT_FALSE(controller->pointerInZone(1000));
    rest(QPointF(0, 0), 0.5);
    EXPECT_FALSE(model->expanded());
    // The controller built without a screen places its panel on the signal alone, and hover works
    // from then on.
    screens.change({notchedScreen()});
    EXPECT_EQ(controller->panel().geometry(), QRect(36, 0, 1440, 900));
    rest(overNotch(), 0.2);
    EXPECT_TRUE(model->expanded());
}

TEST_F(NotchControllerTest, ARestingPointerOpensTheNotchOnlyAfterTheHoverDelay) {
    workspace.pointer = overNotch();
    controller->tick(); // arms
    h.clock.advance(0.14);
    controller->tick();
    EXPECT_FALSE(model->expanded()) << "exactly the delay is not enough";
    // 0.14 + 0.01 passes the delay, which is compared strictly: the tick at 0.14 sharp left the
    // notch closed.
    h.clock.advance(0.01);
    controller->tick();
    EXPECT_TRUE(model->expanded());
    EXPECT_EQ(model->tab(), Tab::today);
}

TEST_F(NotchControllerTest, APointerThatLeavesBeforeTheDelayOpensNothing) {
    rest(overNotch(), 0.1);
    // One look away disarms the hover and the next visit counts from zero. Had the first arming
    // been kept, 0.1 + 0.05 + 0.1 = 0.25 would be well past the delay of 0.14.
    rest(QPointF(200, 600), 0.05);
    rest(overNotch(), 0.1);
    EXPECT_FALSE(model->expanded());
}

TEST_F(NotchControllerTest, HoverToExpandOffNeverOpensByHover) {
    settings([](Preferences& p) { p.hoverToExpand = false; });
    rest(overNotch(), 2.0);
    EXPECT_FALSE(model->expanded());
}

TEST_F(NotchControllerTest, OnlyTheTopBandArmsTheHover) {
    // 5 below the notch's bottom edge: in the zone (margin 6) but below the band.
    rest(QPointF(756, 32 + 5), 1.0);
    EXPECT_FALSE(model->expanded());
    // This shows that the pointer was refused by the band and not by the zone: y 37 lies within
    // the zone, which ends at 32 + 6 = 38.
    EXPECT_TRUE(controller->pointerInZone(6));
    // 1 below arms it.
    rest(QPointF(756, 32 + 1), 0.2);
    EXPECT_TRUE(model->expanded());
}

TEST_F(NotchControllerTest, AfterEscapeTheNotchStaysClosedUntilThePointerLeaves) {
    rest(overNotch(), 0.2);
    ASSERT_TRUE(model->expanded());
    press(&controller->panel(), Qt::Key_Escape);
    EXPECT_FALSE(model->expanded());

    // Without the suppression Escape sets, the notch would open again under the resting pointer
    // after 0.14 seconds.
    rest(overNotch(), 1.0);
    EXPECT_FALSE(model->expanded());
    // A tick that finds the pointer outside the zone lifts the suppression; no time has to pass
    // for it.
    rest(QPointF(756, 300), 0.1); // out of the zone
    EXPECT_FALSE(model->suppressHover());
    rest(overNotch(), 0.2);
    EXPECT_TRUE(model->expanded());
}

TEST_F(NotchControllerTest, TheOpenPanelClosesOnlyWhenThePointerStaysAwayBeyondTheHoldZone) {
    // The open panel is centred on x 756, so its edges are 756 - 380 = 376 and 756 + 380 = 1136.
    // The positions below count from the right edge: 15 beyond it still holds the panel, 20 beyond
    // it does not.
    openOnToday(); // 760 × 440: x 376...1136, y 0...440
    rest(QPointF(1136 + 15, 200), 1.0);
    EXPECT_TRUE(model->expanded()) << "15 outside is within the hold zone";

    workspace.pointer = QPointF(1136 + 20, 200);
    controller->tick(); // starts the exit
    // The exit delay is bracketed: open 0.28 after the exit began, closed at 0.30.
    h.clock.advance(0.28);
    controller->tick();
    EXPECT_TRUE(model->expanded());
    h.clock.advance(0.02);
    controller->tick();
    EXPECT_FALSE(model->expanded());
    // The close is the controller's own: hover is not suppressed.
    EXPECT_FALSE(model->suppressHover());
}

TEST_F(NotchControllerTest, ComingBackInTimeCancelsTheClose) {
    openOnToday();
    rest(QPointF(1136 + 40, 200), 0.2);
    // The short return restarts the exit delay. The next stay outside, 0.25, is under it, although
    // the time since the first exit is 0.2 + 0.05 + 0.25 = 0.5; another 0.1 then closes the panel.
    rest(QPointF(1136 - 10, 200), 0.05);
    rest(QPointF(1136 + 40, 200), 0.25);
    EXPECT_TRUE(model->expanded());
    rest(QPointF(1136 + 40, 200), 0.1);
    EXPECT_FALSE(model->expanded());
}

// Through XWayland the pointer that has left every X window still reads
// where XWayland last saw it: over the panel. Only the crossings of our
// windows tell it has gone: the panel's, and the mascot's, which the
// compositor may show over the notch and give the pointer. A move or resize
// of the panel afterwards may cross it back in from that kept position; a
// move or resize under a pointer that stays makes a leave and an enter of
// its own.
TEST_F(NotchControllerTest, OnWaylandThePanelClosesOnceThePointerHasLeftItsWindow) {
    // Inside the open panel, whose x runs from 376 to 1136, so by position alone the panel would
    // stay open in the cases that do not move the pointer.
    const QPointF inside(900, 200);
    // Delivers one crossing or move to a native window at once. Enter and Move need their own
    // event classes, since Qt's handlers cast by the type; a plain QEvent does for Leave. Only the
    // event is sent: the window itself does not move.
    const auto cross = [](QWindow* window, QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
            QApplication::sendEvent(window, &enter);
        } else if (type == QEvent::Move) {
            QMoveEvent move(QPoint(1, 0), QPoint());
            QApplication::sendEvent(window, &move);
        } else {
            QEvent event(type);
            QApplication::sendEvent(window, &event);
        }
    };
    // The values index windows[] below, so the panel's window has to stay first there and the
    // cat's second.
    enum Of { panel, mascot };
    using Heard = std::pair<Of, QEvent::Type>;
    const auto L = QEvent::Leave;
    const auto M = QEvent::Move;
    const auto E = QEvent::Enter;
    // The order of events decides. After the panel's Leave, an Enter at the kept position counts
    // as a return, unless the panel's own Move came between them: L, M, E closes while M, L, E
    // stays open. A pointer that reads somewhere new over the panel holds it open, with or without
    // an Enter. The cat's moves do not spoil an Enter in this way, as the last case shows.
    const struct {
        const char* name;
        // What the windows hear, the pointer reading `inside` unless moved.
        std::vector<Heard> events;
        std::optional<QPointF> movedTo;
        bool staysOpen;
    } cases[] = {
        {"left for good", {{panel, L}}, {}, false},
        {"crossed back in where it was kept, after a move", {{panel, L}, {panel, M}, {panel, E}}, {}, false},
        {"a move's own leave and enter, the pointer in place", {{panel, M}, {panel, L}, {panel, E}}, {}, true},
        {"left, then back at the place it left", {{panel, L}, {panel, E}}, {}, true},
        {"back over the panel elsewhere", {{panel, L}, {panel, M}, {panel, E}}, QPointF(800, 300), true},
        {"moved over the panel before its crossing came", {{panel, L}}, QPointF(800, 300), true},
        {"in over the mascot and out, never in the panel's window", {{mascot, E}, {mascot, L}}, {}, false},
        {"from the panel onto the mascot, the pointer in place", {{panel, L}, {mascot, E}}, {}, true},
        {"the mascot hid from under the pointer, over the panel",
         {{mascot, E}, {mascot, QEvent::Hide}, {mascot, L}, {panel, E}},
         {},
         true},
        {"left the mascot as it hid", {{mascot, E}, {mascot, QEvent::Hide}, {mascot, L}}, {}, false},
        {"the panel and the walking cat crossing a pointer in place",
         {{panel, L}, {mascot, M}, {mascot, E}, {mascot, M}, {mascot, L}, {panel, E}},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh controller for each case, so that no crossing heard in the case before counts in
        // this one.
        make(true);
        QWidget cat;
        // A widget has no windowHandle() until its native window exists; showing the cat creates
        // it.
        cat.show();
        controller->watchCrossings(cat);
        openOnToday();
        rest(inside, 0.5);
        ASSERT_TRUE(model->expanded());
        QWindow* windows[] = {controller->panel().windowHandle(), cat.windowHandle()};
        ASSERT_NE(windows[panel], nullptr);
        ASSERT_NE(windows[mascot], nullptr);
        for (const auto& [of, type] : c.events) {
            // The new position is in place before the Enter is sent, so a controller that reads
            // the pointer on hearing the event finds it there.
            if (type == QEvent::Enter && c.movedTo)
                workspace.pointer = *c.movedTo;
            // The cat is really hidden, which brings its own Hide event, so its window is no
            // longer visible when the Leave follows.
            if (type == QEvent::Hide)
                cat.hide();
            else
                cross(windows[of], type);
        }
        // For the cases with no Enter, the pointer moves only after the crossings have been heard.
        if (c.movedTo)
            workspace.pointer = *c.movedTo;
        // One second is far beyond the exit delay, so a panel still open here is held and not
        // merely late.
        rest(workspace.pointer, 1.0);
        EXPECT_EQ(model->expanded(), c.staysOpen);
    }
}

TEST_F(NotchControllerTest, StayOpenConditionsHoldThePanelWhateverThePointer) {
    struct Case {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
    };
    const Case cases[] = {
        {"away question",
         [&] {
             store->setAway(
                 AwayPrompt{QUuid::createUuid(), h.clock.now().addSecs(-600), h.clock.now(), false});
         },
         [&] { store->setAway(std::nullopt); }},
        {"recording a shortcut", [&] { model->setRecordingShortcut(true); },
         [&] { model->setRecordingShortcut(false); }},
        {"dragging out", [&] { model->setDraggingOut(true); }, [&] { model->setDraggingOut(false); }},
        {"resizing a pane", [&] { model->setResizing(true); }, [&] { model->setResizing(false); }},
        {"prompter pinned",
         [&] {
             model->setTab(Tab::prompter);
             model->setPrompterPinned(true);
         },
         [&] { model->setPrompterPinned(false); }},
        {"prompter rolling",
         [&] {
             model->setTab(Tab::prompter);
             model->setPrompterRolling(true);
         },
         [&] { model->setPrompterRolling(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openOnToday();
        c.on();
        // The pointer stays away for more than three exit delays while the condition holds. Once
        // it is lifted, 0.4 is enough for the ordinary exit to close the panel.
        rest(QPointF(200, 800), 1.0);
        EXPECT_TRUE(model->expanded());
        c.off();
        rest(QPointF(200, 800), 0.4);
        EXPECT_FALSE(model->expanded());
    }
    // Prompter flags count on the Prompter tab only.
    openOnToday();
    // The tab is Today again after openOnToday(), so the pin is set but holds nothing.
    model->setPrompterPinned(true);
    rest(QPointF(200, 800), 0.4);
    EXPECT_FALSE(model->expanded());
}

TEST_F(NotchControllerTest, TheMouseGoesThroughExceptOverTheVisibleNotch) {
    NotchPanel& panel = controller->panel();
    rest(QPointF(200, 600), 0.05);
    EXPECT_TRUE(panel.ignoresMouseEvents());

    rest(QPointF(756, 20), 0.05);
    EXPECT_FALSE(panel.ignoresMouseEvents());
    // The input region is in the panel's own coordinates: screen x 756 is 756 - 36 = 720 there,
    // the middle of its 1440.
    EXPECT_TRUE(panel.inputRegion().contains(QPoint(756 - 36, 20)));
    EXPECT_FALSE(panel.inputRegion().contains(QPoint(200, 600)));

    // A pane resize keeps the whole panel taking the mouse.
    rest(QPointF(200, 600), 0.05);
    EXPECT_TRUE(panel.ignoresMouseEvents());
    model->setResizing(true);
    controller->tick();
    // While a pane is resized the region is the whole panel and not just what is drawn, even with
    // the pointer at (200, 600).
    EXPECT_EQ(panel.inputRegion(), QRegion(0, 0, 1440, 900));
    model->setResizing(false);

    // Opened away from the pointer, the open panel takes the mouse over all
    // of itself at once: a click that beats the next tick lands in it.
    model->expand(Tab::today);
    const QSizeF open = model->panelSize();
    // No tick has run since expand(), so the region has to follow the model's change itself. The
    // points are 10 above the open panel's lower edge, 4 inside its left edge and, as the
    // counter-check, 30 below it.
    EXPECT_TRUE(panel.inputRegion().contains(QPoint(720, int(open.height()) - 10)));
    EXPECT_TRUE(panel.inputRegion().contains(QPoint(720 - int(open.width() / 2) + 4, 60)));
    EXPECT_FALSE(panel.inputRegion().contains(QPoint(720, int(open.height()) + 30)));
    rest(QPointF(200, 800), 0.05);
    EXPECT_TRUE(panel.inputRegion().contains(QPoint(720, int(open.height()) - 10)));
}

TEST_F(NotchControllerTest, ADragFromAnotherApplicationOpensTheShelf) {
    workspace.buttons = Qt::LeftButton;
    // This tick sees the button go down before drags rises. The order matters: the rise after the
    // press is what tells a drag from a button merely held.
    rest(QPointF(200, 600), 0.05); // the button goes down far away
    workspace.drags = 1;           // something is being dragged
    rest(QPointF(756, 32 + 70), 0.1);
    EXPECT_FALSE(model->expanded()) << "70 below the strip is too far";
    // The reach of the Shelf below the strip lies between these two points: 55 opens it, 70 does
    // not. It is much wider than the hover's band, and opens without the hover delay.
    rest(QPointF(756, 32 + 55), 0.05);
    EXPECT_TRUE(model->expanded());
    EXPECT_EQ(model->tab(), Tab::shelf);
    EXPECT_TRUE(model->shelfDragActive());
    // The drag holds the panel open anywhere.
    rest(QPointF(200, 800), 1.0);
    EXPECT_TRUE(model->expanded());

    workspace.buttons = Qt::NoButton;
    controller->tick();
    EXPECT_FALSE(model->shelfDragActive());
}

TEST_F(NotchControllerTest, NoDragMeansNoShelf) {
    // Pressed and held without dragging anything.
    workspace.buttons = Qt::LeftButton;
    rest(QPointF(200, 600), 0.05);
    rest(QPointF(756, 40), 0.5);
    EXPECT_NE(model->tab(), Tab::shelf);
    EXPECT_FALSE(model->shelfDragActive());

    // A drag that started inside the notch.
    workspace.buttons = Qt::NoButton;
    // A tick with the button up ends the first press, so the next one counts as a new press, this
    // time with a drag out of the notch already under way.
    controller->tick();
    workspace.buttons = Qt::LeftButton;
    model->setDraggingOut(true);
    controller->tick();
    workspace.drags = 5;
    rest(QPointF(756, 40), 0.5);
    EXPECT_FALSE(model->shelfDragActive());
}

TEST_F(NotchControllerTest, EscapeClosesATaskDetailFirstThenThePanel) {
    openOnToday();
    model->setDetailTaskID(QUuid::createUuid());
    // The key goes to a widget deep in the panel, as it would from a focused field, so Escape has
    // to be caught for the panel's children as well. The content view owns the child.
    auto* child = new QWidget(controller->panel().contentView());
    press(child, Qt::Key_Escape);
    EXPECT_TRUE(model->expanded());
    EXPECT_EQ(model->detailTaskID(), std::nullopt);
    press(child, Qt::Key_Escape);
    EXPECT_FALSE(model->expanded());
}

TEST_F(NotchControllerTest, EscapeBelongsToTheShortcutRecorderWhileItRecords) {
    openOnToday();
    model->setRecordingShortcut(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // False leaves the key to others: the recorder gets its Escape and the panel stays open.
    EXPECT_FALSE(controller->handleKeyDown(&escape, &controller->panel()));
    EXPECT_TRUE(model->expanded());
    // Keys of other windows are not the notch's.
    model->setRecordingShortcut(false);
    QWidget other;
    EXPECT_FALSE(controller->handleKeyDown(&escape, &other));
    EXPECT_TRUE(model->expanded());
}

TEST_F(NotchControllerTest, TheEditKeysWorkInTheNotchsTextFields) {
    auto* field = new QLineEdit(controller->panel().contentView());
    field->setText("focus notes");
    field->show();
    field->setFocus();
    ASSERT_EQ(controller->panel().focusWidget(), field);
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // The key is handed over with the panel as its target, not the field, so the shortcut has to
    // find the field through the panel's focus widget.
    EXPECT_TRUE(controller->handleKeyDown(&selectAll, &controller->panel()));
    EXPECT_EQ(field->selectedText(), "focus notes");
}

TEST_F(NotchControllerTest, LosingTheKeyboardClosesThePanelUnlessThePointerOrTheAwayQuestionHoldsIt) {
    openOnToday();
    workspace.pointer = QPointF(756, 200); // over the open panel
    // A lost keyboard closes the panel at once, with no exit delay, which is why the pointer's
    // place has to be asked first: a pointer over the panel keeps it.
    controller->panelDidResignKey();
    EXPECT_TRUE(model->expanded());

    workspace.pointer = QPointF(1400, 800);
    store->setAway(AwayPrompt{QUuid::createUuid(), h.clock.now().addSecs(-600), h.clock.now(), false});
    controller->panelDidResignKey();
    EXPECT_TRUE(model->expanded());

    store->setAway(std::nullopt);
    // The signal is used this time in place of the direct call, so the panel's connection to the
    // controller is covered too.
    Q_EMIT controller->panel().resignedKey();
    EXPECT_FALSE(model->expanded());
    EXPECT_TRUE(model->suppressHover());
}

TEST_F(NotchControllerTest, AFullscreenWindowOfTheFrontAppHidesForFullscreen) {
    const RunningApp player{4242, "mpv"};
    workspace.windowList = QList<WindowInfo>{{1, 4242, "mpv", QRectF(0, 0, 1512, 982), true, true}};
    workspace.activate(player); // at once on activation
    EXPECT_TRUE(model->hiddenForFullscreen());

    // A window that leaves the top band uncovered is not fullscreen.
    workspace.windowList = QList<WindowInfo>{{1, 4242, "mpv", QRectF(0, 40, 1512, 942), true, false}};
    workspace.switchDesktop();
    EXPECT_FALSE(model->hiddenForFullscreen());

    // This program's own windows never count.
    workspace.windowList = QList<WindowInfo>{
        {2, QCoreApplication::applicationPid(), "tallyo", QRectF(0, 0, 1512, 982), true, true}};
    workspace.activate(RunningApp{QCoreApplication::applicationPid(), "tallyo"});
    EXPECT_FALSE(model->hiddenForFullscreen());

    // With the setting off the flag stays down.
    workspace.windowList = QList<WindowInfo>{{1, 4242, "mpv", QRectF(0, 0, 1512, 982), true, true}};
    settings([](Preferences& p) { p.hideInFullscreen = false; });
    workspace.activate(player);
    EXPECT_FALSE(model->hiddenForFullscreen());
    // An unreadable window list counts as no.
    settings([](Preferences& p) { p.hideInFullscreen = true; });
    // The flag had a reason to be up, with the setting on again and the player's window covering
    // the screen; losing the list brings it down and does not keep the last answer.
    workspace.windowList = std::nullopt;
    controller->updateFullscreen();
    EXPECT_FALSE(model->hiddenForFullscreen());
}

TEST_F(NotchControllerTest, FullscreenIsCheckedWhenTheWindowsOrTheSettingChangeAndNeverOnAClock) {
    // The front application and its window are set without a signal, so the controller is told
    // nothing. The wait below runs the real event loop for 3.5 seconds, long enough for a hidden
    // timer to show itself.
    workspace.front = RunningApp{4242, "mpv"};
    workspace.windowList = QList<WindowInfo>{{1, 4242, "mpv", QRectF(0, 0, 1512, 982), true, true}};
    EXPECT_FALSE(spinUntil([&] { return model->hiddenForFullscreen(); }, 3500)) << "no periodic check";
    workspace.changeWindows(); // the front window went fullscreen
    EXPECT_TRUE(model->hiddenForFullscreen());

    workspace.windowList = QList<WindowInfo>{{1, 4242, "mpv", QRectF(0, 40, 1512, 942), true, false}};
    workspace.changeWindows();
    EXPECT_FALSE(model->hiddenForFullscreen());

    // Turning the setting on looks at once.
    settings([](Preferences& p) { p.hideInFullscreen = false; });
    workspace.windowList = QList<WindowInfo>{{1, 4242, "mpv", QRectF(0, 0, 1512, 982), true, true}};
    workspace.changeWindows();
    EXPECT_FALSE(model->hiddenForFullscreen());
    settings([](Preferences& p) { p.hideInFullscreen = true; });
    // Neither a window change nor a tick follows the setting: the controller looks again because
    // the setting changed.
    EXPECT_TRUE(model->hiddenForFullscreen());
}

TEST_F(NotchControllerTest, APanelOpenedAwayFromThePointerWaitsForItsVisit) {
    // A hot key with the pointer far from the notch.
    workspace.pointer = QPointF(200, 800);
    model->expand(Tab::clipboard);
    EXPECT_TRUE(controller->awaitsPointer());
    EXPECT_TRUE(controller->panel().acceptsKeyboard()) << "so that Escape reaches it";
    // Two seconds away would close a panel that had been visited; this one does not start its exit
    // delay before the pointer has been in it.
    rest(QPointF(200, 800), 2.0);
    EXPECT_TRUE(model->expanded());

    // Passing by within the hold zone is no visit.
    rest(QPointF(1136 + 15, 200), 0.1);
    rest(QPointF(200, 800), 1.0);
    EXPECT_TRUE(model->expanded());

    // In, then out: the ordinary exit closes it and gives the keyboard back.
    rest(QPointF(756, 200), 0.1);
    EXPECT_FALSE(controller->awaitsPointer());
    rest(QPointF(200, 800), 0.4);
    EXPECT_FALSE(model->expanded());
    EXPECT_FALSE(controller->panel().acceptsKeyboard());
}

TEST_F(NotchControllerTest, EscapeOrAClickElsewhereClosesAPanelThatWaitsForThePointer) {
    struct Case {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Escape", [&] { press(&controller->panel(), Qt::Key_Escape); }},
        {"another window took the keyboard", [&] { Q_EMIT controller->panel().resignedKey(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace.pointer = QPointF(200, 800);
        model->expand(Tab::clipboard);
        rest(QPointF(200, 800), 0.5);
        ASSERT_TRUE(model->expanded());
        c.close();
        EXPECT_FALSE(model->expanded());
        EXPECT_FALSE(controller->awaitsPointer());
        EXPECT_FALSE(controller->panel().acceptsKeyboard());
        // A later open under the pointer leaves the keyboard where it is.
        rest(QPointF(200, 800), 0.1);
        openOnToday();
        EXPECT_FALSE(controller->awaitsPointer());
        EXPECT_FALSE(controller->panel().acceptsKeyboard());
        // Leaves the notch closed, so the next case opens it afresh.
        model->collapse();
    }
}

TEST_F(NotchControllerTest, TheHoverTimerRunsFastNearTheNotchAndStopsWhilePaused) {
    rest(QPointF(200, 900), 0.05);
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::idleIntervalMs);
    rest(QPointF(756, 32 + 190), 0.05); // within 200 of the strip
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);
    rest(QPointF(200, 900), 0.05);
    // Any button held makes the timer fast, even with the pointer far away, as a drag towards the
    // notch may follow.
    workspace.buttons = Qt::RightButton;
    controller->tick();
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);
    workspace.buttons = Qt::NoButton;
    controller->tick();
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::idleIntervalMs);
    openOnToday();
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);

    // power.start() comes first, so that the screens' sleep is passed on to the controller. No
    // interval at all means that the timer is stopped.
    power.start();
    powerEvents.screensSleep();
    EXPECT_EQ(controller->timerIntervalMs(), std::nullopt);
    powerEvents.screensWake();
    // The panel was left open before the sleep, so waking returns to the fast interval and not to
    // the idle one.
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);
}

TEST_F(NotchControllerTest, ATickReadsThePointerOnceAndTheMascotReusesIt) {
    // Far away, on the notch and below it, with the button held so that the drag rule runs as
    // well: the rules of one tick share a single reading.
    for (const QPointF at : {QPointF(200, 800), overNotch(), QPointF(756, 200)}) {
        workspace.pointer = at;
        workspace.buttons = Qt::LeftButton;
        const int before = workspace.pointerReads;
        controller->tick();
        EXPECT_EQ(workspace.pointerReads - before, 1) << at.x() << "," << at.y();
    }
    workspace.buttons = Qt::NoButton;
    NotchJorvHost host(*model, workspace, power);
    const int before = workspace.pointerReads;
    // The host answers with the position from the last tick, the loop's (756, 200), and the count
    // below shows that the workspace was not asked again.
    EXPECT_EQ(host.pointer(), QPointF(756, 200));
    EXPECT_EQ(workspace.pointerReads, before);
}

TEST_F(NotchControllerTest, TheTickFeedsTheMascotsSideFromThePointer) {
    rest(QPointF(100, 400), 0.05);
    EXPECT_EQ(model->jorvSide(), NotchModel::Side::left);
    EXPECT_FALSE(model->jorvNear());
    rest(QPointF(1300, 400), 0.05);
    EXPECT_EQ(model->jorvSide(), NotchModel::Side::right);
    // 25 to the right of the notch's edge at 855 and 8 below its bottom at 32: outside the notch,
    // but near it.
    rest(QPointF(880, 40), 0.05);
    EXPECT_TRUE(model->jorvNear());
}

TEST_F(NotchControllerTest, AStillPointerFarAwaySlowsTheTimerUntilItMoves) {
    workspace.watchable = true;
    // Two ticks at one place far from the notch bring the rest: the timer slows and the watch on
    // the pointer takes over noticing a movement.
    rest(QPointF(200, 800), 0.05);
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::restIntervalMs);
    EXPECT_TRUE(controller->resting());
    EXPECT_TRUE(workspace.watching);

    // movePointer() reports the movement to the watch, while setting workspace.pointer does not.
    // The report alone ends the rest, before any tick.
    workspace.movePointer(QPointF(220, 800));
    EXPECT_FALSE(controller->resting());
    EXPECT_FALSE(workspace.watching);
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::idleIntervalMs) << "a moving pointer is polled";
    // The pointer reads the same as at the last look, so one tick is enough to rest again.
    controller->tick();
    EXPECT_TRUE(controller->resting()) << "still again for a tick";

    // A pointer warped without a device event is found by the slow look.
    workspace.pointer = QPointF(756, 10);
    controller->tick();
    EXPECT_FALSE(controller->resting());
    EXPECT_FALSE(workspace.watching);
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);
    rest(QPointF(200, 800), 0.3);
    ASSERT_TRUE(controller->resting());

    // Near the notch, or without a watch, the timer never slows.
    rest(QPointF(756, 32 + 190), 0.2);
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);
    // With nothing to report a movement, slowing down would make the notch late for the pointer,
    // so the idle interval stays.
    workspace.watchable = false;
    rest(QPointF(200, 800), 0.2);
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::idleIntervalMs);
}

TEST_F(NotchControllerTest, EveryRuleHoldsAfterTheTimerRested) {
    const struct {
        const char* name;
        std::function<void()> act;
        std::function<bool()> holds;
    } cases[] = {
        {"a pointer coming to the notch opens it after the delay",
         [this] {
             workspace.movePointer(overNotch());
             rest(overNotch(), 0.2);
         },
         [this] { return model->expanded(); }},
        {"a pointer passing by the notch below the top band opens nothing",
         [this] {
             workspace.movePointer(QPointF(756, 60));
             rest(QPointF(756, 60), 0.3);
         },
         [this] { return !model->expanded(); }},
        {"a drag from another application opens the Shelf",
         [this] {
             workspace.movePointer(QPointF(200, 800), Qt::LeftButton);
             workspace.drags = 1;
             rest(QPointF(756, 32 + 55), 0.1);
         },
         [this] { return model->expanded() && model->tab() == Tab::shelf; }},
        {"opening without the pointer runs the timer fast", [this] { model->expand(Tab::today); },
         [this] {
             return controller->timerIntervalMs() == NotchController::activeIntervalMs && !workspace.watching;
         }},
        {"sleeping screens stop the timer and the watch; waking starts the timer",
         [this] {
             power.start();
             powerEvents.screensSleep();
             EXPECT_FALSE(workspace.watching);
             EXPECT_EQ(controller->timerIntervalMs(), std::nullopt);
             powerEvents.screensWake();
         },
         [this] {
             // Waking starts at the idle interval; the controller has to find the pointer still
             // again before it rests.
             return controller->timerIntervalMs() == NotchController::idleIntervalMs &&
                    !controller->resting();
         }},
    };
    // With the mascot hidden the resting notch does not look at all.
    for (const bool mascot : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(mascot ? "mascot shown" : "mascot hidden");
            settings([&](Preferences& p) { p.showJorv = mascot; });
            // The setting is in place before the controller is built, and the new controller drops
            // what the case before left open, dragged or asleep. The workspace is shared, so its
            // button and drag count are put back below.
            make();
            workspace.watchable = true;
            workspace.buttons = Qt::NoButton;
            workspace.drags = 0;
            rest(QPointF(200, 800), 0.05);
            // Each action has to start from a resting timer, or the case would prove nothing about
            // waking from it.
            ASSERT_TRUE(controller->resting());
            c.act();
            EXPECT_TRUE(c.holds());
        }
    }
}

TEST_F(NotchControllerTest, ARestingNotchLooksAtThePointerOnlyForTheMascot) {
    workspace.watchable = true;
    settings([](Preferences& p) { p.showJorv = false; });
    rest(QPointF(200, 800), 0.05);
    ASSERT_TRUE(controller->resting());
    // With no mascot to turn towards the pointer, the timer stops altogether while resting; the
    // watch and an Enter on the panel are what can wake it here.
    EXPECT_EQ(controller->timerIntervalMs(), std::nullopt) << "nothing polls a still pointer";
    EXPECT_TRUE(workspace.watching);

    // The mascot shown again gazes at the pointer: the slow look is back.
    settings([](Preferences& p) { p.showJorv = true; });
    // The setting changes the interval without ending the rest, and with no tick.
    EXPECT_TRUE(controller->resting());
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::restIntervalMs);
    settings([](Preferences& p) { p.showJorv = false; });
    EXPECT_EQ(controller->timerIntervalMs(), std::nullopt);

    // A pointer put on the notch without a device event: the resting panel
    // takes the notch's zone, so the pointer enters it, and the notch opens
    // after the hover delay.
    const QPointF inPanel = overNotch() - QPointF(controller->panel().geometry().topLeft());
    EXPECT_TRUE(controller->panel().inputRegion().contains(inPanel.toPoint()));
    // Set directly, so the watch reports nothing; the Enter sent to the panel is the one sign of
    // the pointer.
    workspace.pointer = overNotch();
    QEnterEvent enter(QPointF(), QPointF(), overNotch());
    QApplication::sendEvent(&controller->panel(), &enter);
    EXPECT_FALSE(controller->resting());
    EXPECT_EQ(controller->timerIntervalMs(), NotchController::activeIntervalMs);
    // The Enter wakes the timer but does not shorten the delay: closed after 0.1, open after 0.2,
    // with 0.14 between them.
    rest(overNotch(), 0.1);
    EXPECT_FALSE(model->expanded()) << "not before the delay";
    rest(overNotch(), 0.1);
    EXPECT_TRUE(model->expanded());
}

TEST_F(NotchControllerTest, AClickThatNarrowsThePanelKeepsItOpen) {
    model->setN2nWide(true);
    workspace.pointer = overNotch();
    model->expand(Tab::n2n);
    controller->tick();
    const QSizeF wide = model->panelSize();
    ASSERT_GT(wide.width(), 900);
    // The rail's settings button of the wide pane: near its left edge, low.
    const QPointF gear(756 - wide.width() / 2 + 28, wide.height() - 30);
    rest(gear, 0.1);
    ASSERT_TRUE(model->expanded());

    // The click selects settings: the usual, narrower and lower pane, away
    // from the still pointer.
    model->setTab(Tab::settings);
    const QSizeF usual = model->panelSize();
    // The margin of 100 makes the test mean something: each side moves in by more than 50, which
    // puts the gear more than 50 - 28 = 22 outside the new edge, beyond the hold zone that ends
    // before 20.
    ASSERT_LT(usual.width(), wide.width() - 100);
    rest(gear, 1.0);
    EXPECT_TRUE(model->expanded()) << "closed under a pointer that never left";

    // Reaching the new panel ends the hold; leaving it then closes as ever.
    rest(QPointF(756, 100), 0.1);
    rest(gear, 1.0);
    EXPECT_FALSE(model->expanded());
}

TEST_F(NotchControllerTest, APointerThatLeavesWhereTheWidePanelWasClosesIt) {
    model->setN2nWide(true);
    workspace.pointer = overNotch();
    model->expand(Tab::n2n);
    controller->tick();
    const QSizeF wide = model->panelSize();
    const QPointF gear(756 - wide.width() / 2 + 28, wide.height() - 30);
    rest(gear, 0.1);
    model->setTab(Tab::settings);
    rest(gear, 0.1);
    ASSERT_TRUE(model->expanded());
    // The hold is for a pointer that stays where the wide panel was. This one goes on to a place
    // outside both panels without ever reaching the new one, and the exit delay runs as usual.
    rest(QPointF(100, 900), 1.0);
    EXPECT_FALSE(model->expanded());
}
