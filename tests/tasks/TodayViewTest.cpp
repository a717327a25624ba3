/*
 * Drives the today page as a user would, with clicks and typed lines, and also changes the store
 * behind it, then checks what the page shows. The harness holds the store, a manual clock that
 * starts on Monday 2 March 2026, and the ids of tasks whose detail was opened. Store changes reach
 * the rows without a further call, so tests compare lists directly after a change. Animated
 * values, paint counts and running transitions depend on timing, so tests call settle() first
 * where leftovers from an earlier step would disturb the result.
 */
#include "tasks/TodayView.h"

#include "TaskPageHarness.h"
#include "support/ManualAnimationDriver.h"
#include "tasks/AddTaskField.h"
#include "tasks/TaskRow.h"
#include "tasks/TrackedToday.h"
#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/Motion.h"
#include "ui/Transition.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QScrollArea>

#include <random>

#include <gtest/gtest.h>

using namespace tasktest;
using namespace widgettest;

namespace {

class TodayViewTest : public ::testing::Test {
protected:
    TaskPageHarness h;

    // Both overloads keep the order of their list, so comparing two results checks membership and
    // order together.
    QList<QUuid> ids(const QList<TaskRow*>& rows) const {
        QList<QUuid> list;
        for (TaskRow* r : rows)
            list.append(r->id());
        return list;
    }

    static QList<QUuid> ids(const QList<JorvTask>& tasks) {
        QList<QUuid> list;
        for (const JorvTask& t : tasks)
            list.append(t.id);
        return list;
    }

    // Goes through the line edit's own events, not through the store, so parsing, clearing the
    // draft and keeping the focus are covered too. The focus is given first because the page does
    // not take it by itself.
    void submit(TodayView& page, const QString& line) {
        QLineEdit* edit = page.addField()->lineEdit();
        edit->setFocus(Qt::MouseFocusReason);
        type(edit, line);
        key(edit, Qt::Key_Return);
    }

    // The picture is rendered at two pixels per unit, hence the doubled size. It is not compared
    // with a reference: more than 2000 lit pixels only shows that something was drawn.
    void expectRendered(TodayView& page, const QString& name) {
        const QImage image = widgettest::render(page, "tasks", name);
        EXPECT_EQ(image.size(), page.size() * 2);
        EXPECT_GT(widgettest::litPixels(image), 2000) << name.toStdString();
    }
};

} // namespace

TEST_F(TodayViewTest, WithNoTasksTheEmptyStateFillsTheTaskArea) {
    auto page = h.makePage();
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->taskArea()->isVisible());
    EXPECT_TRUE(page->addField()->isVisible());
    EXPECT_TRUE(page->trackedToday()->isVisible());
    EXPECT_EQ(page->trackedToday()->text(), "0m");
    EXPECT_EQ(page->dateText(), "Mon, 2 Mar");
    EXPECT_FALSE(page->showsBanner());
    EXPECT_EQ(page->sideColumn()->width(), TodayView::sideWidth);
    EXPECT_EQ(page->draft(), "");
    EXPECT_FALSE(page->showUpcoming());
    EXPECT_FALSE(page->addField()->focused()); // only a click puts the keyboard there
    expectRendered(*page, "today-empty");
}

TEST_F(TodayViewTest, ATypedTaskAppearsInTheListAndALaterOneBehindTheDisclosure) {
    auto page = h.makePage();
    // The "!" in the line is taken as a priority and comes back as the row's mark. After Return
    // the draft is empty and the focus stays, so a second line can follow at once.
    submit(*page, "Write the report #work !");
    ASSERT_EQ(h.store->tasks().size(), 1);
    const QUuid report = h.store->tasks().first().id;
    EXPECT_FALSE(page->showsEmptyState());
    EXPECT_EQ(ids(page->todayRows()), QList<QUuid>{report});
    EXPECT_EQ(page->todayRows().first()->look().priorityMark, "!");
    EXPECT_EQ(page->draft(), "");
    EXPECT_TRUE(page->addField()->focused());
    EXPECT_TRUE(page->disclosure()->isHidden());

    submit(*page, "Dentist next week");
    ASSERT_EQ(h.store->tasks().size(), 2);
    const QUuid dentist = h.store->tasks().last().id;
    EXPECT_EQ(ids(page->todayRows()), QList<QUuid>{report});
    EXPECT_EQ(page->disclosureText(), "1 upcoming");
    // While collapsed, the disclosure counts the later tasks but no rows are listed for them, so
    // the count cannot be read from upcomingRows().
    EXPECT_TRUE(page->upcomingRows().isEmpty());

    widgettest::click(*page->disclosure());
    EXPECT_TRUE(page->showUpcoming());
    EXPECT_EQ(ids(page->upcomingRows()), QList<QUuid>{dentist});
    // The dimming sits on the widget that contains the upcoming rows, so it is looked up through a
    // row's parent and not on the row.
    auto* dim =
        qobject_cast<QGraphicsOpacityEffect*>(page->upcomingRows().first()->parentWidget()->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.7);
    // The chevron turns with an animation, so its angle is final only after settling.
    ASSERT_TRUE(settle(*page));
    EXPECT_DOUBLE_EQ(page->chevronAngle(), 90.0);

    widgettest::click(*page->disclosure());
    EXPECT_FALSE(page->showUpcoming());
    EXPECT_TRUE(page->upcomingRows().isEmpty());
    ASSERT_TRUE(settle(*page));
    EXPECT_DOUBLE_EQ(page->chevronAngle(), 0.0);
}

