#include "platform/AccessoryWindow.h"
#include "support/EventCounter.h"
#include "support/FakeCompositorPresence.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// The mascot tells its window a new cut nearly every frame: the application's
// event filters never hear of it, and each window keeps its own region.
TEST(DrawnRegion, IsKeptPerWindowWithoutPassingTheApplicationsFilters) {
    FakeCompositorPresence presence(false);
    EventCounter events(QEvent::DynamicPropertyChange);
    qApp->installEventFilter(&events);
    QWidget window;
    QWidget other;
    window.resize(80, 60);
    EXPECT_EQ(drawnRegion(window), std::nullopt);

    const QRegion first(10, 10, 30, 20);
    const QRegion second = first + QRegion(40, 30, 10, 10);
    setDrawnRegion(window, first);
    setDrawnRegion(other, QRegion());
    EXPECT_EQ(drawnRegion(window), first);
    setDrawnRegion(window, second);
    EXPECT_EQ(drawnRegion(window), second);
    EXPECT_EQ(drawnRegion(other), QRegion()) << "told empty: cut to nothing, not whole";
    setDrawnRegion(window, QRegion());
    EXPECT_EQ(drawnRegion(window), QRegion());
    EXPECT_EQ(events.seen, 0);
    qApp->removeEventFilter(&events);
}

// A window made where a shaped one was destroyed has told nothing.
TEST(DrawnRegion, AWindowGoneTakesItsRegionWithIt) {
    for (int i = 0; i < 8; ++i) {
        auto window = std::make_unique<QWidget>();
        ASSERT_EQ(drawnRegion(*window), std::nullopt) << "window " << i;
        setDrawnRegion(*window, QRegion(0, 0, 5 + i, 5));
        EXPECT_EQ(drawnRegion(*window), QRegion(0, 0, 5 + i, 5));
    }
}

} // namespace
