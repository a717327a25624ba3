/*
 * Tests the detail page as a whole: title, timer, completing, deleting, going back, and what
 * happens when its task is changed or removed elsewhere. The page never closes itself but asks its
 * owner through a callback, which the tests count in closes and hook into with onClose to see the
 * state at that moment. Closing after a user's action happens within the click, while closing
 * because the task is missing waits for the event loop, so those tests process events before
 * counting. The tests at the end draw whole pages and check the size of the picture and that
 * enough of it is lit.
 */
#include "tasks/CommentsCard.h"
#include "tasks/DetailControls.h"
#include "tasks/DetailFields.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TimeCard.h"
#include "ui/Colors.h"
#include "ui/Transition.h"

#include "DetailHarness.h"
#include "TaskPageHarness.h"
#include "support/ScopedCalendar.h"

#include <QLineEdit>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

class TaskDetailPage : public ::testing::Test, protected DetailHarness {};

} // namespace

TEST_F(TaskDetailPage, ShowsTheTaskWithItsCategoryTint) {
    const TaskCategory work = store->categories().first();
    const QUuid id = addTask("Write report", [&](JorvTask& t) { t.categoryID = work.id; });
    DetailContent* page = open(id);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleField()->text(), "Write report");
    EXPECT_EQ(page->titleField()->placeholderText(), "Task");
    EXPECT_EQ(page->tint(), colorFromHex(work.colorHex));
    EXPECT_EQ(page->backButton()->toolTip(), "Back  (Esc)");
    EXPECT_EQ(page->completeChip()->title(), "Complete");
    // The chip is selected while the task is open and unselected once it is done, so the selection
    // marks the offer to complete and not a finished task.
    EXPECT_TRUE(page->completeChip()->selected());
    EXPECT_EQ(page->deleteButton()->text(), "Delete");

    // The category is deleted elsewhere: the page falls back to 60 % white.
    store->setCategories({});
    EXPECT_EQ(page->tint(), whiteAt(0.60));
    EXPECT_EQ(closes, 0);
}

TEST_F(TaskDetailPage, TypingTheTitleWritesEveryKeystrokeAndKeepsTheCursorAndUndo) {
    const QUuid id = addTask("Draft");
    QLineEdit* title = open(id)->titleField();
    title->setFocus();
    // Moves the cursor without selecting; with a selection, the first key would replace the title.
    title->end(false);
    type(title, "s");
    EXPECT_EQ(task(id).title, "Drafts");
    type(title, "!");
    EXPECT_EQ(task(id).title, "Drafts!");

    // Typing in the middle: the store's echo leaves the cursor where it is.
    title->setCursorPosition(1);
    // Typed at position 1, between "D" and "r", so the cursor has to end up at 2.
    type(title, "X");
    EXPECT_EQ(task(id).title, "DXrafts!");
    EXPECT_EQ(title->cursorPosition(), 2);

    // QLineEdit drops its undo history when its text is set from code, so this fails if the
    // store's echo is written back into the field.
    ASSERT_TRUE(title->isUndoAvailable());
    title->undo();
    EXPECT_EQ(title->text(), task(id).title);
    // How far one undo goes is left open; what counts is that field and store agree and that redo
    // brings the title back.
    EXPECT_NE(task(id).title, "DXrafts!");
    title->redo();
    EXPECT_EQ(task(id).title, "DXrafts!");

    // An empty title is stored as it is, and the placeholder shows.
    title->selectAll();
    key(title, Qt::Key_Backspace);
    EXPECT_EQ(task(id).title, "");
    EXPECT_TRUE(title->text().isEmpty());

    // A rename from elsewhere shows up in the field.
    store->updateTask(id, [](JorvTask& t) { t.title = "Renamed"; });
    // Here the text differs from the field's, so it is taken over.
    EXPECT_EQ(title->text(), "Renamed");
}

