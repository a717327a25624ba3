/*
 * Checks how a fullscreen window is recognised and how a process id leads to its program. The
 * geometry is tested by itself first; the fixture then fills a fake workspace with a front
 * application and a window list, and asks whether that application covers the screen. The last
 * test builds a small tree shaped like /proc in a temporary folder, reads processes from it, and
 * finally reads its own process from the real /proc.
 */
#include "platform/Workspace.h"
#include "platform/linux/X11Workspace.h"
#include "support/FakeWorkspace.h"
#include "support/FifoWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const QRectF screen(0, 0, 1512, 982);

// The window's top may lie inside the band, but its other edges must match the screen to about a
// pixel. With a band of 34, a window at 32 with height 950 ends at 982 and counts; one at 34 with
// height 948 also ends at 982 and does not.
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
    // The panel's window has the same bounds as the player's but another process id and its last
    // two flags off, so a yes has to come from the second window.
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
    // The same window is no match for a second screen to the right of the first.
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(QRectF(1512, 0, 1920, 1080), 34));
}

TEST_F(FrontFullscreen, OnlyOrdinaryWindowsOfTheFrontAppCount) {
    workspace.front = RunningApp{77, QStringLiteral("panel")};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34)); // its window is not in the normal layer
    workspace.front = RunningApp{99, QStringLiteral("editor")};
    // No window in the list belongs to process 99, so the covering window of mpv must not be
    // credited to it.
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

TEST_F(FrontFullscreen, ThisProgramNeverCounts) {
    const qint64 self = QCoreApplication::applicationPid();
    workspace.front = RunningApp{self, QStringLiteral("tallyo")};
    // This window would pass on process, flags and bounds; being the program's own is the one
    // reason for the no.
    workspace.windowList =
        QList<WindowInfo>{{3, self, QStringLiteral("tallyo"), QRectF(0, 0, 1512, 982), true, true}};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

TEST_F(FrontFullscreen, NothingKnownCountsAsNo) {
    // An absent list means the windows are not known, which differs from an empty list but gives
    // the same answer.
    workspace.windowList.reset();
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
    // The list is put back so that only the missing front application can cause the second no.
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
    // Two empty names are equal, yet they identify nothing, so without a process id they must not
    // count as a match.
    workspace.front = RunningApp{0, QString()};
    workspace.windowList = QList<WindowInfo>{{2, 0, QString(), QRectF(0, 0, 1512, 982), true, true}};
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(screen, 34));
}

} // namespace

// The program behind a window's process id: the exe link resolved, its file's
// identity through the link, and the application of a Flatpak sandbox.
TEST(WorkspaceProcesses, TheProgramOfAProcessAndItsSandbox) {
    TempDir proc;
    const QString program = proc.write("usr/bin/editor", "program bytes");
    QDir().mkpath(proc.file("42/root"));
    QDir().mkpath(proc.file("43/root"));
    ASSERT_TRUE(QFile::link(program, proc.file("42/exe")));
    ASSERT_TRUE(QFile::link(program, proc.file("43/exe")));
    // The name under [Instance] is a decoy: the application's id is the name key in [Application],
    // wherever that section stands.
    proc.write("43/root/.flatpak-info",
               "[Instance]\nname=org.example.Wrong\n\n[Application]\nruntime=runtime/x\nname=org.example.Sketch\n");

    const auto plain = X11Workspace::readProcessImage(proc.path(), 42);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->executable, program);
    EXPECT_TRUE(plain->flatpakID.isEmpty());
    // The text "program bytes" has 13 characters, so this is the size of the link's target and not
    // of the link.
    EXPECT_EQ(plain->size, 13);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(program).constData(), &st), 0);
    EXPECT_EQ(plain->inode, quint64(st.st_ino));
    // The content is reached through the exe link and not through the resolved path. In a real
    // /proc that link still leads to the running file after its path has been replaced.
    EXPECT_EQ(plain->contentPath, proc.file("42/exe"));

    const auto sandboxed = X11Workspace::readProcessImage(proc.path(), 43);
    ASSERT_TRUE(sandboxed);
    EXPECT_EQ(sandboxed->flatpakID, QStringLiteral("org.example.Sketch"));

    // Any process of the user may hold a root of its own with a FIFO there
    // (its writer would name an application): not waited on, nor read.
    QDir().mkpath(proc.file("45/root"));
    ASSERT_TRUE(QFile::link(program, proc.file("45/exe")));
    FifoWriter fifo(proc.file("45/root/.flatpak-info"), "[Application]\nname=org.example.Fifo\n");
    ASSERT_TRUE(fifo.made());
    // The process is still identified; only its Flatpak id stays empty.
    const auto planted = X11Workspace::readProcessImage(proc.path(), 45);
    ASSERT_TRUE(planted);
    EXPECT_TRUE(planted->flatpakID.isEmpty());

    EXPECT_FALSE(X11Workspace::readProcessImage(proc.path(), 44)) << "gone";
    // Zero stands for a window without a process id, as in the class name test above, and has no
    // program.
    EXPECT_FALSE(X11Workspace::readProcessImage(proc.path(), 0));

    const auto self = X11Workspace::readProcessImage(QStringLiteral("/proc"), QCoreApplication::applicationPid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->executable, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}
