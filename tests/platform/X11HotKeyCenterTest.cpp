/*
 * Checks global key grabs and the reading of desktop state against a real X server. A second
 * client plays the rest of the desktop: it types keys and holds rival grabs for the hot key tests,
 * and writes the root window properties of a window manager for the workspace tests. Answers that
 * arrive as signals are awaited by polling while the event loop runs, and refusals and property
 * reads are checked on the spot. State on the server outlives a single test, so grabs, lock keys,
 * windows and properties are put back.
 */
#include "platform/linux/X11HotKeyCenter.h"
#include "platform/linux/X11Workspace.h"

#include <gtest/gtest.h>

#include <QList>

#include "support/X11Client.h"

namespace {

// Key and modifier numbers in the form registerHotKey takes, which are not X keysyms or masks. The
// tests pair 17 with XK_t, 40 with XK_k, 256 + 512 with Super and Shift, and 4096 + 2048 with
// Control and Alt.
constexpr quint32 keyT = 17;
constexpr quint32 keyK = 40;
constexpr quint32 commandShift = 256 + 512;
constexpr quint32 controlOption = 4096 + 2048;

class X11HotKeyCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(other.display);
        center = std::make_unique<X11HotKeyCenter>();
        ASSERT_TRUE(center->isConnected());
        QObject::connect(center.get(), &HotKeyCenter::hotKeyPressed, [this](quint32 id) { pressed << id; });
    }

    X11Client other;
    std::unique_ptr<X11HotKeyCenter> center;
    QList<quint32> pressed;
};

TEST_F(X11HotKeyCenterTest, ARegisteredCombinationReachesTheProgram) {
    ASSERT_TRUE(center->registerHotKey(keyT, commandShift, 7));
    other.type({XK_Super_L, XK_Shift_L, XK_t});
    ASSERT_TRUE(waitUntil([&] { return !pressed.isEmpty(); })) << "the press never arrived";
    EXPECT_EQ(pressed, QList<quint32>{7});

    // Other modifiers are other combinations.
    other.type({XK_Shift_L, XK_t});
    other.type({XK_Super_L, XK_Control_L, XK_Shift_L, XK_t});
    other.type({XK_Super_L, XK_Shift_L, XK_t});
    // Of the three chords just typed only the last has exactly Super and Shift, so the count goes
    // from one to two.
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 2; }));
    EXPECT_EQ(pressed, (QList<quint32>{7, 7}));
}

// X counts Num Lock and Caps Lock as modifiers, so a grab for Control and Alt alone does not match
// while either is on. The presses here come with Num Lock on, then both on, then Caps Lock alone,
// and the last toggle leaves both as they were found.
TEST_F(X11HotKeyCenterTest, WorksWhateverTheLockKeys) {
    ASSERT_TRUE(center->registerHotKey(keyK, controlOption, 3));
    other.type({XK_Num_Lock});
    other.type({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 1; }));
    other.type({XK_Caps_Lock});
    other.type({XK_Control_L, XK_Alt_L, XK_k});
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 2; }));
    other.type({XK_Num_Lock});
    other.type({XK_Control_L, XK_Alt_L, XK_k});
    other.type({XK_Caps_Lock});
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 3; }));
    EXPECT_EQ(pressed, (QList<quint32>{3, 3, 3}));
}

TEST_F(X11HotKeyCenterTest, ACombinationAnotherClientHoldsIsRefused) {
    ASSERT_TRUE(other.grab(XK_k, ControlMask | Mod1Mask));
    // The server gives a key with a given modifier mask to one client at a time. The same call
    // succeeds after the ungrab, so a refused registration must not leave the combination marked
    // as taken.
    EXPECT_FALSE(center->registerHotKey(keyK, controlOption, 1));
    other.ungrab(XK_k, ControlMask | Mod1Mask);
    EXPECT_TRUE(center->registerHotKey(keyK, controlOption, 1));
}

