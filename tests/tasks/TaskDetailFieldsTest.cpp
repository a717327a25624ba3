/*
 * Exercises the editable fields of the detail page: category, priority, due date and time, planned
 * day, estimate and description. The tests use a field as a user would and then look at the task
 * in the store, and several also change the store directly to see the field follow. This two-way
 * path is the core of it: an edit is written to the store at once, and the store's echo comes back
 * to the same field without disturbing the cursor or the part being edited. Due date and time
 * depend on each other, so their switch, field, chip and remove button are checked together.
 */
#include "tasks/DateTimeField.h"
#include "tasks/DetailControls.h"
#include "tasks/DetailFields.h"
#include "tasks/TaskDetailView.h"
#include "ui/Colors.h"
#include "ui/Transition.h"

#include "DetailHarness.h"
#include "support/ManualAnimationDriver.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

// Hidden chips are included, since visibility is not looked at here.
QStringList chipTitles(const QList<Chip*>& chips) {
    QStringList titles;
    for (Chip* c : chips)
        titles.append(c->title());
    return titles;
}

class TaskDetailFields : public ::testing::Test, protected DetailHarness {
protected:
    // Null when no page could be opened.
    DetailFields* openFields(const QUuid& id) {
        DetailContent* page = open(id);
        return page ? page->fields() : nullptr;
    }
};

} // namespace

TEST_F(TaskDetailFields, CategoryMenuListsNoneThenTheCategoriesAndWritesTheChoice) {
    const QList<TaskCategory> categories = store->categories();
    // The test picks the second category, so two are needed.
    ASSERT_GE(categories.size(), 2);
    const QUuid id = addTask("Sort");
    DetailFields* fields = openFields(id);
    MenuButton* button = fields->categoryButton();
    EXPECT_EQ(button->label(), "None");
    EXPECT_EQ(button->dot(), whiteAt(0.60));

    std::unique_ptr<QMenu> menu(fields->buildCategoryMenu(nullptr));
    // The tick is part of the entry's text, so a comparison of texts also covers which entry is
    // chosen.
    QStringList expected{"✓ None"};
    for (const TaskCategory& c : categories)
        expected.append(c.name);
    EXPECT_EQ(menuTexts(menu.get()), expected);
    menuAction(menu.get(), categories[1].name)->trigger();
    EXPECT_EQ(task(id).categoryID, categories[1].id);
    EXPECT_EQ(button->label(), categories[1].name);
    EXPECT_EQ(button->dot(), colorFromHex(categories[1].colorHex));

    // Built anew after the choice, so that the tick is read from the task as it is now.
    menu.reset(fields->buildCategoryMenu(nullptr));
    EXPECT_EQ(menu->actions()[0]->text(), "None");
    // "None" takes index 0, which puts categories[1] at index 2.
    EXPECT_EQ(menu->actions()[2]->text(), "✓ " + categories[1].name);
    menu->actions()[0]->trigger();
    EXPECT_EQ(task(id).categoryID, std::nullopt);

    // A name with an ampersand is shown as typed, not as a shortcut mark.
    store->setCategories({TaskCategory::make("R&D", "#FF0000")});
    menu.reset(fields->buildCategoryMenu(nullptr));
    // Qt takes a single ampersand in an action's text for a shortcut mark and draws a doubled one
    // as one, so the name has to be escaped.
    EXPECT_EQ(menu->actions()[1]->text(), "R&&D");
}

TEST_F(TaskDetailFields, ACategoryThatNoLongerExistsReadsNone) {
    // A fresh random id matches no category in the store, as if the category had been deleted. The
    // task keeps the id, and the button and the menu treat it as no category.
    const QUuid id = addTask("Orphan", [](JorvTask& t) { t.categoryID = QUuid::createUuid(); });
    DetailFields* fields = openFields(id);
    EXPECT_EQ(fields->categoryButton()->label(), "None");
    EXPECT_EQ(fields->categoryButton()->dot(), whiteAt(0.60));
    std::unique_ptr<QMenu> menu(fields->buildCategoryMenu(nullptr));
    EXPECT_EQ(menu->actions()[0]->text(), "✓ None");
}

