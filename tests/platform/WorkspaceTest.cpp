#include "platform/Workspace.h"
#include "support/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

const QRectF screen(0, 0, 1512, 982);

TEST(Workspace, FullscreenCoverage) {
    struct Case {
        const char* name;
        QRectF bounds;
        bool covers;
    };
    const Case cases[] = {
        {"exact", {0, 0, 1512, 982}, true},
        {"below a band of 32", {0, 32, 1512, 950}, true},
        {"1 px off everywhere", {1, 1, 1511, 981}, true},
        {"starts 2 px above", {0, -2, 1512, 984}, false},
        {"starts at the band's end", {0, 34, 1512, 948}, false},
        {"narrower", {0, 0, 1400, 982}, false},
        {"shifted right", {2, 0, 1512, 982}, false},
        {"stops short of the bottom", {0, 0, 1512, 979}, false},
        {"another screen", {1512, 0, 1512, 982}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Workspace::coversInFullscreen(c.bounds, screen, 34), c.covers) << c.name;
}

class FrontFullscreen : public ::testing::Test {
protected:
    FrontFullscreen() {
        workspace.front = RunningApp{4242, QStringLiteral("mpv")};
        workspace.windowList = QList<WindowInfo>{
            {1, 77, QStringLiteral("panel"), QRectF(0, 0, 1512, 982), false, false},
            {2, 4242, QStringLiteral("mpv"), QRectF(0, 0, 1512, 982), true, true},
        };
    }

    FakeWorkspace workspace;
};

TEST_F(FrontFullscreen, AWindowOfTheFrontAppCoversTheScreen) {
    EXPECT_TRUE(workspace.frontAppIsFullscreenOn(screen, 34));
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(QRectF(1512, 0, 1920, 1080), 34));
}

TEST_F(FrontFullscreen, OnlyOrdinaryWindowsOfTheFrontAppCount) {
    workspace.front = RunningApp{77, QStringLiteral("panel")};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34)); // its window is not in the normal layer
    workspace.front = RunningApp{99, QStringLiteral("editor")};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

TEST_F(FrontFullscreen, ThisProgramNeverCounts) {
    const qint64 self = QCoreApplication::applicationPid();
    workspace.front = RunningApp{self, QStringLiteral("tallyo")};
    workspace.windowList =
        QList<WindowInfo>{{3, self, QStringLiteral("tallyo"), QRectF(0, 0, 1512, 982), true, true}};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

TEST_F(FrontFullscreen, NothingKnownCountsAsNo) {
    workspace.windowList.reset();
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
    workspace.windowList =
        QList<WindowInfo>{{2, 4242, QStringLiteral("mpv"), QRectF(0, 0, 1512, 982), true, true}};
    workspace.front.reset();
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

TEST_F(FrontFullscreen, WithoutProcessIdsTheClassNameMatches) {
    workspace.front = RunningApp{0, QStringLiteral("mpv")};
    workspace.windowList =
        QList<WindowInfo>{{2, 0, QStringLiteral("mpv"), QRectF(0, 0, 1512, 982), true, true}};
    EXPECT_TRUE(workspace.frontAppIsFullscreenOn(screen, 34));
    workspace.front = RunningApp{0, QString()};
    workspace.windowList = QList<WindowInfo>{{2, 0, QString(), QRectF(0, 0, 1512, 982), true, true}};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

} // namespace
