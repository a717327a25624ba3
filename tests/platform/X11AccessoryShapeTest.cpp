#include "platform/AccessoryWindow.h"
#include "support/FakeCompositorPresence.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include "support/X11Client.h"

#include <X11/extensions/shape.h>

#include <vector>

namespace {

// A window's cut (its bounding shape) as the server holds it, in the
// window's own pixels; nullopt while it is whole.
std::optional<QRegion> shapeOf(Display* display, Window window) {
    // The server takes each client's requests in its own turn: what the
    // program sent on its connection is done before this one asks.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XSync(x11->display(), False);
    XSync(display, False);
    int bounding = 0, clip = 0;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned bw = 0, bh = 0, cw = 0, ch = 0;
    XShapeQueryExtents(display, window, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch);
    if (!bounding)
        return std::nullopt;
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return region;
}

// An accessory window's cut (its bounding shape) as the server holds it,
// against a compositor the test starts and stops.
class X11AccessoryShape : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
        window.resize(300, 200);
        makeAccessoryWindow(window, WindowLevel::floating);
        window.move(40, 40);
    }

    // The cut in the window's own pixels; nullopt while it is whole.
    std::optional<QRegion> cut() const { return shapeOf(x.display, Window(window.winId())); }

    X11Client x;
    QWidget window;
};

TEST_F(X11AccessoryShape, UncompositedTheWindowIsCutToWhatItDrawsAndWholeWhileAManagerComposites) {
    FakeCompositorPresence presence(false);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(window.winId())); }));
    // Nothing said about what it draws: whole.
    EXPECT_EQ(cut(), std::nullopt);

    const QRegion rounded = QRegion(10, 0, 200, 60) + QRegion(QRect(0, 60, 220, 100), QRegion::Ellipse);
    setDrawnRegion(window, rounded);
    EXPECT_EQ(cut(), rounded);

    // A compositor starts: whole again, so its shadows and soft edges show;
    // what it draws may change meanwhile.
    presence.set(true);
    EXPECT_EQ(cut(), std::nullopt);
    const QRegion grown(0, 0, 280, 180);
    setDrawnRegion(window, grown);
    EXPECT_EQ(cut(), std::nullopt);

    // It stops: cut to what it draws now.
    presence.set(false);
    EXPECT_EQ(cut(), grown);

    // Drawing nothing shows nothing.
    setDrawnRegion(window, QRegion());
    EXPECT_EQ(cut(), QRegion());
}

TEST_F(X11AccessoryShape, TheCutOutlivesAnUnmapAndANewNativeWindow) {
    FakeCompositorPresence presence(false);
    const QRegion drawn(20, 10, 100, 40);
    setDrawnRegion(window, drawn);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(window.winId())); }));
    EXPECT_EQ(cut(), drawn);
    window.hide();
    window.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(window.winId())); }));
    EXPECT_EQ(cut(), drawn);

    // Re-created (as a change of window flags does).
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(window.winId())); }));
    EXPECT_EQ(cut(), drawn);
}

// A window of ours that is no accessory one (a dialog, a notice the window
// manager never sees) is cut the same way and follows the compositor too.
TEST(X11DrawnShape, APlainWindowIsCutAndFollowsTheCompositor) {
    if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    X11Client x;
    ASSERT_TRUE(x.display);
    FakeCompositorPresence presence(false);
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
    };
    const Case cases[] = {
        {"a frameless dialog", Qt::FramelessWindowHint | Qt::Dialog},
        {"an unmanaged notice", Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::Tool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window(nullptr, c.flags);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setGeometry(60, 60, 240, 160);
        // Told before the native window exists.
        const QRegion card = QRegion(QRect(10, 10, 220, 140), QRegion::Ellipse);
        setDrawnRegion(window, card);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(window.winId())); }));
        EXPECT_EQ(shapeOf(x.display, Window(window.winId())), card);

        presence.set(true);
        EXPECT_EQ(shapeOf(x.display, Window(window.winId())), std::nullopt);
        presence.set(false);
        EXPECT_EQ(shapeOf(x.display, Window(window.winId())), card);
    }
}

// The desktop's own answer: whoever owns the screen's compositing-manager
// selection, followed as a real one starts and stops.
TEST(X11CompositorPresence, FollowsACompositingManagerAsItComesAndGoes) {
    if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
    CompositorPresence& presence = CompositorPresence::system();
    ASSERT_FALSE(presence.compositing()) << "the fixture's display runs no compositor";
    std::vector<bool> told;
    QObject listener;
    QObject::connect(&presence, &CompositorPresence::compositingChanged, &listener,
                     [&told](bool now) { told.push_back(now); });

    QProcess manager;
    manager.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(manager.waitForStarted(5000));
    EXPECT_TRUE(waitUntil([&] { return presence.compositing(); }, 10000));
    EXPECT_EQ(told, std::vector<bool>{true});

    manager.terminate();
    ASSERT_TRUE(manager.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] { return !presence.compositing(); }, 10000));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace
