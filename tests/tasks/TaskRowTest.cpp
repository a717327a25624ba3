/*
 * Checks one row of the task list at three levels: the metadata labels computed from a task, the
 * look the row derives from it, and what clicks, hover, ticks and the context menu do. The store
 * runs on a manual clock that stands still until a test moves it. A row draws the task it was
 * handed, so the tests change the store first and then pass the new state on with setTask. Clicks
 * and menu actions go the other way, from the row into the store or, to open a task, into the
 * harness's list of opened ids.
 */
#include "tasks/TaskRow.h"

#include "TaskPageHarness.h"
#include "ui/Colors.h"
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QMenu>

#include <gtest/gtest.h>

#include <ostream>

using namespace tasktest;
using namespace widgettest;
using Kind = TaskMeta::Kind;

// Found by argument lookup, so failed comparisons name the labels.
void PrintTo(const TaskMeta& m, std::ostream* os) {
    *os << "{" << int(m.kind) << " «" << m.symbol.toStdString() << "» «" << m.text.toStdString() << "» "
        << m.color.name(QColor::HexArgb).toStdString() << " «" << m.toolTip.toStdString() << "»}";
}

namespace {

// Marks what is overdue and also the sign of high priority; the orange below is for time over the
// estimate.
const QColor red = colorFromHex("#FF8787");
const QColor orange = colorFromHex("#FFC078");

class TaskRowTest : public ::testing::Test {
protected:
    TaskPageHarness h;

    // Shown at the height its contents ask for, with pending events handled, so that layout and
    // visibility are settled before a test reads them.
    std::unique_ptr<TaskRow> makeRow(const QUuid& id) {
        auto row = std::make_unique<TaskRow>(*h.store, h.clock, h.navigation(), h.task(id));
        row->resize(420, row->sizeHint().height());
        row->show();
        QApplication::processEvents();
        return row;
    }

    // Goes straight to the label function, without a widget, so a case can hand in a task that was
    // never added to the store.
    QList<TaskMeta> metadata(const JorvTask& t) const {
        const QDateTime now = h.clock.now();
        return taskMetadata(t, h.store->category(t.categoryID), now, h.store->today(), h.store->tomorrow(),
                            h.store->calendar());
    }
};

// Converts to milliseconds, so fractions of a second survive: 0.5 becomes 500.
TimeEntry closedEntry(const QDateTime& start, double seconds) {
    return TimeEntry::make(start, start.addMSecs(qint64(seconds * 1000)));
}

} // namespace

