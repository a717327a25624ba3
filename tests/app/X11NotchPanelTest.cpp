/*
 * Checks the notch panel mainly by what the X server holds for its window: properties, input
 * shape, stacking order and geometry. Each test makes a fresh NotchPanel, shows it, takes its
 * native id and reads that window through the fixture's X11Client. Changes reach the server and
 * the window manager with a delay, so the tests wait for a state before they assert on what
 * depends on it.
 */
#include "app/NotchWindow.h"
#include "platform/AccessoryWindow.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "support/X11Client.h"

#include <X11/extensions/shape.h>

namespace {

class X11NotchPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only under the xcb platform is winId an X window id that the tests can hand to Xlib.
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }

    // Rectangles are relative to the window, and an empty list means the pointer goes through to
    // what lies below. Xlib allocates the array, so it is copied and then freed.
    std::vector<QRect> inputShape(Window w) const {
        int count = 0;
        int ordering = 0;
        XRectangle* rects = XShapeGetRectangles(x.display, w, ShapeInput, &count, &ordering);
        std::vector<QRect> list;
        for (int i = 0; i < count; ++i)
            list.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (rects)
            XFree(rects);
        return list;
    }
    X11Client x;
};

TEST_F(X11NotchPanelTest, IsAnUnfocusedDockOnEveryDesktop) {
    NotchPanel panel;
    panel.place(QRectF(0, 0, 1920, 1080));
    panel.show();
    const Window w = Window(panel.winId());
    ASSERT_TRUE(waitUntil([&] {
        XWindowAttributes attributes;
        return XGetWindowAttributes(x.display, w, &attributes) && attributes.map_state == IsViewable;
    }));

    // The list is in order of preference, so the dock type must come first. The lambda runs only
    // on failure, to name the types found.
    const auto types = x.longs(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), x.atom("_NET_WM_WINDOW_TYPE_DOCK")) << [&] {
        std::string names;
        for (unsigned long type : types) {
            char* name = XGetAtomName(x.display, Atom(type));
            names += std::string(name ? name : "?") + " ";
            if (name)
                XFree(name);
        }
        return names;
    }();
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(x.hasAtom(w, "_NET_WM_STATE", state)) << state;
    // All 32 bits set is the window manager convention for a window on all desktops.
    const auto desktop = x.longs(w, "_NET_WM_DESKTOP", XA_CARDINAL);
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop.front() & 0xFFFFFFFF, 0xFFFFFFFFu); // Xlib widens 32-bit items to long
    EXPECT_FALSE(x.takesInput(w));

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x.display, w, &attributes));
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the origin is translated to the root.
    XTranslateCoordinates(x.display, w, x.root, 0, 0, &rootX, &rootY, &child);
    // The panel is 1440 wide and centred at the top: (1920 − 1440) / 2 = 240.
    EXPECT_EQ(QRect(rootX, rootY, attributes.width, attributes.height), QRect(240, 0, 1440, 900));
}

TEST_F(X11NotchPanelTest, ThePointerPassesThroughOutsideTheInputRegion) {
    NotchPanel panel;
    panel.show();
    const Window w = Window(panel.winId());
    EXPECT_TRUE(inputShape(w).empty()); // ignores the mouse when created
    panel.setInputRegion(QRegion(616, 0, 208, 38));
    EXPECT_TRUE(waitUntil([&] { return inputShape(w) == std::vector<QRect>{QRect(616, 0, 208, 38)}; }));
    // An empty region must take no input at all, and not bring back the full window as removing a
    // shape would.
    panel.setInputRegion(QRegion());
    EXPECT_TRUE(waitUntil([&] { return inputShape(w).empty(); }));
}

TEST_F(X11NotchPanelTest, TakesTheKeyboardOnlyForTextInput) {
    NotchPanel panel;
    auto* content = new QWidget;
    auto* field = new QLineEdit(content);
    panel.setContentView(content);
    panel.show();
    const Window w = Window(panel.winId());
    ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }));
    EXPECT_FALSE(x.takesInput(w));

    panel.beginTextInput(field);
    ASSERT_TRUE(waitUntil([&] { return x.takesInput(w); }));
    panel.endTextInput();
    ASSERT_TRUE(waitUntil([&] { return !x.takesInput(w); }));
    // Qt rewrites the window type when the flags change; it stays a dock.
    const auto types = x.longs(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), x.atom("_NET_WM_WINDOW_TYPE_DOCK"));
    // Switching never re-creates or hides the window.
    EXPECT_EQ(Window(panel.winId()), w);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x.display, w, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
}

TEST_F(X11NotchPanelTest, StaysAboveTheMascot) {
    NotchPanel panel;
    panel.show();
    QWidget mascot;
    makeAccessoryWindow(mascot, WindowLevel::mascot);
    mascot.resize(48, 36);
    mascot.show(); // shown last, yet the panel ends on top
    const Window p = Window(panel.winId());
    const Window m = Window(mascot.winId());
    // An index below 0 stands for a window not in the stack yet; without that check a missing
    // mascot would count as below the panel.
    ASSERT_TRUE(waitUntil([&] { return x.stackIndex(m) >= 0 && x.stackIndex(p) > x.stackIndex(m); }))
        << x.stackIndex(p) << " " << x.stackIndex(m);
}

} // namespace

TEST_F(X11NotchPanelTest, AsksTheCompositorToBlurBehindOnlyWhereTold) {
    NotchPanel panel;
    panel.place(QRectF(0, 0, 1920, 1080));
    panel.show();
    const Window w = Window(panel.winId());
    const char* blur = "_KDE_NET_WM_BLUR_BEHIND_REGION";
    EXPECT_TRUE(x.longs(w, blur, XA_CARDINAL).empty());
    setBlurBehind(panel, QRegion(340, 62, 760, 378));
    ASSERT_TRUE(waitUntil([&] { return !x.longs(w, blur, XA_CARDINAL).empty(); }));
    // The property holds x, y, width and height in device pixels: at a ratio of 2, the region 340,
    // 62, 760, 378 becomes 680, 124, 1520, 756.
    const qreal r = panel.devicePixelRatioF();
    EXPECT_EQ(x.longs(w, blur, XA_CARDINAL),
              (std::vector<unsigned long>{(unsigned long)(340 * r), (unsigned long)(62 * r),
                                          (unsigned long)(760 * r), (unsigned long)(378 * r)}));
    setBlurBehind(panel, QRegion());
    EXPECT_TRUE(waitUntil([&] { return x.longs(w, blur, XA_CARDINAL).empty(); }));
}
