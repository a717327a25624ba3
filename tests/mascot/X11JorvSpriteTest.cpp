#include "mascot/FakeTicker.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvSprite.h"
#include "mascot/PaintCounter.h"
#include "support/FakeCompositorPresence.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "support/X11Client.h"

namespace {

class X11JorvSprite : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }

    // The window's pixels as the server holds them; null when it has none.
    QImage onScreen(const QWidget& window) const {
        const QSize size = window.size() * window.devicePixelRatio();
        XImage* image = XGetImage(x.display, Window(window.winId()), 0, 0, unsigned(size.width()),
                                  unsigned(size.height()), AllPlanes, ZPixmap);
        if (!image)
            return {};
        QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
        for (int py = 0; py < size.height(); ++py) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(py));
            for (int px = 0; px < size.width(); ++px)
                line[px] = QRgb(XGetPixel(image, px, py) & 0xffffffff);
        }
        XDestroyImage(image);
        return pixels;
    }

    bool shows(const QWidget& window, const QImage& frame) const {
        QImage expected = frame;
        expected.setDevicePixelRatio(1);
        return onScreen(window) == expected;
    }

    X11Client x;
};

// The mascot's window shows each frame put straight onto it, without a
// paint; when another client unmaps and maps it, its paint shows the last
// frame put, not the one the toolkit painted before.
TEST_F(X11JorvSprite, TheWindowShowsTheLastFramePutAfterAnExpose) {
    // All of the window, as a compositor shows it (without one, the window
    // is cut to the cat).
    FakeCompositorPresence presence(true);
    ManualClock clock;
    auto ticker = std::make_shared<FakeTicker::State>();
    JorvWindow window;
    auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
    window.setSprite(sprite);
    sprite->setMood(JorvMood::typing);
    window.setGeometry(120, 80, 41, 31);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible() && shows(window, sprite->frameImage()); }));
    ASSERT_TRUE(ticker->active);

    PaintCounter counter;
    sprite->installEventFilter(&counter);
    const QImage painted = sprite->frameImage();
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.1);
        ticker->fire();
        EXPECT_TRUE(waitUntil([&] { return shows(window, sprite->frameImage()); }, 2000)) << "frame " << i;
    }
    EXPECT_EQ(counter.paints, 0);
    ASSERT_NE(sprite->frameImage(), painted);

    const QImage last = sprite->frameImage();
    XUnmapWindow(x.display, Window(window.winId()));
    XSync(x.display, False);
    waitUntil([] { return false; }, 200);
    XMapWindow(x.display, Window(window.winId()));
    XSync(x.display, False);
    EXPECT_TRUE(waitUntil([&] { return shows(window, last); }, 3000));
    // Nothing moved the clock: the frame is still the last one put.
    EXPECT_EQ(sprite->frameImage(), last);
}

} // namespace