// Monday 2 March 2026, 10:00 in Berlin throughout.
TEST_F(TaskRowTest, MetadataLabelsFollowTheTask) {
    const QUuid work = h.categoryID("Work");
    const QColor workColor = withOpacity(colorFromHex(h.store->category(work)->colorHex), 0.85);
    // Two hours before now, so entries of about an hour from here end in the past.
    const QDateTime start = h.at(2026, 3, 2, 8, 0);
    struct Case {
        const char* name;
        std::function<void(JorvTask&)> edit;
        // The whole list is compared, so a label too many fails the case as well as a wrong text,
        // colour or tool tip.
        QList<TaskMeta> expected;
    };
    const QList<Case> cases{
        {"nothing to show", [](JorvTask&) {}, {}},
        {"category",
         [&](JorvTask& t) { t.categoryID = work; },
         {{Kind::category, {}, "Work", workColor, {}}}},
        {"deleted category shows no name", [](JorvTask& t) { t.categoryID = QUuid::createUuid(); }, {}},
        {"carried over from Sunday",
         [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 1); },
         {{Kind::carriedOver, {}, "from Sun", whiteAt(0.35), {}}}},
        {"tomorrow",
         [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 3); },
         {{Kind::day, {}, "Tomorrow", whiteAt(0.4), {}}}},
        {"later this week",
         [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 4); },
         {{Kind::day, {}, "Wednesday", whiteAt(0.4), {}}}},
        {"due today at a time still ahead",
         [&](JorvTask& t) {
             // 15:30 is ahead of 10:00, so the label stays white; the next case, at 09:30, has
             // passed and turns red.
             t.dueDate = h.at(2026, 3, 2, 15, 30);
             t.dueHasTime = true;
         },
         {{Kind::due, "flag.fill", "Due 15:30", whiteAt(0.45), {}}}},
        {"due today at a time that passed",
         [&](JorvTask& t) {
             t.dueDate = h.at(2026, 3, 2, 9, 30);
             t.dueHasTime = true;
         },
         {{Kind::due, "flag.fill", "Due 09:30", red, {}}}},
        {"due today without a time",
         [&](JorvTask& t) {
             t.dueDate = h.dayStart(2026, 3, 2);
             // Midnight of today lies before now, but without a time the whole day counts, so the
             // task isn't overdue yet.
             t.dueHasTime = false;
         },
         {{Kind::due, "flag.fill", "Due today", whiteAt(0.45), {}}}},
        {"due yesterday without a time",
         [&](JorvTask& t) { t.dueDate = h.dayStart(2026, 3, 1); },
         {{Kind::due, "flag.fill", "1 Mar", red, {}}}},
        {"due another day at a time",
         [&](JorvTask& t) {
             // On another day the label names the date too. 09:00 is earlier than the current time
             // of day, yet the day is still ahead, so it stays white.
             t.dueDate = h.at(2026, 3, 5, 9, 0);
             t.dueHasTime = true;
         },
         {{Kind::due, "flag.fill", "5 Mar 09:00", whiteAt(0.45), {}}}},
        {"estimate met exactly is not over",
         [&](JorvTask& t) {
             t.estimate = 3600;
             // Spent and estimated time are equal, and only more than the estimate counts as over.
             t.entries = {closedEntry(start, 3600)};
         },
         {{Kind::estimate, "hourglass", "1h", whiteAt(0.4), "Estimate"}}},
        {"estimate one second over",
         [&](JorvTask& t) {
             t.estimate = 3600;
             // 3601 seconds exceed 3600. The label keeps the estimate itself, 1h, and shows the
             // excess by colour and tool tip.
             t.entries = {closedEntry(start, 3601)};
         },
         {{Kind::estimate, "hourglass", "1h", orange, "Over your estimate"}}},
        {"estimate counts time of earlier days too",
         [&](JorvTask& t) {
             t.estimate = 1800;
             // Today's 1000 seconds alone stay below 1800; with the 1000 of 27 February they make
             // 2000 and go over.
             t.entries = {closedEntry(h.at(2026, 2, 27, 9, 0), 1000), closedEntry(start, 1000)};
         },
         {{Kind::estimate, "hourglass", "30m", orange, "Over your estimate"}}},
        {"done hides due and estimate",
         [&](JorvTask& t) {
             t.categoryID = work;
             // This would be overdue since yesterday if the task were open; completion takes the
             // label and the estimate away and leaves the category.
             t.dueDate = h.at(2026, 3, 1, 9, 0);
             t.dueHasTime = true;
             t.estimate = 60;
             t.completedAt = h.clock.now();
         },
         {{Kind::category, {}, "Work", workColor, {}}}},
        {"comments",
         [&](JorvTask& t) {
             t.comments = {TaskComment::make("a", start), TaskComment::make("b", start)};
         },
         {{Kind::comments, "bubble.left.fill", "2", whiteAt(0.35), {}}}},
    };
    for (const Case& c : cases) {
        // A fresh task planned for today each time, which by itself shows no label, so whatever
        // appears comes from the case's edit.
        JorvTask t = JorvTask::make("Task", h.store->today(), h.clock.now());
        c.edit(t);
        EXPECT_EQ(metadata(t), c.expected) << c.name;
    }
}

TEST_F(TaskRowTest, MetadataComesInItsFixedOrder) {
    // Planned for tomorrow, which gives the day label; carriedOver can't join it, as a task has
    // one day, either past or ahead.
    JorvTask t = JorvTask::make("Task", h.dayStart(2026, 3, 3), h.clock.now());
    t.categoryID = h.categoryID("Personal");
    t.dueDate = h.at(2026, 3, 3, 12, 0);
    t.dueHasTime = true;
    t.estimate = 900;
    t.comments = {TaskComment::make("note", h.clock.now())};
    QList<Kind> kinds;
    for (const TaskMeta& m : metadata(t))
        kinds.append(m.kind);
    EXPECT_EQ(kinds, (QList<Kind>{Kind::category, Kind::day, Kind::due, Kind::estimate, Kind::comments}));
    // Third in the order above is the due label. It gives the date even for tomorrow, where the
    // day label says Tomorrow.
    EXPECT_EQ(metadata(t)[2].text, "3 Mar 12:00");
}

