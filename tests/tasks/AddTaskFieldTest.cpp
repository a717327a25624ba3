/*
 * Types into an AddTaskField through simulated key presses and reads the outcome from the store,
 * the field's text and focus, and its colours. The fixture shows the field in an active window,
 * next to a second line edit that can take the focus away, with an application-wide Escape filter
 * already in place. The tests of EmptyToday build a harness of their own and change its settings
 * to see the widget follow. Expected dates count from the harness clock, which stands at 2 March
 * 2026.
 */
#include "tasks/AddTaskField.h"

#include "TaskPageHarness.h"
#include "support/ToolTables.h"
#include "ui/Controls.h"
#include "ui/EditKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tasktest;
using namespace widgettest;

namespace {

// Plays the notch panel, which looks at every key press application-wide and
// closes the notch on Escape.
class PanelKeys : public QObject {
public:
    // Qt runs the filter installed last first, so a filter that the field puts on the application
    // later sees a key before this one does.
    PanelKeys() { qApp->installEventFilter(this); }
    ~PanelKeys() override { qApp->removeEventFilter(this); }
    int escapes = 0;

protected:
    // Returning true ends the delivery: the focused widget never gets the Escape, and it is not
    // offered to the parents, where it would be counted again.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ++escapes;
            return true;
        }
        return false;
    }
};

// Members are destroyed in reverse order, so the window deletes the field while the store and the
// clock in `h` still exist.
class AddTaskFieldTest : public ::testing::Test {
protected:
    TaskPageHarness h;
    PanelKeys panel; // installed before the field, as the app does
    QWidget window;
    // Both line edits are children of `window`, which deletes them.
    AddTaskField* field = nullptr;
    QLineEdit* other = nullptr;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new AddTaskField(*h.store, h.clock, &window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(400, 90);
        window.show();
        window.activateWindow();
        // setFocus() gives a widget the focus only in the active window, so the focus checks
        // depend on this.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }

    // A failed ASSERT returns from this helper, not from the test, which goes on with the failure
    // recorded.
    void focusField() {
        field->lineEdit()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(field->focused());
    }
};

} // namespace

// "#health" ends up as the category "Health", "tomorrow" as 3 March, "3pm" as a due time of 15:00
// that day and "~30" as 30 minutes, 1800 seconds.
TEST_F(AddTaskFieldTest, ReturnAddsTheParsedTaskWithoutStartingItAndEmptiesTheField) {
    focusField();
    type(field->lineEdit(), "Call the dentist #health !! tomorrow 3pm ~30");
    EXPECT_EQ(field->text(), "Call the dentist #health !! tomorrow 3pm ~30");
    key(field->lineEdit(), Qt::Key_Return);

    ASSERT_EQ(h.store->tasks().size(), 1);
    const JorvTask t = h.store->tasks().first();
    EXPECT_EQ(t.title, "Call the dentist");
    ASSERT_TRUE(h.store->category(t.categoryID));
    EXPECT_EQ(h.store->category(t.categoryID)->name, "Health");
    EXPECT_EQ(t.priority, Priority::medium);
    EXPECT_EQ(t.day, h.dayStart(2026, 3, 3));
    EXPECT_EQ(t.dueDate, h.at(2026, 3, 3, 15, 0));
    EXPECT_EQ(t.dueHasTime, true);
    EXPECT_EQ(t.estimate, 1800.0);
    EXPECT_EQ(t.createdAt, h.clock.now());
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(h.store->runningTask(), std::nullopt);

    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->focused()); // ready for the next one
    // The emptied line comes back with an undo.
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    // QLineEdit::setText() drops the undo history, so the field has to be emptied by an edit that
    // can be undone.
    EXPECT_TRUE(handleEditKeys(&undo, &window));
    EXPECT_EQ(field->text(), "Call the dentist #health !! tomorrow 3pm ~30");
}