TEST_F(X11HotKeyCenterTest, APartlyHeldCombinationLeavesNothingGrabbed) {
    // The other client holds only the Caps Lock variant.
    ASSERT_TRUE(other.grab(XK_k, ControlMask | Mod1Mask | LockMask));
    // A combination is held as several grabs, one for each state of the lock keys. If one of them
    // is refused the whole registration has to fail, or the key would work only under some lock
    // states.
    EXPECT_FALSE(center->registerHotKey(keyK, controlOption, 1));
    EXPECT_TRUE(other.grab(XK_k, ControlMask | Mod1Mask)); // our first grab was taken back
    other.ungrab(XK_k, ControlMask | Mod1Mask);
    other.ungrab(XK_k, ControlMask | Mod1Mask | LockMask);
}

TEST_F(X11HotKeyCenterTest, UnregisteringReleasesTheKeyForOthers) {
    const auto registration = center->registerHotKey(keyT, commandShift, 1);
    ASSERT_TRUE(registration);
    // The other client's refusal shows that the grab really is on the server, and its success
    // after unregistering shows that it is gone.
    EXPECT_FALSE(other.grab(XK_t, Mod4Mask | ShiftMask));
    center->unregisterHotKey(*registration);
    EXPECT_TRUE(other.grab(XK_t, Mod4Mask | ShiftMask));
    other.ungrab(XK_t, Mod4Mask | ShiftMask);
    center->unregisterHotKey(*registration); // a second release is ignored
}

TEST_F(X11HotKeyCenterTest, RefusesWhatItCannotGrab) {
    ASSERT_TRUE(center->registerHotKey(keyT, commandShift, 1));
    EXPECT_FALSE(center->registerHotKey(keyT, commandShift, 2)); // already ours
    EXPECT_FALSE(center->registerHotKey(10, commandShift, 3));   // no counterpart here
    EXPECT_FALSE(center->registerHotKey(keyT, 1024, 4));         // Caps Lock is no modifier
    EXPECT_TRUE(center->registerHotKey(keyT, 256, 5));           // another mask is another combination
}

TEST(X11HotKeyCenter, WithoutAServerEverythingIsRefused) {
    X11HotKeyCenter center(QByteArray(":4711"));
    EXPECT_FALSE(center.isConnected());
    EXPECT_FALSE(center.registerHotKey(keyT, commandShift, 1));
}

// The desktop as a window manager would describe it, set by another client.
class X11WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(wm.display);
        // Properties on the root window stay after the client that set them has gone. Without
        // this, a test could read the desktop left by an earlier run.
        for (const char* property :
             {"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_NET_CURRENT_DESKTOP"})
            wm.remove(wm.root, property);
    }
    void TearDown() override {
        if (!wm.display)
            return;
        for (const char* property :
             {"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_NET_CURRENT_DESKTOP"})
            wm.remove(wm.root, property);
        for (Window w : made)
            XDestroyWindow(wm.display, w);
        XSync(wm.display, False);
    }
    // Windows made here are recorded in made and destroyed by TearDown, so a test must not destroy
    // one itself: the second XDestroyWindow would name a dead window.
    Window make(int x, int y, int width, int height, unsigned long pid, const char* className) {
        made.push_back(wm.window(x, y, width, height, pid, className));
        return made.back();
    }

    X11Client wm;
    std::vector<Window> made;
};

TEST_F(X11WorkspaceTest, WithoutAWindowManagerNothingIsKnown) {
    X11Workspace workspace;
    ASSERT_TRUE(workspace.isConnected());
    EXPECT_EQ(workspace.frontApplication(), std::nullopt);
    // With no client list the answer is nullopt, which is distinct from an empty list that would
    // mean a desktop without windows.
    EXPECT_EQ(workspace.windows(), std::nullopt);
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(QRectF(0, 0, 1920, 1080), 26));
}