TEST_F(TaskRowTest, LookOfTheTaskStates) {
    const QUuid plain = h.addTask("Plain");
    const QUuid urgent = h.addTask("Urgent", [](JorvTask& t) { t.priority = Priority::high; });
    // Priority and due date are set to show that completion suppresses both.
    const QUuid done = h.addTask("Done", [&](JorvTask& t) {
        t.priority = Priority::high;
        t.completedAt = h.clock.now();
        t.dueDate = h.clock.now();
    });
    // An id that no category has: the row falls back to the white of a task without one.
    const QUuid gone = h.addTask("Gone category", [](JorvTask& t) { t.categoryID = QUuid::createUuid(); });
    const QUuid work = h.addTask("Work", [&](JorvTask& t) { t.categoryID = h.categoryID("Work"); });
    const QColor workTint = colorFromHex(h.store->category(h.categoryID("Work"))->colorHex);

    auto row = makeRow(plain);
    EXPECT_EQ(row->look().tint, whiteAt(0.5));
    EXPECT_EQ(row->look().circleSymbol, "circle");
    EXPECT_EQ(row->look().circleColor, whiteAt(0.5));
    EXPECT_EQ(row->look().titleColor, whiteAt(0.92));
    EXPECT_EQ(row->look().titleWeight, QFont::Normal);
    EXPECT_TRUE(row->look().priorityMark.isEmpty());
    EXPECT_EQ(row->look().playSymbol, "play.fill");
    EXPECT_EQ(row->look().playCircleColor, whiteAt(0.12));
    EXPECT_EQ(row->backgroundColor().alpha(), 0);
    EXPECT_EQ(row->look().runningBorder.alpha(), 0);
    EXPECT_TRUE(row->playButton());

    row = makeRow(gone);
    EXPECT_EQ(row->look().tint, whiteAt(0.5));
    EXPECT_TRUE(row->look().metadata.isEmpty());

    row = makeRow(urgent);
    EXPECT_EQ(row->look().priorityMark, "!!!");
    EXPECT_EQ(row->look().priorityColor, red);

    row = makeRow(done);
    EXPECT_EQ(row->look().circleSymbol, "checkmark.circle.fill");
    EXPECT_NEAR(row->look().circleColor.alphaF(), 0.35, 0.005); // white 0.5 at 0.7
    EXPECT_EQ(row->look().titleColor, whiteAt(0.35));
    EXPECT_TRUE(row->look().struckThrough);
    EXPECT_TRUE(row->look().priorityMark.isEmpty());
    EXPECT_FALSE(row->look().playButton);
    // The button isn't merely hidden but absent, so code that uses it has to expect null.
    EXPECT_EQ(row->playButton(), nullptr);
    EXPECT_TRUE(row->look().metadata.isEmpty()); // the due label goes with completion

    h.store->toggleTimer(work);
    row = makeRow(work);
    EXPECT_EQ(row->look().circleSymbol, "circle.inset.filled");
    EXPECT_EQ(row->look().titleWeight, QFont::DemiBold);
    EXPECT_EQ(row->look().playSymbol, "pause.fill");
    EXPECT_EQ(row->look().playSymbolColor, QColor(Qt::black));
    EXPECT_EQ(row->look().playCircleColor, workTint);
    EXPECT_NEAR(row->backgroundColor().alphaF(), 0.15, 0.005);
    // rgb() leaves the opacity out, so this compares the colour alone, while the line above checks
    // the 0.15.
    EXPECT_EQ(row->backgroundColor().rgb(), workTint.rgb());
    EXPECT_NEAR(row->look().runningBorder.alphaF(), 0.35, 0.005);
    EXPECT_DOUBLE_EQ(row->playReveal(), 1.0); // shown without hover while running
}