TEST_F(TaskDetailFields, AClickOpensTheMenuAndEscapeClosesItWithoutAChange) {
    const QUuid id = addTask("Menus");
    DetailFields* fields = openFields(id);
    // A copy of the whole task, so that the comparison at the end catches a change to a field
    // nobody thought of.
    const JorvTask before = task(id);
    for (MenuButton* button : {fields->categoryButton(), fields->estimateButton()}) {
        click(*button);
        QPointer<QMenu> menu = button->openMenu();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
        key(menu, Qt::Key_Escape);
        // The menu is deleted once it closes, and only then does openMenu() return null again.
        ASSERT_TRUE(spinUntil([&] { return menu.isNull(); }));
        EXPECT_EQ(button->openMenu(), nullptr);
    }
    EXPECT_EQ(task(id), before);
    EXPECT_EQ(closes, 0);
}

TEST_F(TaskDetailFields, PriorityChipsSelectTheTaskPriorityOnTheQuickSpring) {
    // In place before the page opens, so that the chips' animations move by driver.advance() and
    // not by real time.
    ManualAnimationDriver driver;
    const QUuid id = addTask("Prioritise");
    DetailFields* fields = openFields(id);
    const QList<Chip*> chips = fields->priorityChips();
    EXPECT_EQ(chipTitles(chips), (QStringList{"–", "Low", "Medium", "High"}));
    EXPECT_TRUE(chips[0]->selected());
    EXPECT_EQ(chips[0]->contentColor(), QColor(Qt::white));
    driver.advance(0);

    click(*chips[3]);
    EXPECT_EQ(task(id).priority, Priority::high);
    EXPECT_TRUE(chips[3]->selected());
    EXPECT_FALSE(chips[0]->selected());
    // The old chip lets go of the selection as the new one takes it.
    QVariantAnimation* taking = motionframes::named(*chips[3], "chipSelection");
    QVariantAnimation* leaving = motionframes::named(*chips[0], "chipSelection");
    ASSERT_TRUE(motionframes::running(taking));
    ASSERT_TRUE(motionframes::running(leaving));
    EXPECT_FALSE(motionframes::running(motionframes::named(*chips[1], "chipSelection")));
    // Adds no time, so the picture that follows shows the start of the change.
    driver.advance(0);
    motiontest::frame(*fields->priorityChips()[0]->parentWidget(), "priority-chips-start");
    driver.advance(60);
    // The spring is asked in seconds and the driver moved in milliseconds: 60 ms is 0.06 s.
    const double d = springQuick().displacement(0.06);
    // A spring can overshoot its end, so the expected value is capped at 1. The two chips mirror
    // each other: at a displacement of 0.4 the new one would be at 0.4 and the old one at 0.6.
    EXPECT_NEAR(chips[3]->selectionAmount(), std::min(d, 1.0), 1e-6);
    EXPECT_NEAR(chips[0]->selectionAmount(), std::clamp(1.0 - d, 0.0, 1.0), 1e-6);
    motiontest::frame(*chips[0]->parentWidget(), "priority-chips-middle");
    // The duration is in seconds, and int() cuts off the fraction of a millisecond. The extra 20
    // ms carry the time safely past the end.
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    EXPECT_FALSE(motionframes::running(taking));
    EXPECT_FALSE(motionframes::running(leaving));
    EXPECT_EQ(chips[3]->contentColor(), colorFromHex("#FF8787"));
    motiontest::frame(*chips[0]->parentWidget(), "priority-chips-end");

    click(*chips[1]);
    EXPECT_EQ(task(id).priority, Priority::low);
    // The change to Low has to finish first, or its own animation would still be running in the
    // check below.
    driver.advance(int(springQuick().settleDuration() * 1000) + 20);
    // Choosing the chosen one again changes and animates nothing.
    click(*chips[1]);
    // No time is advanced after the click, so an animation it had started would still be found
    // running.
    for (Chip* c : chips)
        EXPECT_FALSE(motionframes::running(motionframes::named(*c, "chipSelection"))) << c->title().toStdString();
}