TEST_F(TodayViewTest, OnlyLaterTasksShowTheCollapsedDisclosureAlone) {
    h.addTask("Tomorrow", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 3); });
    h.addTask("Friday", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 6); });
    auto page = h.makePage();
    // The empty state needs both lists to be empty, so two later tasks are enough to keep it away
    // although today's list has no rows.
    EXPECT_FALSE(page->showsEmptyState());
    EXPECT_TRUE(page->todayRows().isEmpty());
    EXPECT_EQ(page->disclosureText(), "2 upcoming");
    widgettest::click(*page->disclosure());
    ASSERT_EQ(page->upcomingRows().size(), 2);
    EXPECT_EQ(page->upcomingRows()[0]->task().title, "Tomorrow");
    EXPECT_EQ(page->upcomingRows()[1]->task().title, "Friday");
}

TEST_F(TodayViewTest, TheTodayListOrdersOpenTasksByPriorityThenAgeAndDoneOnesByCompletion) {
    const QDateTime now = h.clock.now();
    // Added in this stored order; the names say where each belongs.
    const QUuid lowOld = h.addTask("low, last month", [&](JorvTask& t) {
        t.priority = Priority::low;
        t.createdAt = now.addDays(-30);
    });
    // Planned for 9 March but completed today: the completion decides, and the task belongs in
    // today's list.
    const QUuid doneSecond = h.addTask("done second, planned next week", [&](JorvTask& t) {
        t.day = h.dayStart(2026, 3, 9);
        t.completedAt = now.addSecs(-60);
    });
    const QUuid noneLater =
        h.addTask("none, created later", [&](JorvTask& t) { t.createdAt = now.addSecs(-10); });
    const QUuid highNew = h.addTask("high, today", [&](JorvTask& t) { t.priority = Priority::high; });
    const QUuid carried = h.addTask("none, from yesterday", [&](JorvTask& t) {
        t.day = h.dayStart(2026, 3, 1);
        t.createdAt = now.addDays(-1);
    });
    const QUuid doneFirst = h.addTask("done first", [&](JorvTask& t) { t.completedAt = now.addSecs(-3600); });
    // Its id is not kept because it appears in neither list: it was completed on 1 March, so it is
    // neither open nor done today.
    h.addTask("done yesterday", [&](JorvTask& t) {
        t.day = h.dayStart(2026, 3, 1);
        t.completedAt = h.at(2026, 3, 1, 18, 0);
    });
    const QUuid upcoming = h.addTask("open next week", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 9); });

    auto page = h.makePage();
    // Open tasks come first, by priority: high, low, none. Among those with none, the one created
    // yesterday precedes the one created ten seconds ago. Done tasks follow by completion time, an
    // hour ago before a minute ago, and their priority plays no part.
    EXPECT_EQ(ids(page->todayRows()),
              (QList<QUuid>{highNew, lowOld, carried, noneLater, doneFirst, doneSecond}));
    EXPECT_EQ(page->todayRows()[2]->look().metadata.last().text, "from Sun");
    EXPECT_EQ(page->disclosureText(), "1 upcoming");
    widgettest::click(*page->disclosure());
    EXPECT_EQ(ids(page->upcomingRows()), QList<QUuid>{upcoming});

    // Completing moves a task to the end of the done run.
    h.clock.advance(5);
    // The completion is stamped with the current time, later than the other two, so the low task
    // goes from second place to last.
    widgettest::click(*page->row(lowOld)->completionButton());
    EXPECT_EQ(ids(page->todayRows()),
              (QList<QUuid>{highNew, carried, noneLater, doneFirst, doneSecond, lowOld}));
    EXPECT_EQ(page->row(lowOld)->look().circleSymbol, "checkmark.circle.fill");
}