TEST_F(TaskRowTest, TheRunningBackgroundAndPauseCircleOfATaskWithoutCategoryAreHalfWhite) {
    const QUuid id = h.addTask("Loose");
    h.store->toggleTimer(id);
    auto row = makeRow(id);
    EXPECT_EQ(row->look().playCircleColor, whiteAt(0.5));
    // The opacities multiply: the fallback tint is white at 0.5, so 0.15 of it is 0.075 and the
    // border's 0.35 becomes 0.175.
    EXPECT_NEAR(row->backgroundColor().alphaF(), 0.5 * 0.15, 0.005);
    EXPECT_NEAR(row->look().runningBorder.alphaF(), 0.5 * 0.35, 0.005);
}

TEST_F(TaskRowTest, PlayButtonIsInvisibleUntilHoverButKeepsItsPlace) {
    const QUuid id = h.addTask("Hover me");
    auto row = makeRow(id);
    // Taken while the button is still invisible, to prove that the reveal moves nothing in the
    // row.
    const QRect place = row->playButton()->geometry();
    EXPECT_DOUBLE_EQ(row->playReveal(), 0.0);
    EXPECT_EQ(row->backgroundColor().alpha(), 0);

    widgettest::enter(*row);
    EXPECT_TRUE(row->hovered());
    ASSERT_TRUE(settle(*row));
    EXPECT_DOUBLE_EQ(row->playReveal(), 1.0);
    EXPECT_NEAR(row->backgroundColor().alphaF(), 0.06, 0.005);
    EXPECT_EQ(row->playButton()->geometry(), place);

    widgettest::leave(*row);
    ASSERT_TRUE(settle(*row));
    EXPECT_DOUBLE_EQ(row->playReveal(), 0.0);
    EXPECT_EQ(row->backgroundColor().alpha(), 0);
    // At rest nothing may keep running, or an idle row would go on animating unseen.
    EXPECT_EQ(tasktest::runningAnimations(*row), 0);
}

TEST_F(TaskRowTest, AClickOnTheRowOpensTheDetailButNotOnItsButtons) {
    const QUuid id = h.addTask("Click me");
    auto row = makeRow(id);

    widgettest::click(*row->completionButton());
    EXPECT_TRUE(h.task(id).isDone());
    EXPECT_TRUE(h.store->celebrateAt().has_value());
    EXPECT_EQ(h.sounds.played, QStringList{"Pop"});
    // The completion button keeps the click to itself; had it reached the row, the detail would
    // have opened.
    EXPECT_TRUE(h.opened.isEmpty());
    row->setTask(h.task(id));
    EXPECT_EQ(row->look().circleSymbol, "checkmark.circle.fill");
    widgettest::click(*row->completionButton()); // and back
    EXPECT_FALSE(h.task(id).isDone());
    row->setTask(h.task(id));

    widgettest::click(*row->playButton());
    EXPECT_TRUE(h.task(id).isRunning());
    h.clock.advance(30);
    row->setTask(h.task(id));
    widgettest::click(*row->playButton());
    EXPECT_FALSE(h.task(id).isRunning());
    EXPECT_EQ(h.task(id).entries.size(), 1);
    EXPECT_TRUE(h.opened.isEmpty());

    // The title, the gap before the time and the time itself belong to the row.
    widgettest::click(*row, QPointF(60, row->height() / 2.0));
    widgettest::click(*row, QPointF(row->width() - 60, row->height() / 2.0));
    EXPECT_EQ(h.opened, (QList<QUuid>{id, id}));
    // A press that leaves the row before its release is no click.
    widgettest::mouse(*row, QEvent::MouseButtonPress, QPointF(60, 5));
    // A y of 500 lies far below the row, so the release falls outside and the count stays at 2.
    widgettest::mouse(*row, QEvent::MouseButtonRelease, QPointF(60, 500));
    EXPECT_EQ(h.opened.size(), 2);
}

