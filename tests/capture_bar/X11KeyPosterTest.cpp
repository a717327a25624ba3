/*
 * Checks the system's KeyPoster from the receiving side: a second X client owns two windows, one
 * of them is activated, a paste is posted, and the client's event queue shows whether Ctrl+V came
 * in there. A destroyed window and an unmapped one must then be refused. Without a test display on
 * the xcb platform the test is skipped.
 */
#include "platform/KeyPoster.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/X11Client.h"

namespace {

// Key posting against the fixture's X server, with windows of a second client.
class X11KeyPosterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }
    Window window(int xPos) {
        const Window w = XCreateSimpleWindow(x.display, x.root, xPos, 50, 200, 100, 0, 0, 0);
        XSelectInput(x.display, w, KeyPressMask);
        XMapWindow(x.display, w);
        XSync(x.display, False);
        // Mapping takes effect later, and XSetInputFocus on a window that is not yet viewable
        // fails with BadMatch.
        waitUntil([&] { return x.viewable(w); });
        return w;
    }
    X11Client x;
};

TEST_F(X11KeyPosterTest, APasteReachesTheActivatedWindowAndAGoneOneIsRefused) {
    KeyPoster& keys = KeyPoster::system();
    ASSERT_TRUE(keys.canPostKeys());
    const Window a = window(0);
    const Window b = window(300);
    // The focus starts on b, so activating a below has to move it.
    XSetInputFocus(x.display, b, RevertToPointerRoot, CurrentTime);
    XSync(x.display, False);
    EXPECT_EQ(keys.activeWindow(), quint64(b));

    ASSERT_TRUE(keys.activate(a));
    EXPECT_EQ(keys.activeWindow(), quint64(a));
    ASSERT_TRUE(keys.postPaste());
    bool ctrlV = false;
    waitUntil([&] {
        // Each poll drains the queue and drops what does not match. The window is compared too, so
        // a paste that went to b would not count. Index 0 asks for the key's unshifted symbol,
        // whatever modifiers are held.
        while (XPending(x.display)) {
            XEvent event;
            XNextEvent(x.display, &event);
            if (event.type == KeyPress && event.xkey.window == a && XLookupKeysym(&event.xkey, 0) == XK_v &&
                (event.xkey.state & ControlMask))
                ctrlV = true;
        }
        return ctrlV;
    });
    EXPECT_TRUE(ctrlV);

    XDestroyWindow(x.display, b);
    // Requests from different connections have no fixed order, so the server must have destroyed
    // the window before the poster asks about it.
    XSync(x.display, False);
    EXPECT_FALSE(keys.activate(b));
    XUnmapWindow(x.display, a);
    XSync(x.display, False);
    EXPECT_FALSE(keys.activate(a)) << "an unmapped window cannot take the keyboard";
    XDestroyWindow(x.display, a);
    XSync(x.display, False);
}

} // namespace
