/*
 * Checks the clipboard and Today pages of the notch over a fake pasteboard and fake calendars.
 * SetUp lends the two services to the feature table, and the tool context and the model are built
 * on that table, so a test changes what a page finds by lending something else, null included.
 * Pages come either straight from the page factory or inside a whole ExpandedView, whose renders
 * must light enough pixels to count as drawn.
 */
#include "app/NotchTools.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "app/ExpandedView.h"
#include "support/TestModels.h"
#include "services/CalendarModel.h"
#include "services/CalendarPane.h"
#include "services/ClipboardMonitor.h"
#include "services/ClipboardView.h"
#include "support/FakeCalendars.h"
#include "support/FakePasteboard.h"
#include "support/WidgetTesting.h"
#include "tasks/TodayView.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

using Tab = NotchModel::Tab;

namespace {

// The notch's pages with a clipboard history and a calendar on fakes.
struct DeskPages : ::testing::Test {
    // Members are destroyed from the bottom up, so the parent widget, the model and the tool
    // context go before the services, the store and the harness they were built on. Keep new
    // members in that order.
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    FakePasteboard pasteboard;
    ClipboardMonitor clipboard{pasteboard, h.clock};
    FakeCalendars calendars;
    std::unique_ptr<CalendarModel> calendar;
    TestModels features;
    std::unique_ptr<NotchToolContext> tools;
    std::unique_ptr<NotchModel> model;
    QWidget parent;

    void SetUp() override {
        // Access is granted before the calendar model is constructed over the fake, so the model
        // meets granted access from its first look.
        calendars.current = Calendars::Access::granted;
        calendar = std::make_unique<CalendarModel>(calendars, h.clock);
        features.lend<ClipboardMonitor>(&clipboard);
        features.lend<CalendarModel>(calendar.get());
        tools = std::make_unique<NotchToolContext>(NotchToolContext{*store, features, h.clock});
        model = std::make_unique<NotchModel>(*store, NotchMetrics{}, h.clock, notchSources(*tools));
    }
    // The parent is shared with the fixture, yet the tests hold the page in a unique_ptr: a widget
    // deleted first takes itself off its parent's child list, so it is not deleted twice.
    QWidget* page(Tab tab) { return notchPages(*tools, *model)(tab, &parent); }
};

} // namespace

TEST_F(DeskPages, TheClipboardTabsPageCopiesBackTellsCopiedAndClosesTheNotch) {
    pasteboard.offerText("hello");
    // Polled by hand, so the offered text is in the history before the page is built, with no
    // timer to wait for.
    clipboard.poll();
    model->expand(Tab::clipboard);
    std::unique_ptr<QWidget> built(page(Tab::clipboard));
    auto* view = qobject_cast<ClipboardView*>(built.get());
    ASSERT_TRUE(view);
    view->resize(680, 380);
    // In Qt a child is visible only once its parent is shown too, so both are shown before the
    // cards are counted and clicked.
    parent.show();
    view->show();
    QApplication::processEvents();
    ASSERT_EQ(view->cards().size(), 1);
    widgettest::click(*view->cards().first());
    EXPECT_EQ(pasteboard.plain, std::optional<QString>("hello"));
    EXPECT_EQ(model->toast(), std::optional<QString>("Copied"));
    EXPECT_FALSE(model->expanded());

    // Without a clipboard history there is no page.
    features.lend<ClipboardMonitor>(nullptr);
    EXPECT_EQ(page(Tab::clipboard), nullptr);
}

TEST_F(DeskPages, TheTodayPageHoldsTheCalendarPaneInItsSideColumn) {
    std::unique_ptr<QWidget> built(page(Tab::today));
    auto* today = qobject_cast<TodayView*>(built.get());
    ASSERT_TRUE(today);
    today->resize(700, 380);
    parent.show();
    today->show();
    QApplication::processEvents();
    auto* pane = today->sideColumn()->findChild<CalendarPane*>();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isVisible());
    // It takes the column's width and the height that is left.
    EXPECT_EQ(pane->width(), TodayView::sideWidth);
    EXPECT_EQ(pane->height(), today->sideColumn()->height());
    // Shown, it loaded today's events.
    EXPECT_EQ(calendars.requests.size(), 1);

    // The model is only withdrawn from the table; the object lives on in the fixture, and the page
    // built earlier still exists beside the bare one.
    features.lend<CalendarModel>(nullptr);
    std::unique_ptr<QWidget> bare(page(Tab::today));
    EXPECT_FALSE(static_cast<TodayView*>(bare.get())->sideColumn()->findChild<CalendarPane*>());
}

TEST_F(DeskPages, TheOpenPanelRendersTodayWithItsAgendaAndTheClipboard) {
    const QDate today = store->calendar().date(h.clock.now());
    // Hours are turned into moments by the store's own calendar, on the day of the harness's
    // clock, so both events fall on the day the page shows.
    const auto at = [&](int hour) { return store->calendar().moment(today, QTime(hour, 0)); };
    calendars.calendars = {{"work", "Work", "#74c0fc"}};
    calendars.occurrences = {{"a", QStringLiteral("Stand-up"), at(9), at(10), false, "work"},
                             {"b", QStringLiteral("Lunch with Sam at the new place on the corner"), at(12),
                              at(13), false, "work"}};
    StoreHarness::addTask(*store, "Write the report");
    pasteboard.offerText("Pick up the parcel before six");
    clipboard.poll();
    model->setMetrics(testNotch());
    model->expand(Tab::today);
    ExpandedView view(*store, *model, features, h.clock, notchPages(*tools, *model));
    // The panel is 760 wide and its content is inset 14 on either side, which leaves 732.
    view.resize(760 - 28, 440);
    view.show();
    QApplication::processEvents();
    // The fake keeps its requests until it is told to answer, so events are processed once before,
    // to let the shown page ask, and once after, to let it take in the two events.
    calendars.answerAll();
    QApplication::processEvents();
    EXPECT_EQ(calendar->events().size(), 2);
    const QImage todayShot = widgettest::render(view, "expanded", "today-agenda");
    EXPECT_GT(widgettest::litPixels(todayShot), 5000);

    model->expand(Tab::clipboard);
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<ClipboardView*>(view.page()));
    const QImage clipShot = widgettest::render(view, "expanded", "clipboard");
    EXPECT_GT(widgettest::litPixels(clipShot), 5000);
}
