#include "app/NotchWindow.h"
#include "platform/AccessoryWindow.h"
#include "platform/linux/X11Workspace.h"
#include "support/EventCounter.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "support/X11Client.h"

namespace {

// The program's own windows under a window manager that frames, stacks and
// strips hints as desktops do (openbox, tests/support/xvfb.sh --wm).
class X11WmTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || !hasTestWindowManager() ||
            QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb and openbox of tests/support/xvfb.sh --wm";
        ASSERT_TRUE(x.display);
    }

    // Shown and, when the window manager takes it, framed.
    void showAndSettle(QWidget& window) {
        window.show();
        const Window w = Window(window.winId());
        ASSERT_TRUE(waitUntil([&] { return x.viewable(w); }));
        // Let the window manager finish with it.
        waitUntil([] { return false; }, 300);
    }

    // On every desktop (openbox says so by the desktop alone, without the
    // sticky state), out of the taskbar and pager.
    bool hasDesktopHints(Window w) const {
        const auto desktop = x.longs(w, "_NET_WM_DESKTOP", XA_CARDINAL);
        return x.hasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR") &&
               x.hasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_PAGER") && desktop.size() == 1 &&
               (desktop.front() & 0xFFFFFFFF) == 0xFFFFFFFF;
    }

    X11Client x;
};

// Runs the event loop as the program does, waiting between events (so its
// readers of other connections see every event), until `condition` holds or
// `timeoutMs` passed.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

TEST_F(X11WmTest, TheMascotsWindowKeepsItsDesktopHintsOnEveryShow) {
    QWidget mascot;
    makeAccessoryWindow(mascot, WindowLevel::mascot);
    mascot.setGeometry(100, 100, 48, 36);
    const Window w = Window(mascot.winId());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        showAndSettle(mascot);
        EXPECT_TRUE(waitUntil([&] { return hasDesktopHints(w); }));
        // A fade-out ends in a hide, and the window manager strips the
        // hints of a window it lets go.
        mascot.hide();
        ASSERT_TRUE(waitUntil([&] { return !x.viewable(w); }));
        waitUntil([] { return false; }, 200);
    }
    EXPECT_EQ(Window(mascot.winId()), w);
}

TEST_F(X11WmTest, ClicksOutsideTheInputRegionReachTheWindowBelowFromTheFirstShow) {
    const Window below = x.window(0, 0, 1920, 1080, 4242, "below", ButtonPressMask);
    ASSERT_TRUE(waitUntil([&] { return x.viewable(below); }));
    waitUntil([] { return false; }, 300);

    QWidget window;
    EventCounter counter(QEvent::MouseButtonPress);
    window.installEventFilter(&counter);
    makeAccessoryWindow(window, WindowLevel::mascot);
    window.setGeometry(600, 300, 300, 200);
    // Set before the window is first mapped, as the program does.
    setInputRegion(window, QRegion(0, 0, 60, 60));
    showAndSettle(window);
    ASSERT_GT(x.stackIndex(Window(window.winId())), x.stackIndex(below));

    x.click(800, 450); // over the window, outside its region
    EXPECT_TRUE(x.receives(below, ButtonPress)) << "the click went to the window's frame";
    EXPECT_EQ(counter.seen, 0);

    x.click(620, 320); // inside the region
    EXPECT_TRUE(waitUntil([&] { return counter.seen == 1; }));
    EXPECT_FALSE(x.receives(below, ButtonPress, 300));
}

TEST_F(X11WmTest, TheNotchPanelStaysAboveAFocusedFullscreenWindow) {
    NotchPanel panel;
    panel.place(QRectF(0, 0, 1920, 1080));
    panel.setInputRegion(QRegion(616, 0, 208, 38)); // the collapsed notch
    setDrawnRegion(panel, QRegion(616, 0, 208, 38)); // as its view draws it
    showAndSettle(panel);
    const Window p = Window(panel.winId());

    const Window player = x.window(0, 0, 800, 600, 4242, "mpv", NoEventMask, {"_NET_WM_STATE_FULLSCREEN"});
    x.activate(player);
    ASSERT_TRUE(waitUntil([&] {
        XWindowAttributes attributes;
        const auto active = x.longs(x.root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return XGetWindowAttributes(x.display, player, &attributes) && attributes.width == 1920 &&
               attributes.height == 1080 && !active.empty() && active.front() == player;
    })) << "the player went fullscreen and has the focus";
    waitUntil([] { return false; }, 300);

    EXPECT_GT(x.stackIndex(p), x.stackIndex(player));
    // The pointer over the notch is over the panel.
    x.moveTo(960, 10);
    EXPECT_EQ(x.topLevelUnderPointer(), x.topLevel(p));
}

TEST_F(X11WmTest, TheWorkspaceTellsWhenTheFrontWindowGoesFullscreen) {
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isConnected());
    const QRectF screen(0, 0, 1920, 1080);
    bool fullscreen = false;
    int changes = 0;
    // What the fullscreen rule finds each time it is told to look.
    QObject::connect(&workspace, &Workspace::windowsChanged, [&] {
        ++changes;
        fullscreen = workspace.frontAppIsFullscreenOn(screen, 34);
    });

    const Window player = x.window(100, 100, 800, 600, 4242, "mpv");
    x.activate(player);
    ASSERT_TRUE(runUntil([&] { return changes > 0; }));
    const auto front = workspace.frontApplication();
    ASSERT_TRUE(front && front->pid == 4242);
    runUntil([] { return false; }, 300);
    EXPECT_FALSE(fullscreen);

    // The player asks the window manager for fullscreen, as players do.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = player;
    event.xclient.message_type = x.atom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = long(x.atom("_NET_WM_STATE_FULLSCREEN"));
    event.xclient.data.l[3] = 1;
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x.display, False);
    EXPECT_TRUE(runUntil([&] { return fullscreen; }));

    event.xclient.data.l[0] = 0; // remove
    XSendEvent(x.display, x.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x.display, False);
    EXPECT_TRUE(runUntil([&] { return !fullscreen; }));

    // A new size of the front window alone is heard too.
    runUntil([] { return false; }, 300);
    const int before = changes;
    XResizeWindow(x.display, player, 700, 500);
    XSync(x.display, False);
    EXPECT_TRUE(runUntil([&] { return changes > before; }));
}

} // namespace