TEST_F(TaskDetailPage, TimerButtonStartsAndStopsWithARunningTimeFromZero) {
    const QUuid id = addTask("Focus");
    DetailContent* page = open(id);
    DetailTimerButton* timer = page->timerButton();
    EXPECT_EQ(timer->symbol(), "play.fill");
    EXPECT_EQ(timer->text(), "Start");
    EXPECT_FALSE(timer->ticking());

    click(*timer);
    EXPECT_TRUE(task(id).isRunning());
    EXPECT_EQ(timer->symbol(), "pause.fill");
    EXPECT_EQ(timer->text(), "00:00");
    EXPECT_TRUE(timer->ticking());
    for (const char* expected : {"00:01", "00:02", "00:03"}) {
        clock.advance(1);
        // Called by hand, so the test need not wait for real seconds; the text is worked out from
        // the advanced clock.
        timer->tick();
        EXPECT_EQ(timer->text(), expected);
    }
    clock.advance(3600);
    timer->tick();
    // 3 seconds and 3600 more make 3603, and from an hour on the text gains a part.
    EXPECT_EQ(timer->text(), "1:00:03");
    // The longer text needs more room, and the button has to have grown with it.
    EXPECT_EQ(timer->width(), timer->sizeHint().width());

    // Uncategorised: the running capsule is 60 % white with black text.
    ASSERT_TRUE(spinUntil([&] { return timer->fillColor() == whiteAt(0.60); }));
    EXPECT_EQ(timer->contentColor(), QColor(Qt::black));

    // A hidden page runs no timer.
    view->hide();
    // Only the display stops: the task itself keeps running, and ticking resumes when the page is
    // shown again.
    EXPECT_FALSE(timer->ticking());
    view->show();
    EXPECT_TRUE(timer->ticking());

    click(*timer);
    EXPECT_FALSE(task(id).isRunning());
    ASSERT_EQ(task(id).entries.size(), 1);
    EXPECT_EQ(task(id).entries.first().end, clock.now());
    EXPECT_EQ(timer->text(), "Start");
    EXPECT_FALSE(timer->ticking());

    // A second run counts its own entry, not the task's total.
    clock.advance(60);
    click(*timer);
    // The first entry of 3603 seconds is in the task's total, but the button counts from the start
    // of the new one.
    EXPECT_EQ(timer->text(), "00:00");
}

TEST_F(TaskDetailPage, CompletingARunningTaskStopsItAndClosesThePage) {
    const QUuid id = addTask("Ship");
    store->toggleTimer(id);
    DetailContent* page = open(id);
    clock.advance(90);
    // Empty until the callback has run, so a callback that was never called cannot be mistaken for
    // one that saw false.
    std::optional<bool> doneAtClose;
    onClose = [&] { doneAtClose = task(id).isDone(); };
    click(*page->completeChip());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(doneAtClose, true); // completed first, then closed
    EXPECT_TRUE(task(id).isDone());
    EXPECT_FALSE(task(id).isRunning());
    EXPECT_EQ(store->celebrateAt(), clock.now());
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
    // The page can still be read because this callback only notes a value and does not take the
    // view away.
    EXPECT_EQ(page->completeChip()->title(), "Mark incomplete");
    EXPECT_FALSE(page->completeChip()->selected());
}

TEST_F(TaskDetailPage, MarkIncompleteReopensTheTaskAndClosesThePage) {
    const QUuid id = addTask("Done already", [&](JorvTask& t) { t.completedAt = clock.now().addSecs(-60); });
    DetailContent* page = open(id);
    EXPECT_EQ(page->completeChip()->title(), "Mark incomplete");
    click(*page->completeChip());
    EXPECT_FALSE(task(id).isDone());
    EXPECT_EQ(closes, 1);
    // Only completing sets off the celebration; reopening leaves it unset.
    EXPECT_FALSE(store->celebrateAt());
}

TEST_F(TaskDetailPage, DeleteClosesThePageFirstThenRemovesTheTask) {
    const QUuid id = addTask("Obsolete");
    store->toggleTimer(id);
    DetailContent* page = open(id);
    std::optional<bool> presentAtClose;
    onClose = [&] { presentAtClose = store->task(id).has_value(); };
    click(*page->deleteButton());
    // The task still existed when the page asked to close, so the owner can react while there is
    // something to show.
    EXPECT_EQ(presentAtClose, true);
    EXPECT_FALSE(store->task(id));
    EXPECT_EQ(view->content(), nullptr);
    // Gives a queued request to close the chance to run, so that a second one would be counted.
    QApplication::processEvents();
    EXPECT_EQ(closes, 1); // not asked again by the missing-task rule
}

TEST_F(TaskDetailPage, BackButtonClosesWithoutTouchingTheTask) {
    const QUuid id = addTask("Keep");
    const JorvTask before = task(id);
    click(*open(id)->backButton());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(task(id), before);
}

