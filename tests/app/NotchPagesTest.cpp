/*
 * Checks which page the Today tab builds and that the pages and the model steer each other. The
 * page factory reads the model's open task: with none it builds the list, otherwise that task's
 * detail. A click in the list sets the open task, and deleting the task clears it again. The
 * second test goes through the expanded view, which swaps its page when the model changes, and
 * renders both pages.
 */
#include "app/ExpandedView.h"
#include "app/NotchFeatures.h"
#include "app/NotchModel.h"
#include "app/NotchTool.h"
#include "tasks/TaskDetailView.h"
#include "tasks/TaskRow.h"
#include "tasks/TodayView.h"

#include "StoreHarness.h"
#include "support/WidgetTesting.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

using Tab = NotchModel::Tab;

TEST(NotchPages, TodayShowsTheListOrTheOpenTasksDetailAndTheyNavigateThroughTheModel) {
    StoreHarness h;
    auto store = h.makeStore();
    NotchFeatures features;
    const NotchToolContext tools{*store, features, h.clock};
    NotchModel model(*store, NotchMetrics{}, h.clock, notchSources(tools));
    const auto pages = notchPages(tools, model);
    QWidget parent;

    // The page has a parent and an owning pointer as well. That works because it is destroyed
    // before the parent and then takes itself off the parent's list of children.
    std::unique_ptr<QWidget> list(pages(Tab::today, &parent));
    ASSERT_TRUE(qobject_cast<TodayView*>(list.get()));
    const QUuid id = StoreHarness::addTask(*store, "Write");
    auto* today = static_cast<TodayView*>(list.get());
    today->resize(700, 380);
    parent.show();
    today->show();
    // The task was added after the list was built, so pending events run first to give its row a
    // place and a size to click.
    QApplication::processEvents();
    TaskRow* row = today->row(id);
    ASSERT_TRUE(row);
    widgettest::click(*row, QPointF(row->width() / 2.0, row->height() / 2.0));
    EXPECT_EQ(model.detailTaskID(), std::optional<QUuid>(id));

    // The model's open task is the page Today builds.
    std::unique_ptr<QWidget> detail(pages(Tab::today, &parent));
    auto* page = qobject_cast<TaskDetailView*>(detail.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id(), id);
    // The page of a task that is gone closes itself.
    store->deleteTask(id);
    // Waits instead of checking at once, since the page may close in a later turn of the event
    // loop.
    EXPECT_TRUE(spinUntil([&] { return !model.detailTaskID(); }));

    // Tools that are not built yet get no page from here.
    for (Tab tab : {Tab::media, Tab::shelf, Tab::settings})
        EXPECT_EQ(pages(tab, &parent), nullptr);
}

TEST(NotchPages, TheOpenPanelRendersTheTodayListAndTheDetail) {
    StoreHarness h;
    auto store = h.makeStore();
    NotchFeatures features;
    NotchMetrics notch;
    notch.width = 198;
    notch.height = 32;
    notch.hasNotch = true;
    const NotchToolContext tools{*store, features, h.clock};
    NotchModel model(*store, notch, h.clock, notchSources(tools));
    const QUuid id = StoreHarness::addTask(*store, "Write the report");
    StoreHarness::addTask(*store, "Water the plants");
    store->start(id);
    h.clock.advance(95);
    model.expand(NotchModel::Tab::today);
    ExpandedView view(*store, model, features, h.clock, notchPages(tools, model));
    // 760 is the open panel's width on Today; less 28 it leaves 732, which the render doubles to
    // 1464 x 880 pixels.
    view.resize(760 - 28, 440);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<TodayView*>(view.page()));
    const QImage today = widgettest::render(view, "expanded", "today");
    EXPECT_EQ(today.size(), QSize(732, 440) * 2);
    // A rough floor that tells a drawn page from a blank one, without tying the test to exact
    // pixels.
    EXPECT_GT(widgettest::litPixels(today), 5000);

    model.setDetailTaskID(id);
    // Lets the view react to the new open task before its page is looked at.
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<TaskDetailView*>(view.page()));
    const QImage detail = widgettest::render(view, "expanded", "detail");
    EXPECT_GT(widgettest::litPixels(detail), 5000);
}