TEST_F(TaskRowTest, TheTimeShowsOnlyFromAMinuteWhenIdle) {
    const QDateTime start = h.at(2026, 3, 2, 8, 0);
    // 59 seconds fall short of the minute from which an idle row shows its time; the 60 below give
    // 1m.
    const QUuid id = h.addTask("Idle", [&](JorvTask& t) { t.entries = {closedEntry(start, 59)}; });
    auto row = makeRow(id);
    EXPECT_EQ(row->time()->text(), "");
    EXPECT_FALSE(row->time()->isVisible());
    EXPECT_FALSE(row->time()->isTicking());

    h.store->updateTask(id, [&](JorvTask& t) { t.entries = {closedEntry(start, 60)}; });
    row->setTask(h.task(id));
    EXPECT_EQ(row->time()->text(), "1m");
    EXPECT_TRUE(row->time()->isVisible());
    EXPECT_FALSE(row->time()->isTicking());
    // Time of other days does not count.
    h.store->updateTask(id, [&](JorvTask& t) { t.entries = {closedEntry(h.at(2026, 3, 1, 8, 0), 7200)}; });
    row->setTask(h.task(id));
    EXPECT_EQ(row->time()->text(), "");
}

TEST_F(TaskRowTest, ARunningTimeCountsFromMidnightEverySecondWhileShown) {
    // Five seconds past midnight, with an entry that began at 23:30: the time shown is 00:05, not
    // 30:05.
    h.clock.set(h.at(2026, 3, 3, 0, 0).addSecs(5));
    const QUuid id =
        h.addTask("Late", [&](JorvTask& t) { t.entries = {TimeEntry::make(h.at(2026, 3, 2, 23, 30))}; });
    auto row = makeRow(id);
    EXPECT_EQ(row->time()->text(), "00:05");
    EXPECT_TRUE(row->time()->isTicking());
    for (const char* expected : {"00:06", "00:07", "00:08"}) {
        h.clock.advance(1);
        // Called by hand in place of the one-second timer, so the test needn't wait.
        row->time()->tick();
        EXPECT_EQ(row->time()->text(), expected);
    }
    row->hide();
    EXPECT_FALSE(row->time()->isTicking());
    row->show();
    EXPECT_TRUE(row->time()->isTicking());

    // Stopped, it shows the duration and stops ticking.
    h.clock.advance(3600);
    h.store->toggleTimer(id);
    row->setTask(h.task(id));
    EXPECT_FALSE(row->time()->isTicking());
    // The clock stands at 01:00:08, which is 1h since midnight; counted from 23:30 it would be 1h
    // 30m.
    EXPECT_EQ(row->time()->text(), "1h");
}

TEST_F(TaskRowTest, ARunningRowTurnsItsEstimateOverOnTheTick) {
    const QUuid id = h.addTask("Short", [&](JorvTask& t) { t.estimate = 60; });
    h.store->toggleTimer(id);
    auto row = makeRow(id);
    ASSERT_EQ(row->look().metadata.size(), 1);
    EXPECT_EQ(row->look().metadata[0].color, whiteAt(0.4));
    // One second more than the 60 of the estimate. No setTask follows, so the tick alone has to
    // renew the labels.
    h.clock.advance(61);
    row->time()->tick();
    EXPECT_EQ(row->look().metadata[0].color, orange);
    EXPECT_EQ(row->toolTipAt(row->metadataRect(0).center()), "Over your estimate");
}