TEST_F(TodayViewTest, RowsAreKeptPerTaskAndOnlyTheChangedOneIsUpdated) {
    const QUuid a = h.addTask("A");
    const QUuid b = h.addTask("B");
    auto page = h.makePage();
    const QList<TaskRow*> before = page->todayRows();
    PaintCounter paints;
    for (TaskRow* r : before)
        paints.watch(r);
    // The first drawing must be over before the counters are cleared, or it would be counted as
    // caused by the rename and the check on the untouched row would fail.
    ASSERT_TRUE(settle(*page));
    QApplication::processEvents();
    paints.reset();

    h.store->updateTask(b, [](JorvTask& t) { t.title = "B, renamed"; });
    QApplication::processEvents();
    // This compares pointers, so it fails if the page builds new row widgets, even with the same
    // content.
    EXPECT_EQ(page->todayRows(), before);
    EXPECT_EQ(page->row(b)->task().title, "B, renamed");
    EXPECT_GT(paints.count(page->row(b)), 0);
    EXPECT_EQ(paints.count(page->row(a)), 0);

    // A new task gets a new row; the old ones stay.
    const QUuid c = h.addTask("C");
    EXPECT_EQ(page->todayRows().mid(0, 2), before);
    EXPECT_EQ(page->todayRows().last()->id(), c);
}

TEST_F(TodayViewTest, RowsMoveInFromTheTopAndFadeOutOnlyWhileThePageIsShown) {
    const QUuid keep = h.addTask("Keep");
    auto page = h.makePage();
    ASSERT_TRUE(settle(*page));

    const QUuid added = h.addTask("Added");
    EXPECT_GE(transitions::running(), 1);
    ASSERT_TRUE(settle(*page));
    EXPECT_TRUE(page->row(added)->isVisible());
    // The move in ends by taking its graphics effect off the row again; one left behind would keep
    // the row drawing through it.
    EXPECT_EQ(page->row(added)->graphicsEffect(), nullptr);

    // A QPointer turns null when its object is destroyed, which lets the test ask about the row
    // after its deletion.
    QPointer<TaskRow> gone = page->row(added);
    h.store->deleteTask(added);
    EXPECT_GE(transitions::running(), 1);
    // The row leaves the page's list at once, while its widget lives on until the fade has
    // finished.
    EXPECT_EQ(ids(page->todayRows()), QList<QUuid>{keep});
    ASSERT_TRUE(settle(*page));
    // Deferred deletion happens only when its event is delivered, and the test has no event loop
    // of its own running to do that, so it sends the event itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    // On a hidden page the new row is put in place without a transition, but the list is still
    // brought up to date.
    page->hide();
    h.addTask("Quiet");
    EXPECT_EQ(transitions::running(), 0);
    EXPECT_EQ(page->todayRows().size(), 2);
}

TEST_F(TodayViewTest, ARowsPlayButtonStartsAndStopsItsTimerAndAClickOpensItsDetail) {
    const QUuid id = h.addTask("Track me");
    auto page = h.makePage();
    TaskRow* row = page->row(id);
    // The pointer enters the row before the button is clicked, as it would with a real mouse.
    widgettest::enter(*row);
    widgettest::click(*row->playButton());
    EXPECT_TRUE(h.task(id).isRunning());
    EXPECT_EQ(page->row(id), row);
    EXPECT_EQ(row->look().playSymbol, "pause.fill");
    EXPECT_TRUE(row->time()->isTicking());
    // While a timer runs, the day's total is refreshed each second; with none running the interval
    // is a minute.
    EXPECT_EQ(page->trackedToday()->interval(), 1000);

    h.clock.advance(90);
    widgettest::click(*row->playButton());
    EXPECT_FALSE(h.task(id).isRunning());
    EXPECT_FALSE(row->time()->isTicking());
    // 90 seconds show as "1m": a stopped time is given in whole minutes, rounded down.
    EXPECT_EQ(row->time()->text(), "1m");
    // Clicks on the play button stay with the button. Only the click on the row itself below opens
    // the detail.
    EXPECT_TRUE(h.opened.isEmpty());

    widgettest::click(*row, QPointF(80, row->height() / 2.0));
    EXPECT_EQ(h.opened, QList<QUuid>{id});
}