TEST_F(X11WorkspaceTest, ReadsTheFrontApplicationAndTheWindows) {
    const Window player = make(0, 0, 1920, 1080, 4242, "mpv");
    wm.setLongs(player, "_NET_WM_STATE", XA_ATOM, {wm.atom("_NET_WM_STATE_FULLSCREEN")});
    const Window dock = make(0, 0, 1920, 1080, 77, "panel");
    wm.setLongs(dock, "_NET_WM_WINDOW_TYPE", XA_ATOM, {wm.atom("_NET_WM_WINDOW_TYPE_DOCK")});
    const Window desktop = make(0, 0, 1920, 1080, 55, "desktop");
    wm.setLongs(desktop, "_NET_WM_WINDOW_TYPE", XA_ATOM, {wm.atom("_NET_WM_WINDOW_TYPE_DESKTOP")});
    const Window editor = make(100, 50, 800, 600, 99, "editor");
    // Made without make() because it is destroyed at once. Its id was valid and is now dead, as
    // when a window closes between the reading of the list and the reading of the window.
    const Window gone = XCreateSimpleWindow(wm.display, wm.root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(wm.display, gone);
    // Bottom to top; a window that is gone by the time it is read is left out.
    wm.setLongs(wm.root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW, {desktop, editor, gone, player, dock});
    wm.setLongs(wm.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {player});

    X11Workspace workspace;
    EXPECT_EQ(workspace.frontApplication(), (RunningApp{4242, QStringLiteral("mpv")}));
    const auto windows = workspace.windows();
    ASSERT_TRUE(windows);
    // Five ids go in and three windows come out: the desktop window and the destroyed one are left
    // out. The order is turned round as well, from the property's bottom to top into topmost
    // first.
    ASSERT_EQ(windows->size(), 3);
    // The dock covers the whole screen, yet its last flag is false: that flag follows the
    // fullscreen state, which only the player has set, and not the size. The flag before it is
    // false for the dock and true for the two ordinary windows.
    EXPECT_EQ(windows->at(0),
              (WindowInfo{dock, 77, QStringLiteral("panel"), QRectF(0, 0, 1920, 1080), false, false}));
    EXPECT_EQ(windows->at(1),
              (WindowInfo{player, 4242, QStringLiteral("mpv"), QRectF(0, 0, 1920, 1080), true, true}));
    EXPECT_EQ(windows->at(2),
              (WindowInfo{editor, 99, QStringLiteral("editor"), QRectF(100, 50, 800, 600), true, false}));
    EXPECT_TRUE(workspace.frontAppIsFullscreenOn(QRectF(0, 0, 1920, 1080), 26));
    EXPECT_EQ(workspace.windowsOf(RunningApp{4242, QStringLiteral("mpv")}),
              QList<WindowInfo>{windows->at(1)});
    EXPECT_EQ(workspace.windowsOf(RunningApp{0, QStringLiteral("editor")}), QList<WindowInfo>{})
        << "a window with a process id is not one of an application without";

    wm.setLongs(wm.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {editor});
    // The player still covers the screen in its fullscreen state. The answer changes because the
    // front application is now the editor.
    EXPECT_FALSE(workspace.frontAppIsFullscreenOn(QRectF(0, 0, 1920, 1080), 26));
}

TEST_F(X11WorkspaceTest, TellsWhenAnotherApplicationComesToTheFront) {
    const Window first = make(0, 0, 400, 300, 11, "first");
    const Window second = make(0, 0, 400, 300, 12, "second");
    // Set before the workspace is made, so this window is the starting point and does not count as
    // an activation.
    wm.setLongs(wm.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {first});
    X11Workspace workspace;
    int activations = 0;
    int desktops = 0;
    QObject::connect(&workspace, &Workspace::applicationActivated, [&] { ++activations; });
    QObject::connect(&workspace, &Workspace::activeDesktopChanged, [&] { ++desktops; });

    wm.setLongs(wm.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {second});
    ASSERT_TRUE(waitUntil([&] { return activations == 1; }));
    EXPECT_EQ(workspace.frontApplication(), (RunningApp{12, QStringLiteral("second")}));

    wm.setLongs(wm.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, {1});
    ASSERT_TRUE(waitUntil([&] { return desktops == 1; }));
    // The same window again is no new application; the desktop event above
    // came after it, so nothing is pending.
    wm.setLongs(wm.root, "_NET_ACTIVE_WINDOW", XA_WINDOW, {second});
    wm.setLongs(wm.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, {2});
    // The server delivers events in the order they were caused. Once the second desktop change has
    // been seen, the repeated active window before it has been handled too, so the count below is
    // final.
    ASSERT_TRUE(waitUntil([&] { return desktops == 2; }));
    EXPECT_EQ(activations, 1);
}

TEST_F(X11WorkspaceTest, EachNewDragSourceCountsAsOneDrag) {
    X11Workspace workspace;
    ASSERT_EQ(workspace.dragChangeCount(), 0);
    const Window source = make(0, 0, 50, 50, 31, "files");
    const Atom xdnd = wm.atom("XdndSelection");
    // A drag source takes the selection when the drag starts.
    XSetSelectionOwner(wm.display, xdnd, source, CurrentTime);
    XSync(wm.display, False);
    ASSERT_TRUE(waitUntil([&] { return workspace.dragChangeCount() == 1; }));
    // A second drag from the same window takes it again.
    XSetSelectionOwner(wm.display, xdnd, source, CurrentTime);
    XSync(wm.display, False);
    ASSERT_TRUE(waitUntil([&] { return workspace.dragChangeCount() == 2; }));
    // Giving it up is no drag.
    XSetSelectionOwner(wm.display, xdnd, None, CurrentTime);
    XSync(wm.display, False);
    EXPECT_FALSE(waitUntil([&] { return workspace.dragChangeCount() != 2; }, 200));
}

TEST_F(X11WorkspaceTest, AWatchedPointerTellsItsFirstMoveOrPressOnly) {
    X11Workspace workspace;
    ASSERT_TRUE(workspace.canWatchPointer()) << "Xvfb has XInput 2.2";
    int moves = 0;
    QObject::connect(&workspace, &Workspace::pointerMoved, [&] { ++moves; });
    // The condition never holds, so this just runs the event loop for 200 ms and gives an unwanted
    // signal time to show up.
    const auto settle = [] { waitUntil([] { return false; }, 200); };
    wm.moveTo(10, 10);
    settle();

    workspace.watchPointer(true);
    settle();
    EXPECT_EQ(moves, 0) << "a still pointer says nothing";
    wm.moveTo(300, 400);
    wm.moveTo(310, 400);
    ASSERT_TRUE(waitUntil([&] { return moves > 0; }));
    settle();
    EXPECT_EQ(moves, 1) << "the watch ends with the first move";
    wm.moveTo(320, 400);
    settle();
    EXPECT_EQ(moves, 1);

    // A press where the pointer already is.
    workspace.watchPointer(true);
    settle();
    // The pointer already rests at 320, 400, so the click brings no movement and the signal can
    // come only from the press.
    wm.click(320, 400);
    ASSERT_TRUE(waitUntil([&] { return moves == 2; }));

    workspace.watchPointer(true);
    workspace.watchPointer(false);
    wm.moveTo(100, 100);
    settle();
    EXPECT_EQ(moves, 2) << "an ended watch hears nothing";
}

// A move the server sends while the program waits for a reply is read with
// the reply, and the socket has nothing more to announce: it is told all the
// same, at the event loop's next turn.
TEST_F(X11WorkspaceTest, AMoveReadWithAReplyIsToldAllTheSame) {
    X11Workspace workspace;
    ASSERT_TRUE(workspace.canWatchPointer());
    int moves = 0;
    QObject::connect(&workspace, &Workspace::pointerMoved, [&] { ++moves; });
    wm.moveTo(10, 10);
    waitUntil([] { return false; }, 200);
    workspace.watchPointer(true);
    wm.moveTo(300, 400);
    // The watch's event comes in ahead of this reply.
    EXPECT_EQ(workspace.pointerPosition(), QPointF(300, 400));
    // The move has been read by now but is not told from inside pointerPosition(), so a caller
    // does not get a signal in the middle of its query. The loop has not run since the watch
    // began, which keeps the count at zero here.
    EXPECT_EQ(moves, 0);
    EXPECT_TRUE(waitUntil([&] { return moves == 1; }));
}

} // namespace