TEST_F(TaskDetailFields, DueSwitchSetsTodayAndClearsBothFields) {
    const QUuid id = addTask("Due soon");
    DetailFields* fields = openFields(id);
    EXPECT_FALSE(fields->dueSwitch()->isChecked());
    EXPECT_FALSE(fields->dueField()->isVisible());
    EXPECT_FALSE(fields->timeChip()->isVisible());

    click(*fields->dueSwitch());
    EXPECT_EQ(task(id).dueDate, store->today());
    // A day without a time is stored with the flag unset, not as false.
    EXPECT_EQ(task(id).dueHasTime, std::nullopt);
    EXPECT_TRUE(fields->dueSwitch()->isChecked());
    EXPECT_TRUE(fields->dueField()->isVisible());
    EXPECT_FALSE(fields->dueField()->showsTime());
    // The field uses the British order, so this is 2 March.
    EXPECT_EQ(fields->dueField()->text(), "02/03/2026");
    EXPECT_TRUE(fields->timeChip()->isVisible());
    EXPECT_EQ(fields->timeChip()->title(), "Time");
    EXPECT_FALSE(fields->removeTimeButton()->isVisible());

    // Sets a time behind the page's back. The chip that adds a time and the button that removes it
    // swap places as a result.
    store->updateTask(id, [&](JorvTask& t) {
        t.dueDate = local(5, 14);
        t.dueHasTime = true;
    });
    EXPECT_EQ(fields->dueField()->text(), "05/03/2026 14:00");
    EXPECT_FALSE(fields->timeChip()->isVisible());
    EXPECT_TRUE(fields->removeTimeButton()->isVisible());
    EXPECT_EQ(fields->removeTimeButton()->toolTip(), "Remove the time");

    // Switching off clears the time flag along with the date, so no flag is left without a date.
    click(*fields->dueSwitch());
    EXPECT_EQ(task(id).dueDate, std::nullopt);
    EXPECT_EQ(task(id).dueHasTime, std::nullopt);
    EXPECT_FALSE(fields->dueField()->isVisible());
    EXPECT_FALSE(fields->removeTimeButton()->isVisible());

    // Switching on again starts from today without a time; the earlier 5 March 14:00 is not
    // brought back.
    click(*fields->dueSwitch());
    EXPECT_EQ(task(id).dueDate, store->today());
    EXPECT_EQ(task(id).dueHasTime, std::nullopt);
}

TEST_F(TaskDetailFields, TimeChipTakesTheNextHourButNeverPasses23) {
    struct Case {
        int hour, minute;
        int expectedHour;
    };
    // The hour is the current one plus one, whatever the minutes: 9:15 gives 10. At 23:40 that
    // would be 24, which falls on the next day, so it stays at 23.
    for (const Case c : {Case{9, 15, 10}, Case{22, 30, 23}, Case{23, 40, 23}, Case{0, 5, 1}}) {
        // Set before the click, because the chip takes its hour from the clock.
        clock.set(local(2, c.hour, c.minute));
        const QUuid id = addTask("Timed", [&](JorvTask& t) { t.dueDate = local(6, 0); });
        DetailFields* fields = openFields(id);
        click(*fields->timeChip());
        // The hour comes from now but the day from the due date: a click at 9:15 on the 2nd gives
        // 10:00 on the 6th.
        EXPECT_EQ(task(id).dueDate, local(6, c.expectedHour)) << c.hour << ":" << c.minute;
        EXPECT_EQ(task(id).dueHasTime, true);
        EXPECT_TRUE(fields->dueField()->showsTime());
        EXPECT_TRUE(fields->removeTimeButton()->isVisible());
    }
}

TEST_F(TaskDetailFields, RemovingTheTimeKeepsTheDayOnly) {
    const QUuid id = addTask("Call", [&](JorvTask& t) {
        t.dueDate = local(9, 14);
        t.dueHasTime = true;
    });
    DetailFields* fields = openFields(id);
    click(*fields->removeTimeButton());
    // The date goes back to the start of its day, so 14:00 does not linger unseen once the flag is
    // gone.
    EXPECT_EQ(task(id).dueDate, local(9, 0));
    EXPECT_EQ(task(id).dueHasTime, std::nullopt);
    EXPECT_FALSE(fields->dueField()->showsTime());
    EXPECT_EQ(fields->dueField()->text(), "09/03/2026");
    EXPECT_TRUE(fields->timeChip()->isVisible());
}