TEST_F(TodayViewTest, ThePomodoroBannerComesAndGoesWithThePhase) {
    const QUuid id = h.addTask("Focus task");
    auto page = h.makePage();
    EXPECT_FALSE(page->showsBanner());
    ASSERT_TRUE(settle(*page));

    h.store->startFocus(id);
    EXPECT_TRUE(page->showsBanner());
    EXPECT_GE(transitions::running(), 1);
    EXPECT_EQ(page->banner()->subtitle(), "Focus task");
    EXPECT_TRUE(page->banner()->isTicking());
    // Ends the arriving banner's transition, so that the one counted after the click can only come
    // from its departure.
    ASSERT_TRUE(settle(*page));

    // The banner's button ends the phase and also stops the task's timer that the focus had
    // started.
    widgettest::click(*page->banner()->button());
    EXPECT_TRUE(h.store->pomodoro().isIdle());
    EXPECT_FALSE(page->showsBanner());
    EXPECT_GE(transitions::running(), 1); // the leaving banner's move and fade
    EXPECT_FALSE(page->banner()->isTicking());
    EXPECT_FALSE(h.task(id).isRunning());
}

TEST_F(TodayViewTest, FiveHundredTasksWithARunningTimerRedrawOnlyTheRunningTimeEachSecond) {
    QList<JorvTask> list;
    for (int i = 0; i < 500; ++i) {
        // Creation times one second apart make the sorted order equal to the stored one, so the
        // task at index 3 is the fourth row and within the visible part of the page.
        JorvTask t =
            JorvTask::make(QStringLiteral("Task %1").arg(i), h.store->today(), h.clock.now().addSecs(i));
        // Indexes 0, 7, ... 497 are 72 tasks with ten minutes each, 720 minutes or exactly 12
        // hours. The few seconds tracked below do not change that text. Index 3 is not among them,
        // so the running task starts from zero.
        if (i % 7 == 0)
            t.entries = {TimeEntry::make(h.at(2026, 3, 2, 8, 0), h.at(2026, 3, 2, 8, 0).addSecs(600))};
        list.append(t);
    }
    h.store->setTasks(list);
    const QUuid runningID = list[3].id;
    h.store->toggleTimer(runningID);

    auto page = h.makePage({}, QSize(660, 420));
    ASSERT_EQ(page->todayRows().size(), 500);
    TaskRow* running = page->row(runningID);
    ASSERT_TRUE(running->isVisible());
    ASSERT_TRUE(settle(*page));

    // The running row's time and the summary are the only live texts.
    QList<QTimer*> live = activeTimers(*page);
    // Two timers for 500 rows: one for the running row's time and one for the summary. A row that
    // kept a timer while stopped would raise the count.
    EXPECT_EQ(live.size(), 2);
    EXPECT_TRUE(running->time()->isTicking());
    EXPECT_EQ(page->trackedToday()->interval(), 1000);

    PaintCounter paints;
    for (TaskRow* r : page->todayRows()) {
        paints.watch(r);
        paints.watch(r->time());
    }
    paints.watch(page->trackedToday());
    QApplication::processEvents();
    paints.reset();

    QString last = running->time()->text();
    {
        // The seconds' rolls held at their start: one paint each.
        ManualAnimationDriver driver;
        for (int second = 0; second < 5; ++second) {
            h.clock.advance(1);
            // The clock is moved by hand first, since a timer that fires at an unchanged time
            // would find the same text. Both timers are then fired directly, with no real second
            // of waiting.
            EXPECT_EQ(fireTimers(*page), 2);
            QApplication::processEvents();
            EXPECT_NE(running->time()->text(), last);
            last = running->time()->text();
        }
        // Five ticks and five paints: one drawing per second and none between, as the rolls stand
        // still until the driver is advanced.
        EXPECT_EQ(paints.count(running->time()), 5);
        // The only motion is the running time's roll of its last second.
        EXPECT_EQ(runningAnimations(*page), 1);
        EXPECT_TRUE(running->time()->roll().rolling());
        // A full second on the driver's clock is enough for the last roll to finish.
        driver.advance(1000);
        EXPECT_FALSE(running->time()->roll().rolling());
    }
    for (TaskRow* r : page->todayRows()) {
        if (r == running)
            continue;
        EXPECT_EQ(paints.count(r), 0) << r->task().title.toStdString();
        EXPECT_EQ(paints.count(r->time()), 0) << r->task().title.toStdString();
    }
    // The summary's text ("12h") did not change, so it was not drawn.
    EXPECT_EQ(paints.count(page->trackedToday()), 0);
    EXPECT_EQ(runningAnimations(*page), 0);

    // Stopped, the summary's minute is the page's only timer.
    h.clock.advance(60);
    h.store->toggleTimer(runningID);
    ASSERT_TRUE(settle(*page));
    live = activeTimers(*page);
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.first()->interval(), 60 * 1000);
    EXPECT_EQ(runningAnimations(*page), 0);
}

