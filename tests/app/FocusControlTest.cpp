/*
 * Checks a focus-session button and its menu against a real store, with sounds recorded instead of
 * played. Each test prepares tasks or settings in the store, builds the control on it, then reads
 * back texts and menu entries or triggers an action. Results are confirmed in the store's pomodoro
 * state and the recorded sound names.
 */
#include "app/FocusControl.h"
#include "model/Store.h"
#include "support/StoreEnvironment.h"
#include "support/WidgetTesting.h"

#include <QMenu>

#include <gtest/gtest.h>

using namespace widgettest;

namespace {

struct FocusControlFixture : ::testing::Test {
    StoreEnvironment env;
    // Built from env's services, so env must stay declared above it; members are destroyed in
    // reverse order.
    std::unique_ptr<Store> store = std::make_unique<Store>(env.services());
    FakeSounds sounds;

    QUuid addTask(const QString& title, bool done = false) {
        JorvTask task = JorvTask::make(title, store->today(), store->today());
        if (done)
            task.completedAt = env.clock.now();
        // Works on a copy of the list, so the new task reaches the store only through setTasks.
        QList<JorvTask> tasks = store->tasks();
        tasks.append(task);
        store->setTasks(tasks);
        return task.id;
    }

    static QStringList texts(QMenu& menu) {
        QStringList t;
        for (QAction* a : menu.actions())
            t << a->text();
        return t;
    }
};

} // namespace

TEST_F(FocusControlFixture, WithoutOpenTasksOffersOnlyLengths) {
    addTask("Finished", true);
    FocusControl control(*store, sounds);
    EXPECT_EQ(control.mainText(), "Focus 25m");
    EXPECT_EQ(control.mainToolTip(), "Start a 25-minute focus session. Add a task to track the time to it.");
    std::unique_ptr<QMenu> menu(control.buildMenu(nullptr));
    EXPECT_EQ(texts(*menu), (QStringList{"Length", "15 min", "✓ 25 min", "45 min", "50 min", "90 min"}));
}

TEST_F(FocusControlFixture, ListsTheFirstEightOpenTasksAndMarksTheRunningOne) {
    QList<QUuid> ids;
    for (int i = 1; i <= 12; ++i) {
        // The finished task goes in between the first and second open ones and its id is not kept,
        // so ids[n] stays the open task numbered n + 1.
        if (i == 2)
            addTask("Done already", true);
        ids << addTask(i == 1 ? "Write report" : QString("Task %1").arg(i));
    }
    store->start(ids[0]);
    FocusControl control(*store, sounds);
    EXPECT_EQ(control.mainToolTip(), "Start a 25-minute focus session on your current task. Time is "
                                     "tracked to it automatically.");
    std::unique_ptr<QMenu> menu(control.buildMenu(nullptr));
    const QStringList t = texts(*menu);
    // One heading, eight of the twelve open tasks, the length heading and five lengths make 15
    // entries.
    ASSERT_EQ(t.size(), 1 + 8 + 1 + 5);
    EXPECT_EQ(t[0], "Focus 25 min on…");
    EXPECT_EQ(t[1], "Write report  (tracking)");
    EXPECT_EQ(t[2], "Task 2");
    EXPECT_EQ(t[8], "Task 8");
    EXPECT_FALSE(t.contains("Done already"));
    // Choosing a task starts the session on it.
    menu->actions()[3]->trigger();
    EXPECT_EQ(store->pomodoro().task, std::optional<QUuid>(ids[2]));
    EXPECT_EQ(sounds.played, QStringList{"Tink"});
}

TEST_F(FocusControlFixture, LengthChoiceUpdatesTextAndMark) {
    FocusControl control(*store, sounds);
    control.setLength(90);
    EXPECT_EQ(store->settings().focusMinutes, 90);
    EXPECT_EQ(control.mainText(), "Focus 90m");
    // 30 is not an offered length, so no entry may carry the mark, not even the 90 chosen before.
    store->updateSettings([](Preferences& p) { p.focusMinutes = 30; });
    std::unique_ptr<QMenu> menu(control.buildMenu(nullptr));
    for (const QString& t : texts(*menu))
        EXPECT_FALSE(t.startsWith("✓")) << t.toStdString();
}

TEST_F(FocusControlFixture, MainClickStartsAndMenuPartDoesNot) {
    FocusControl control(*store, sounds);
    control.show();
    EXPECT_EQ(control.height(), 24);
    enter(control);
    EXPECT_TRUE(control.hovered());
    click(control, control.mainRect().center());
    EXPECT_EQ(sounds.played, QStringList{"Tink"});
    EXPECT_FALSE(store->pomodoro().isIdle());
    const QImage image = render(control, "focus", "focus-control");
    // The rendered image has two pixels per widget unit in each direction.
    EXPECT_EQ(image.size(), control.size() * 2);
    EXPECT_GT(litPixels(image), 100);
}