TEST_F(TaskDetailFields, TheDateFieldIsEditedFromTheKeyboard) {
    const QUuid id = addTask("Keys", [&](JorvTask& t) {
        t.dueDate = local(10, 14, 30);
        t.dueHasTime = true;
    });
    DateTimeField* field = openFields(id)->dueField();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "10/03/2026 14:30");

    // The arrows step the part under the cursor: the day first.
    field->setCurrentSectionIndex(0);
    // Each step is written at once and changes the day alone; 14:30 stays.
    key(field, Qt::Key_Up);
    EXPECT_EQ(task(id).dueDate, local(11, 14, 30));
    // Two steps down from the 11th lead to the 9th.
    key(field, Qt::Key_Down);
    key(field, Qt::Key_Down);
    EXPECT_EQ(task(id).dueDate, local(9, 14, 30));
    EXPECT_EQ(field->currentSectionIndex(), 0); // the store's echo leaves the part alone

    // Digits type into the part; a full part moves on, as Tab does.
    field->setSelectedSection(QDateTimeEdit::DaySection);
    type(field, "25");
    // Two digits fill the day, so the cursor moves on to the month by itself.
    EXPECT_EQ(task(id).dueDate, local(25, 14, 30));
    EXPECT_EQ(field->currentSection(), QDateTimeEdit::MonthSection);
    // Tab moves between the parts inside the field here, not to the next widget.
    key(field, Qt::Key_Tab);
    EXPECT_EQ(field->currentSection(), QDateTimeEdit::YearSection);
    key(field, Qt::Key_Tab);
    EXPECT_EQ(field->currentSection(), QDateTimeEdit::HourSection);
    type(field, "09");
    // Only the hour is replaced: 14:30 becomes 9:30.
    EXPECT_EQ(task(id).dueDate, local(25, 9, 30));
    EXPECT_EQ(field->currentSection(), QDateTimeEdit::MinuteSection);
    // Shift-Tab goes back a part.
    key(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(field->currentSection(), QDateTimeEdit::HourSection);
    EXPECT_EQ(task(id).dueHasTime, true);
}

// The patterns checked here spell the year with four digits. Padding, separators and the choice
// between AM/PM and 24 hours come from the locale.
TEST_F(TaskDetailFields, DateFieldPatternsFollowTheLocale) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(DateTimeField::datePattern(us), "M/d/yyyy");
    EXPECT_EQ(DateTimeField::dateTimePattern(us), "M/d/yyyy h:mm AP");
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(DateTimeField::dateTimePattern(de), "dd.MM.yyyy HH:mm");
}

TEST_F(TaskDetailFields, PlannedChipsShowTodayTomorrowOrTheLaterDay) {
    struct Case {
        int dayOffset;
        QStringList shown;
        QList<bool> selected;
    };
    // The offsets count from Monday, 2 March. A day in the past counts as today. A later day gets
    // a third chip, named by its weekday when close (2 days on is Wednesday) and by its date when
    // further off (12 days on is Sat, 14 Mar).
    const QList<Case> cases{
        {-3, {"Today", "Tomorrow"}, {true, false}},
        {0, {"Today", "Tomorrow"}, {true, false}},
        {1, {"Today", "Tomorrow"}, {false, true}},
        {2, {"Today", "Tomorrow", "Wednesday"}, {false, false, true}},
        {12, {"Today", "Tomorrow", "Sat, 14 Mar"}, {false, false, true}},
    };
    for (const Case& c : cases) {
        const QUuid id = addTask("Planned", [&](JorvTask& t) {
            // Days are added to the calendar date, and the start of that day is taken afterwards,
            // so a day with a clock change would not shift the result.
            t.day = calendar().startOfDay(calendar().date(store->today()).addDays(c.dayOffset));
        });
        DetailFields* fields = openFields(id);
        QStringList shown;
        QList<bool> selected;
        // The list also holds the third chip while it is hidden, so only the visible ones are
        // collected.
        for (Chip* chip : fields->plannedChips()) {
            if (chip->isVisible()) {
                shown.append(chip->title());
                selected.append(chip->selected());
            }
        }
        EXPECT_EQ(shown, c.shown) << c.dayOffset;
        EXPECT_EQ(selected, c.selected) << c.dayOffset;
        if (c.dayOffset >= 2) {
            // The later day's chip is no control.
            const JorvTask before = task(id);
            click(*fields->plannedChips()[2]);
            EXPECT_EQ(task(id), before);
        }
    }
}