TEST_F(TodayViewTest, TheSideColumnHoldsItsPartsAndFollowsTheTrackTitle) {
    // The callback reads this variable by reference. It is declared before the page and therefore
    // destroyed after it, so the reference holds for as long as the page can ask.
    std::optional<QString> title;
    QWidget* card = nullptr;
    QWidget* pane = nullptr;
    TodayView::Parts parts;
    parts.musicCard = [&](QWidget* parent) {
        card = new QWidget(parent);
        card->setFixedSize(210, 80);
        return card;
    };
    parts.calendarPane = [&](QWidget* parent) {
        pane = new QWidget(parent);
        pane->setFixedSize(210, 120);
        return pane;
    };
    parts.trackTitle = [&] { return title; };
    auto page = h.makePage(parts);
    // Both factories must have run while the page was made; the pointers are used right below.
    ASSERT_TRUE(card && pane);
    EXPECT_EQ(card->parentWidget(), page->sideColumn());
    EXPECT_LT(card->y(), pane->y());
    EXPECT_EQ(page->sideColumn()->width(), TodayView::sideWidth);
    ASSERT_TRUE(settle(*page));

    // A call with the same title must start nothing, so the page has to compare with the title it
    // last showed and not react to the call alone.
    page->nowPlayingChanged(); // nothing changed
    EXPECT_EQ(transitions::running(), 0);
    title = "First song";
    page->nowPlayingChanged();
    EXPECT_EQ(transitions::running(), 1);
    ASSERT_TRUE(settle(*page));
    // Having no title counts as a change of its own, from "First song" to nothing.
    title.reset(); // the track stopped
    page->nowPlayingChanged();
    EXPECT_EQ(transitions::running(), 1);
}

TEST_F(TodayViewTest, RendersTasksARunningTimerAndAPomodoro) {
    const QUuid work = h.categoryID("Work");
    h.addTask("Review pull requests", [&](JorvTask& t) {
        t.categoryID = work;
        t.priority = Priority::high;
        t.estimate = 3600;
        t.entries = {TimeEntry::make(h.at(2026, 3, 2, 8, 0), h.at(2026, 3, 2, 8, 45))};
    });
    const QUuid write = h.addTask("Write the quarterly report", [&](JorvTask& t) {
        t.categoryID = h.categoryID("Personal");
        t.dueDate = h.at(2026, 3, 2, 15, 30);
        t.dueHasTime = true;
        t.comments = {TaskComment::make("draft in docs", h.clock.now())};
    });
    h.addTask("Water the plants", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 1); });
    h.addTask("Stand-up", [&](JorvTask& t) { t.completedAt = h.clock.now(); });
    h.addTask("Book flights", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 5); });
    auto page = h.makePage();
    expectRendered(*page, "today-tasks");

    h.store->startFocus(write);
    // Seven minutes and twelve seconds into the phase, the row has counted up to 07:12 and the
    // banner down to 17:48, which add up to the phase's 25 minutes.
    h.clock.advance(7 * 60 + 12);
    // Moving the manual clock fires no timer, so the live texts are brought up to date by calling
    // their ticks directly. Otherwise the picture would show the times from the start of the
    // phase.
    page->banner()->tick();
    for (TaskRow* r : page->todayRows())
        r->time()->tick();
    page->trackedToday()->tick();
    widgettest::click(*page->disclosure());
    ASSERT_TRUE(settle(*page)); // the pause button has eased in
    expectRendered(*page, "today-running-pomodoro");
    EXPECT_EQ(page->banner()->countdown(), "17:48");
    EXPECT_EQ(page->row(write)->time()->text(), "07:12");
}