TEST_F(TaskRowTest, ContextMenuItemsFollowTheState) {
    struct Case {
        const char* name;
        std::function<void(JorvTask&)> edit;
        bool run;
        QStringList expected;
    };
    // The end that the menus of all cases share; the dash stands for a separator.
    const QStringList tail{"Category", "Priority", "-", "Delete"};
    const QList<Case> cases{
        {"open today", [](JorvTask&) {}, false,
         QStringList{"Start Timer", "Focus 25 min", "Complete", "-", "Move to Tomorrow"} + tail},
        {"running", [](JorvTask&) {}, true,
         QStringList{"Stop Timer", "Focus 25 min", "Complete", "-", "Move to Tomorrow"} + tail},
        {"carried over", [&](JorvTask& t) { t.day = h.dayStart(2026, 2, 20); }, false,
         QStringList{"Start Timer", "Focus 25 min", "Complete", "-", "Move to Tomorrow"} + tail},
        {"planned tomorrow", [&](JorvTask& t) { t.day = h.dayStart(2026, 3, 3); }, false,
         QStringList{"Start Timer", "Focus 25 min", "Complete", "-", "Move to Today"} + tail},
        {"done today", [&](JorvTask& t) { t.completedAt = h.clock.now(); }, false,
         QStringList{"Start Timer", "Focus 25 min", "Mark Incomplete", "-"} + tail},
        {"done, planned next week",
         [&](JorvTask& t) {
             // A done task planned ahead can still be moved to today, while one done today gets no
             // move at all.
             t.day = h.dayStart(2026, 3, 9);
             t.completedAt = h.clock.now();
         },
         false, QStringList{"Start Timer", "Focus 25 min", "Mark Incomplete", "-", "Move to Today"} + tail},
    };
    for (const Case& c : cases) {
        const QUuid id = h.addTask(c.name, c.edit);
        if (c.run)
            h.store->toggleTimer(id);
        TaskRow row(*h.store, h.clock, h.navigation(), h.task(id));
        std::unique_ptr<QMenu> menu(row.buildMenu(nullptr));
        EXPECT_EQ(menuTexts(menu.get()), c.expected) << c.name;
        // Stops the timer again, so the next case starts with nothing running.
        if (c.run)
            h.store->toggleTimer(id);
    }

    const QUuid id = h.addTask("Submenus");
    h.store->updateSettings([](Preferences& p) { p.focusMinutes = 50; });
    TaskRow row(*h.store, h.clock, h.navigation(), h.task(id));
    std::unique_ptr<QMenu> menu(row.buildMenu(nullptr));
    EXPECT_EQ(menu->actions()[1]->text(), "Focus 50 min");
    EXPECT_EQ(menuTexts(menuAction(menu.get(), "Category")->menu()),
              (QStringList{"None", "Work", "Personal", "Meetings"}));
    EXPECT_EQ(menuTexts(menuAction(menu.get(), "Priority")->menu()),
              (QStringList{"None", "Low", "Medium", "High"}));
    for (QAction* a : menuAction(menu.get(), "Category")->menu()->actions())
        EXPECT_FALSE(a->isChecked() || a->isCheckable());
}

TEST_F(TaskRowTest, ContextMenuActionsCallTheStore) {
    const QUuid id = h.addTask("Act", [&](JorvTask& t) { t.categoryID = h.categoryID("Work"); });
    TaskRow row(*h.store, h.clock, h.navigation(), h.task(id));
    // Builds a new menu for each step, because the items depend on the task's state: Stop Timer,
    // for one, exists only while it runs. The lambda returns nothing, as ASSERT_TRUE requires.
    auto trigger = [&](const QString& text) {
        row.setTask(h.task(id));
        std::unique_ptr<QMenu> menu(row.buildMenu(nullptr));
        // Searches the submenus too, in menu order, so a text found in both yields the Category
        // item before the Priority one.
        QAction* a = menuAction(menu.get(), text);
        ASSERT_TRUE(a) << text.toStdString();
        a->trigger();
    };

    trigger("Personal");
    EXPECT_EQ(h.task(id).categoryID, h.categoryID("Personal"));
    trigger("None"); // the first "None" is the category's
    EXPECT_EQ(h.task(id).categoryID, std::nullopt);
    trigger("Medium");
    EXPECT_EQ(h.task(id).priority, Priority::medium);

    // Focus also starts the task's timer, which is why Stop Timer can be found in the next step.
    trigger("Focus 25 min");
    EXPECT_TRUE(h.store->pomodoro().isFocus());
    EXPECT_EQ(h.store->pomodoro().task, id);
    EXPECT_TRUE(h.task(id).isRunning());
    h.clock.advance(120);
    trigger("Stop Timer");
    EXPECT_FALSE(h.task(id).isRunning());

    // Each move swaps the item for its opposite, so the next step finds Move to Today.
    trigger("Move to Tomorrow");
    EXPECT_EQ(h.task(id).day, h.store->tomorrow());
    trigger("Move to Today");
    EXPECT_EQ(h.task(id).day, h.store->today());

    trigger("Complete");
    EXPECT_TRUE(h.task(id).isDone());
    trigger("Mark Incomplete");
    EXPECT_FALSE(h.task(id).isDone());

    trigger("Delete");
    EXPECT_FALSE(h.store->task(id).has_value());
}