TEST_F(TaskDetailFields, PlannedChipsMoveTheTask) {
    const QUuid id = addTask("Move me");
    DetailFields* fields = openFields(id);
    click(*fields->plannedChips()[1]);
    // The planned day is stored as the start of the day, the form that today() and tomorrow() are
    // compared in.
    EXPECT_EQ(task(id).day, store->tomorrow());
    EXPECT_TRUE(fields->plannedChips()[1]->selected());
    click(*fields->plannedChips()[0]);
    EXPECT_EQ(task(id).day, store->today());
}

TEST_F(TaskDetailFields, EstimateMenuOffersTheChoicesAndShowsAnyEstimate) {
    const QUuid id = addTask("Estimate");
    DetailFields* fields = openFields(id);
    EXPECT_EQ(fields->estimateButton()->label(), "None");
    std::unique_ptr<QMenu> menu(fields->buildEstimateMenu(nullptr));
    EXPECT_EQ(menuTexts(menu.get()),
              (QStringList{"✓ None", "15m", "30m", "45m", "1h", "1h 30m", "2h", "3h", "4h"}));
    menuAction(menu.get(), "1h 30m")->trigger();
    // Estimates are kept in seconds: 1.5 * 3600 = 5400.
    EXPECT_EQ(task(id).estimate, 5400.0);
    EXPECT_EQ(fields->estimateButton()->label(), "1h 30m");

    menu.reset(fields->buildEstimateMenu(nullptr));
    EXPECT_EQ(menu->actions()[5]->text(), "✓ 1h 30m");
    // Set elsewhere and no menu choice: shown all the same.
    store->updateTask(id, [](JorvTask& t) { t.estimate = 4800; });
    // 4800 seconds are 80 minutes, which is no entry of the menu but still gets a label.
    EXPECT_EQ(fields->estimateButton()->label(), "1h 20m");
    menu.reset(fields->buildEstimateMenu(nullptr));
    // No entry is ticked, not even "None", because the task does have an estimate.
    EXPECT_FALSE(menuTexts(menu.get()).join("|").contains("✓"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(task(id).estimate, std::nullopt);
}

TEST_F(TaskDetailFields, TheDescriptionIsWrittenOnEveryKeystrokeWithoutDisturbingTyping) {
    const QUuid id = addTask("Describe", [](JorvTask& t) { t.details = "First line"; });
    QPlainTextEdit* editor = openFields(id)->descriptionEditor();
    EXPECT_EQ(editor->toPlainText(), "First line");
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    type(editor, "!");
    EXPECT_EQ(task(id).details, "First line!");
    // Unlike in the comment composer, a plain Return breaks the line here.
    key(editor, Qt::Key_Return, Qt::NoModifier, "\r");
    type(editor, "two");
    EXPECT_EQ(task(id).details, "First line!\ntwo");

    QTextCursor cursor = editor->textCursor();
    // Position 5 is right after "First".
    cursor.setPosition(5);
    editor->setTextCursor(cursor);
    type(editor, "X");
    EXPECT_EQ(task(id).details, "FirstX line!\ntwo");
    // One character typed at 5 leaves the cursor at 6. Had the store's echo replaced the text, the
    // cursor would have jumped.
    EXPECT_EQ(editor->textCursor().position(), 6);

    // Replacing the whole text with setPlainText() would clear the undo history, so this too shows
    // that the echo leaves the editor alone.
    ASSERT_TRUE(editor->document()->isUndoAvailable());
    editor->undo();
    // An undo is an edit like any other and reaches the store as well.
    EXPECT_EQ(task(id).details, "First line!\ntwo");
    EXPECT_EQ(editor->toPlainText(), task(id).details);

    store->updateTask(id, [](JorvTask& t) { t.details = "From elsewhere"; });
    // A text that differs from the editor's does replace it; only the echo of its own typing is
    // left out.
    EXPECT_EQ(editor->toPlainText(), "From elsewhere");
}