TEST_F(TodayViewTest, ANewDayMovesTheHeaderTheListsAndTodaysTimes) {
    const QUuid open = h.addTask("Still open", [&](JorvTask& t) {
        // Two hours on 2 March. They count as today's time only until midnight, after which the
        // row's time is blank and the total is "0m", although the entry is still stored.
        t.entries = {TimeEntry::make(h.at(2026, 3, 2, 8, 0), h.at(2026, 3, 2, 10, 0))};
    });
    const QUuid done = h.addTask("Done on Monday", [&](JorvTask& t) { t.completedAt = h.clock.now(); });
    auto page = h.makePage();
    EXPECT_EQ(page->row(open)->time()->text(), "2h");
    ASSERT_TRUE(page->row(done));

    // Half a minute into Tuesday. Setting the clock announces nothing, so the signal is sent by
    // hand, and only after the clock stands in the new day.
    h.clock.set(h.at(2026, 3, 3, 0, 0).addSecs(30));
    Q_EMIT h.store->dayChanged();
    EXPECT_EQ(page->dateText(), "Tue, 3 Mar");
    // The task completed on Monday drops out, while the open one is carried over and marked with
    // the day it comes from.
    EXPECT_EQ(ids(page->todayRows()), QList<QUuid>{open});
    EXPECT_EQ(page->row(open)->time()->text(), "");
    EXPECT_EQ(page->row(open)->look().metadata.last().text, "from Mon");
    EXPECT_EQ(page->trackedToday()->text(), "0m");
}

TEST_F(TodayViewTest, ADueTimeThatPassesTurnsRedAtTheNextPublishedChange) {
    const QUuid due = h.addTask("Call back", [&](JorvTask& t) {
        t.dueDate = h.at(2026, 3, 2, 10, 30);
        t.dueHasTime = true;
    });
    const QUuid other = h.addTask("Other");
    auto page = h.makePage();
    EXPECT_EQ(page->row(due)->look().metadata.first().color, whiteAt(0.45));
    h.clock.advance(31 * 60);
    // The due task itself is not changed. Any published change makes the page look at the due
    // times again, so renaming another task is enough to turn this one red.
    h.store->updateTask(other, [](JorvTask& t) { t.title = "Other, renamed"; });
    EXPECT_EQ(page->row(due)->look().metadata.first().text, "Due 10:30");
    EXPECT_EQ(page->row(due)->look().metadata.first().color, colorFromHex("#FF8787"));
}

TEST_F(TodayViewTest, AChangeToOneOfFiveHundredTasksTouchesOnlyItsOwnRow) {
    QList<JorvTask> list;
    for (int i = 0; i < 500; ++i)
        list.append(
            JorvTask::make(QStringLiteral("Task %1").arg(i), h.store->today(), h.clock.now().addSecs(i)));
    h.store->setTasks(list);
    auto page = h.makePage({}, QSize(660, 420));
    ASSERT_EQ(page->todayRows().size(), 500);
    ASSERT_TRUE(settle(*page));
    // The expected list of row widgets. The test edits it alongside the store changes, so the
    // comparisons below check the order and also that the same widgets are still in use.
    QList<TaskRow*> rows = page->todayRows();
    PaintCounter paints;
    for (TaskRow* r : rows) {
        paints.watch(r);
        paints.watch(r->time());
    }
    // Sets the counters to zero only once nothing is moving and pending paints are done. Two
    // rounds of events let repaints requested during the first one go through as well.
    const auto quiet = [&] {
        ASSERT_TRUE(settle(*page));
        QApplication::processEvents();
        QApplication::processEvents();
        paints.reset();
    };
    // Passing nullptr leaves out no row, which is how a change that must draw nothing at all is
    // checked.
    const auto othersUntouched = [&](const TaskRow* changed) {
        int drawn = 0;
        for (TaskRow* r : rows)
            if (r != changed)
                drawn += paints.count(r) + paints.count(r->time());
        return drawn == 0;
    };

    // Renamed and commented in place: only its row draws again.
    TaskRow* second = rows[1];
    ASSERT_TRUE(second->isVisible());
    quiet();
    // Two separate changes to one task, and the row shows both: the new title and, as its last
    // metadata text, the number of comments.
    h.store->updateTask(list[1].id, [](JorvTask& t) { t.title = "Task 1, renamed"; });
    h.store->addComment("first", list[1].id);
    QApplication::processEvents();
    EXPECT_EQ(page->todayRows(), rows);
    EXPECT_EQ(second->task().title, "Task 1, renamed");
    EXPECT_EQ(second->look().metadata.last().text, "1");
    EXPECT_GT(paints.count(second), 0);
    EXPECT_TRUE(othersUntouched(second));
    EXPECT_EQ(runningAnimations(*page) + transitions::running(), 0);

    // A change far down the list, out of view, draws nothing at all.
    quiet();
    // Setting the priority a task already has must not cause any drawing.
    h.store->setPriority(Priority::none, list[450].id); // no change
    h.store->updateTask(list[450].id, [](JorvTask& t) { t.details = "notes"; });
    QApplication::processEvents();
    EXPECT_TRUE(othersUntouched(nullptr));

    // Removed out of view: its row goes, every other row stays as it was.
    quiet();
    // The pointer is fetched while the task still exists. Afterwards it serves only for
    // comparison, as the row may already be destroyed.
    TaskRow* gone = page->row(list[400].id);
    h.store->deleteTask(list[400].id);
    QApplication::processEvents();
    rows.removeOne(gone);
    EXPECT_EQ(page->todayRows(), rows);
    EXPECT_TRUE(othersUntouched(gone));
    // A row that was not in view leaves without a fade, unlike one deleted in plain sight.
    EXPECT_EQ(transitions::running(), 0);

    // A raised priority moves the row to the top; no row is made again.
    h.store->setPriority(Priority::high, list[300].id);
    TaskRow* raised = page->row(list[300].id);
    rows.removeOne(raised);
    // It is the only task with a priority, so its place is the first, ahead of 498 others.
    rows.prepend(raised);
    EXPECT_EQ(page->todayRows(), rows);
    EXPECT_EQ(raised->look().priorityMark, "!!!");
}