TEST_F(AddTaskFieldTest, ReturnWithoutATitleAddsNothingAndStillEmptiesTheField) {
    focusField();
    key(field->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(h.store->tasks().isEmpty());
    // Spaces, a priority and a tag leave no words over for a title.
    type(field->lineEdit(), "   !! #work");
    key(field->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(h.store->tasks().isEmpty());
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->focused());
}

// A filter of the field's own that consumed Escape would leave the panel's count at 0.
TEST_F(AddTaskFieldTest, EscapeInTheFieldIsThePanelsAndKeepsTheText) {
    focusField();
    type(field->lineEdit(), "half typed");
    key(field->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(panel.escapes, 1); // the notch closes, as on any other key path
    EXPECT_EQ(field->text(), "half typed");
}

// The tolerance of 0.005 allows for alpha kept in 8 bits: 0.05 becomes 13/255, which reads back as
// about 0.051.
TEST_F(AddTaskFieldTest, FocusTurnsAndBrightensThePlusAndShowsTheStroke) {
    EXPECT_DOUBLE_EQ(field->plusAngle(), 0.0);
    EXPECT_NEAR(field->plusColor().alphaF(), 0.4, 0.005);
    EXPECT_NEAR(field->fillColor().alphaF(), 0.05, 0.005);
    EXPECT_EQ(field->strokeColor().alpha(), 0);
    EXPECT_EQ(field->lineEdit()->placeholderText(),
              QString::fromUtf8("Add a task…   #tag  !!  tomorrow 3pm"));

    focusField();
    ASSERT_TRUE(settle(window));
    EXPECT_NEAR(field->plusAngle(), 90.0, 1e-6);
    EXPECT_NEAR(field->plusColor().alphaF(), 0.8, 0.005);
    EXPECT_NEAR(field->fillColor().alphaF(), 0.09, 0.005);
    EXPECT_NEAR(field->strokeColor().alphaF(), 0.14, 0.005);

    other->setFocus();
    ASSERT_TRUE(settle(window));
    EXPECT_NEAR(field->plusAngle(), 0.0, 1e-6);
    EXPECT_EQ(field->strokeColor().alpha(), 0);
    EXPECT_EQ(field->height(), 32);
}

TEST(EmptyTodayTest, ShowsTheMascotInTheChosenCoatAndTheQuickTaskShortcut) {
    TaskPageHarness h;
    QStringList coats;
    // The builder logs its calls, so `coats` lists the mascots made, in order. It is declared
    // before `empty` because the lambda holds it by reference.
    EmptyToday empty(*h.store, [&](const QString& coat, QWidget* parent) {
        coats.append(coat);
        return new QWidget(parent);
    });
    ASSERT_TRUE(empty.mascot());
    EXPECT_EQ(empty.mascot()->size(), QSize(72, 54));
    EXPECT_EQ(coats, QStringList{"tabby"});
    EXPECT_EQ(empty.shortcutText(), QString::fromUtf8("Shift+Super+Space"));

    h.store->updateSettings([](Preferences& p) { p.jorvCoat = "void"; });
    EXPECT_EQ(coats, (QStringList{"tabby", "void"}));
    h.store->updateSettings([](Preferences& p) { p.showJorv = false; });
    EXPECT_FALSE(empty.mascot());
    h.store->updateSettings([](Preferences& p) { p.userName = "Ada"; });
    EXPECT_EQ(coats.size(), 2); // no mascot is made while it is switched off
}

TEST(EmptyTodayTest, TheShortcutLabelFollowsTheRecordedCombination) {
    TaskPageHarness h;
    // The label is the store's, as the hot-key service supplies it.
    Store::Services services = h.services();
    // The label spells out the raw numbers, so the text shows which combination was passed in.
    services.shortcutLabel = [](const HotKeyCombo& combo) {
        return QStringLiteral("label %1/%2").arg(combo.keyCode).arg(combo.modifiers);
    };
    // Assignment alone would construct the new store while the old one was still alive.
    h.store.reset(); // one store per data file
    h.store = std::make_unique<Store>(services);
    EmptyToday empty(*h.store, {});
    EXPECT_FALSE(empty.mascot()); // no mascot without its builder
    EXPECT_EQ(empty.shortcutText(), "label 49/768");
    h.store->updateSettings([](Preferences& p) {
        p.shortcuts["quickTask"] = HotKeyCombo{.keyCode = 17, .modifiers = HotKeyCombo::control};
    });
    EXPECT_EQ(empty.shortcutText(), "label 17/4096");
    EXPECT_EQ(empty.keyCap()->keys(), "label 17/4096");
}

// Day and due share a date but differ in time, midnight and 09:00, so mixing them up would show.
TEST(NewTaskFromDraft, CarriesEveryParsedField) {
    QuickDraft draft;
    draft.title = "Plan";
    draft.category = "Ops";
    draft.priority = Priority::high;
    draft.day = QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::UTC);
    draft.due = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
    draft.estimate = 900;
    const Store::NewTask task = newTaskFrom(draft);
    EXPECT_EQ(task.title, "Plan");
    EXPECT_EQ(task.category, "Ops");
    EXPECT_EQ(task.priority, Priority::high);
    EXPECT_EQ(task.day, draft.day);
    EXPECT_EQ(task.due, draft.due);
    EXPECT_EQ(task.estimate, 900.0);
}