TEST_F(TaskDetailPage, AMissingTaskShowsNothingAndClosesFromTheEventLoop) {
    // The store is not empty, so the page must miss its own task and not just find no tasks.
    addTask("Someone else");
    view = std::make_unique<TaskDetailView>(*store, clock, QUuid::createUuid(), navigation());
    EXPECT_EQ(view->content(), nullptr);
    // A callback during construction would reach an owner that does not hold the view yet.
    EXPECT_EQ(closes, 0); // not from inside the constructor
    view->resize(pageSize);
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(litPixels(render(*view, "tasks", "detail-missing")), 0);
    // The task is still missing when the store reports again, but the request to close is made
    // only once.
    store->setTasks(store->tasks());
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

TEST_F(TaskDetailPage, ATaskDeletedElsewhereTakesThePageDown) {
    const QUuid id = addTask("Doomed");
    ASSERT_TRUE(open(id));
    // Closing takes the page away, as the notch does.
    onClose = [&] { view.reset(); };
    store->deleteTask(id);
    // The view must outlive deleteTask(): this onClose destroys it, and doing so from within the
    // store's notice would pull the view away while its own code is running.
    ASSERT_TRUE(view);
    EXPECT_EQ(view->content(), nullptr);
    EXPECT_EQ(closes, 0);
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(view);
    // The view is gone by now, and nothing left in the queue may call the owner again.
    QApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

TEST_F(TaskDetailPage, OnlyChangesOfItsOwnTaskReachThePage) {
    const QUuid mine = addTask("Mine");
    const QUuid other = addTask("Other");
    DetailContent* page = open(mine);
    ASSERT_TRUE(page);
    tasktest::PaintCounter paints;
    paints.watch(page->timerButton());
    paints.watch(page->timeCard());
    // Lets the first paints of the new page happen, then clears the counts, so that only repaints
    // caused by the changes below are counted.
    QApplication::processEvents();
    paints.reset();

    store->updateTask(other, [](JorvTask& t) { t.title = "Other, renamed"; });
    store->toggleTimer(other);
    store->deleteTask(other);
    QApplication::processEvents();
    EXPECT_EQ(paints.count(page->timerButton()) + paints.count(page->timeCard()), 0);
    // The same object as before: the page was not rebuilt for another task's change.
    EXPECT_EQ(view->content(), page);

    store->updateTask(mine, [](JorvTask& t) { t.title = "Mine, renamed"; });
    QApplication::processEvents();
    EXPECT_EQ(page->titleField()->text(), "Mine, renamed");
    // Also shows that the counter works, without which the zero above would mean little.
    EXPECT_GT(paints.count(page->timerButton()), 0);
    EXPECT_EQ(closes, 0);
}

TEST_F(TaskDetailPage, DatesAreReadInTheStoresCalendar) {
    const QUuid id = addTask("Late", [&](JorvTask& t) {
        t.dueDate = local(6, 0);
        // Chosen to fall on different days in the two zones: 23:30 on 1 March in Berlin is 7:30 on
        // 2 March in Tokyo.
        t.entries.append(TimeEntry::make(local(1, 23, 30), local(1, 23, 45)));
    });
    DetailContent* page = open(id);
    // Worked out before the zone changes below, so the expected moment is surely Berlin's.
    const QDateTime elevenInBerlin = local(6, 11);
    // The session's zone changes under the running program (Tokyo is
    // eight hours ahead); the page keeps to the store's.
    ScopedCalendar elsewhere{"Asia/Tokyo", QStringLiteral("en_US")};
    ASSERT_EQ(page->timeCard()->rows().size(), 1);
    EXPECT_EQ(page->timeCard()->rows()[0]->dayText(), "1 Mar");
    click(*page->fields()->timeChip());
    EXPECT_EQ(task(id).dueDate, elevenInBerlin);
}

TEST_F(TaskDetailPage, WritesAfterTheTaskIsGoneChangeNothing) {
    const QUuid id = addTask("Gone");
    DetailContent* page = open(id);
    CommentsCard* comments = page->comments();
    // Kept alive for the check: the page only hides it.
    QPointer<DetailContent> kept(page);
    // Takes the task out by setting a list without it, a different way than deleteTask().
    QList<JorvTask> without = store->tasks();
    without.removeIf([&](const JorvTask& t) { return t.id == id; });
    store->setTasks(without);
    // No events are processed up to here, so the content object is still there to be written to.
    ASSERT_TRUE(kept);
    comments->composer()->setPlainText("late");
    // Posting clears the draft as usual, but the write finds no task with this id and leaves the
    // list as it was.
    comments->post();
    EXPECT_TRUE(comments->draft().isEmpty());
    EXPECT_EQ(store->tasks(), without);
}

TEST_F(TaskDetailPage, NothingAnimatesOnceThePageHasSettled) {
    const QUuid id = addTask("Still", [&](JorvTask& t) {
        t.comments.append(TaskComment::make("one", clock.now()));
        t.comments.append(TaskComment::make("two", clock.now()));
    });
    DetailContent* page = open(id);
    // Changes that animate: the timer's state, a priority, a new comment.
    click(*page->timerButton());
    click(*page->fields()->priorityChips()[2]);
    store->addComment("three", id);
    // Counts whatever is not stopped, which includes paused animations, and the transitions, which
    // keep a count of their own.
    const auto animating = [&] {
        for (QVariantAnimation* a : view->findChildren<QVariantAnimation*>())
            if (a->state() != QAbstractAnimation::Stopped)
                return true;
        return transitions::running() > 0;
    };
    // Without this check the wait below could pass because nothing had ever moved.
    EXPECT_TRUE(animating());
    ASSERT_TRUE(spinUntil([&] { return !animating(); }));
    // Only the running time's timer is left, once a second.
    EXPECT_TRUE(page->timerButton()->ticking());
    click(*page->timerButton());
    EXPECT_FALSE(page->timerButton()->ticking());
}

// ---- renders

namespace {

// Drawn as the page first appears, with no caret in the title.
QImage renderPage(QWidget& page, const QString& name) {
    // A blinking caret would make the picture depend on the moment it is taken.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    return render(page, "tasks", name);
}

void expectDrawn(const QImage& image) {
    // The page is drawn at twice its size in pixels.
    EXPECT_EQ(image.size(), DetailHarness::pageSize * 2);
    // A floor that a blank or nearly blank page fails; it does not compare the picture in detail.
    EXPECT_GT(litPixels(image), 20000);
}

} // namespace

TEST_F(TaskDetailPage, RendersAnIdleTask) {
    const QUuid id = addTask("Plan the week", [&](JorvTask& t) {
        t.details = "Outline the three big rocks\nand book the review.";
        t.priority = Priority::medium;
        t.estimate = 5400;
        t.dueDate = local(4, 0);
    });
    open(id);
    expectDrawn(renderPage(*view, "detail-idle"));
}

TEST_F(TaskDetailPage, RendersARunningTaskWithComments) {
    const TaskCategory work = store->categories().first();
    const QUuid id = addTask("Review pull requests", [&](JorvTask& t) {
        t.categoryID = work.id;
        t.priority = Priority::high;
        t.dueDate = local(2, 17);
        t.dueHasTime = true;
        // Runs across midnight, so its hour is split between 1 and 2 March.
        t.entries.append(TimeEntry::make(local(1, 23, 30), local(2, 0, 30)));
        t.entries.append(TimeEntry::make(local(2, 8), local(2, 8, 45)));
        t.comments.append(TaskComment::make("Waiting on CI for the second one", clock.now().addSecs(-7200)));
        t.comments.append(
            TaskComment::make("Blocked by the flaky test, asked Sam\nto have a look", clock.now()));
    });
    store->toggleTimer(id);
    // 754 seconds are 12 minutes and 34 seconds. The page opens afterwards and must show this at
    // once, without waiting for a tick.
    clock.advance(754);
    DetailContent* page = open(id);
    EXPECT_EQ(page->timerButton()->text(), "12:34");
    expectDrawn(renderPage(*view, "detail-running"));
}

TEST_F(TaskDetailPage, RendersADoneTask) {
    const QUuid id = addTask("Send invoice", [&](JorvTask& t) {
        t.entries.append(TimeEntry::make(local(2, 8), local(2, 8, 20)));
        // Completed at the very moment its only entry ends.
        t.completedAt = local(2, 8, 20);
    });
    open(id);
    expectDrawn(renderPage(*view, "detail-done"));
}