TEST_F(TodayViewTest, RowsFollowEveryKindOfChangeInTheStoresOrder) {
    // Ties everywhere (creation second, day, completion second), so that the
    // stored order decides as often as the keys do.
    std::mt19937 random(20260302);
    // Gives a number from 0 to n - 1; n must not be 0, since that would be a division by zero.
    // With the fixed seed the generator yields the same numbers on each run, so a failing step can
    // be repeated.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QDateTime now = h.clock.now();
    const Priority priorities[] = {Priority::none, Priority::low, Priority::medium, Priority::high};
    const QDateTime days[] = {h.dayStart(2026, 3, 1), h.dayStart(2026, 3, 2), h.dayStart(2026, 3, 3),
                              h.dayStart(2026, 3, 5)};
    QList<JorvTask> list;
    for (int i = 0; i < 40; ++i) {
        // The day is yesterday, today, tomorrow or Thursday, and creation lies zero to two seconds
        // back. With 40 tasks, many share both values and only their stored order tells them
        // apart.
        JorvTask t = JorvTask::make(QStringLiteral("Task %1").arg(i), days[pick(4)], now.addSecs(-pick(3)));
        t.priority = priorities[pick(4)];
        if (pick(4) == 0)
            t.completedAt = now.addSecs(-pick(2));
        list.append(t);
    }
    h.store->setTasks(list);
    auto page = h.makePage({}, QSize(660, 2000));
    // The upcoming list has to be open, because a collapsed one has no rows to compare with the
    // store's.
    widgettest::click(*page->disclosure());
    ASSERT_TRUE(page->showUpcoming());

    for (int step = 0; step < 300; ++step) {
        const QList<JorvTask> tasks = h.store->tasks();
        // The ids are read afresh in each step because earlier steps add and delete tasks. The
        // check for an empty list also keeps pick() from being called with 0.
        const QUuid id = tasks.isEmpty() ? QUuid() : tasks[pick(int(tasks.size()))].id;
        const int action = pick(9);
        switch (action) {
        case 0:
            h.store->toggleDone(id);
            break;
        case 1:
            h.store->setPriority(priorities[pick(4)], id);
            break;
        case 2:
            h.store->moveToTomorrow(id);
            break;
        case 3:
            h.store->moveToToday(id);
            break;
        case 4:
            h.store->updateTask(id, [&](JorvTask& t) { t.day = days[pick(4)]; });
            break;
        case 5:
            h.store->deleteTask(id);
            break;
        case 6:
            h.store->addQuickTask({.title = QStringLiteral("Added %1").arg(step),
                                   .priority = priorities[pick(4)],
                                   .day = days[pick(4)]},
                                  pick(3) == 0);
            break;
        case 7:
            h.store->toggleTimer(id);
            break;
        default:
            h.store->updateTask(id, [&](JorvTask& t) { t.title += QStringLiteral("."); });
        }
        // Moves on by zero or one second, so completions in neighbouring steps can fall on the
        // same second and tie.
        h.clock.advance(pick(2));
        const QList<JorvTask> upcoming = h.store->upcomingTasks();
        // The store's own lists are the reference here. ASSERT stops at the first step that
        // differs, since each later step would start from a page already out of line; the step and
        // action in the message tell what led there.
        ASSERT_EQ(ids(page->todayRows()), ids(h.store->todayTasks()))
            << "step " << step << ", action " << action;
        ASSERT_EQ(ids(page->upcomingRows()), ids(upcoming)) << "step " << step << ", action " << action;
        ASSERT_EQ(page->disclosureText(),
                  upcoming.isEmpty() ? QString() : QStringLiteral("%1 upcoming").arg(upcoming.size()));
        ASSERT_EQ(page->showsEmptyState(), h.store->todayTasks().isEmpty() && upcoming.isEmpty());
        // Matching ids do not show that a row is up to date, so the task held by each row is also
        // compared with the stored one. This catches a change that moved nothing, such as the
        // title edit in the default case.
        for (TaskRow* r : page->todayRows())
            ASSERT_EQ(r->task(), h.task(r->id())) << "step " << step;
    }
}

TEST_F(TodayViewTest, ATaskMovedToTodayLeavesTheUpcomingListForItsPlaceInTodays) {
    // Creation times a minute before and a minute after the dentist's give it a place between the
    // two, so the row must be inserted in the middle and not just added at an end.
    const QUuid first = h.addTask("First", [&](JorvTask& t) { t.createdAt = h.clock.now().addSecs(-60); });
    const QUuid last = h.addTask("Last", [&](JorvTask& t) { t.createdAt = h.clock.now().addSecs(60); });
    const QUuid dentist = h.addTask("Dentist", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 6); });
    auto page = h.makePage();
    widgettest::click(*page->disclosure());
    ASSERT_EQ(ids(page->upcomingRows()), QList<QUuid>{dentist});
    ASSERT_TRUE(settle(*page));
    TaskRow* firstRow = page->row(first);

    h.store->moveToToday(dentist);
    EXPECT_EQ(ids(page->todayRows()), (QList<QUuid>{first, dentist, last}));
    // The row above the insertion keeps its widget.
    EXPECT_EQ(page->todayRows().first(), firstRow);
    EXPECT_GE(transitions::running(), 1); // it moves in, the last row moves down
    // With its last task gone, the disclosure loses its text and its list, although nobody clicked
    // to collapse it.
    EXPECT_TRUE(page->disclosureText().isEmpty());
    EXPECT_TRUE(page->upcomingRows().isEmpty());

    // And back: the list it left opens with it again.
    h.store->moveToTomorrow(dentist);
    EXPECT_EQ(ids(page->todayRows()), (QList<QUuid>{first, last}));
    EXPECT_EQ(ids(page->upcomingRows()), QList<QUuid>{dentist});
    EXPECT_EQ(page->disclosureText(), "1 upcoming");
}

TEST_F(TodayViewTest, ANewDayBringsTomorrowsTasksIntoTodaysList) {
    const QUuid today = h.addTask("Today");
    const QUuid tomorrow = h.addTask("Tomorrow", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 3); });
    const QUuid friday = h.addTask("Friday", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 6); });
    auto page = h.makePage();
    widgettest::click(*page->disclosure());
    ASSERT_EQ(ids(page->upcomingRows()), (QList<QUuid>{tomorrow, friday}));

    h.clock.set(h.at(2026, 3, 3, 0, 0).addSecs(30));
    // Tomorrow's task moves into today's list because its day has come, and Friday's stays behind
    // the disclosure, which remains open across the change of day.
    Q_EMIT h.store->dayChanged();
    EXPECT_EQ(ids(page->todayRows()), (QList<QUuid>{today, tomorrow}));
    EXPECT_EQ(ids(page->upcomingRows()), QList<QUuid>{friday});
    EXPECT_EQ(page->disclosureText(), "1 upcoming");
    // Only the task planned for Monday is overdue now, so it gets the mark of the day it was
    // carried from.
    EXPECT_EQ(page->row(today)->look().metadata.last().text, "from Mon");
}
