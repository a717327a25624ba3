#include "mascot/FakeTicker.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvSprite.h"
#include "mascot/PaintCounter.h"
#include "support/FakeCompositorPresence.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include "mascot/JorvCharacter.h"
#include "platform/AccessoryWindow.h"
#include "platform/FramePresenter.h"
#include "ui/DrawnShape.h"

#include <QBitmap>
#include <QExposeEvent>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <cmath>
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

// The frame the sprite's paint draws for the clock's moment, from part caches
// of its own.
QImage drawnAt(const JorvSprite& sprite, const ManualClock& clock) {
    const qreal ratio = sprite.devicePixelRatioF();
    QImage image(QSize(int(std::ceil(sprite.width() * ratio)), int(std::ceil(sprite.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    JorvCharacter::Frame frame;
    frame.t = JorvCharacter::animationTime(clock.now());
    frame.mood = sprite.mood();
    frame.facingRight = sprite.facingRight();
    frame.masked = sprite.masked();
    JorvCharacter::StillParts still;
    JorvCharacter::MovingParts moving;
    QPainter painter(&image);
    JorvCharacter::drawSprite(painter, QRectF(sprite.rect()), sprite.coat(), frame, &still, &moving);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// A sleeping or peeking cat's frames go to the server once; a frame copied
// from there shows the pixels the sprite paints for that moment, and
// uncomposited the window is cut to that frame's cat. An expose while mapped
// shows the frame again by a copy, with no paint.
TEST_F(X11JorvSprite, AKeptFrameShowsWhatThePaintDrawsForItsMoment) {
    struct Case {
        const char* name;
        JorvMood mood;
        bool facingRight;
        bool masked;
        bool composited;
    };
    const Case cases[] = {
        {"sleeping", JorvMood::sleeping, true, false, true},
        {"sleeping, cut", JorvMood::sleeping, true, false, false},
        {"sleeping, masked, facing left", JorvMood::sleeping, false, true, true},
        {"peeking", JorvMood::peeking, true, false, true},
        {"peeking, facing left, cut", JorvMood::peeking, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositorPresence presence(c.composited);
        ManualClock clock;
        auto ticker = std::make_shared<FakeTicker::State>();
        JorvWindow window;
        auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
        window.setSprite(sprite);
        sprite->setMood(c.mood);
        sprite->setFacingRight(c.facingRight);
        sprite->setMasked(c.masked);
        window.setGeometry(120, 80, 41, 31);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isVisible() && ticker->active; }));
        const int rate = sprite->frameRate();
        const auto step = [&] {
            clock.advance(1.0 / rate);
            ticker->fire();
        };

        // What the window shows where the cat is drawn.
        const auto showsWhereDrawn = [&](const QImage& expected) {
            if (c.composited)
                return onScreen(window) == expected;
            const QRegion outline(QBitmap::fromImage(expected.createAlphaMask()));
            // The same pixels, however the rectangles are banded.
            if (!drawnRegion(window).value_or(QRegion()).xored(outline).isEmpty())
                return false;
            // Outside the cut the window has no pixels of its own.
            const QImage shown = onScreen(window);
            for (const QRect& r : outline)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        if (shown.pixel(x, y) != expected.pixel(x, y))
                            return false;
            return true;
        };

        // A minute of frames keeps those it shows.
        for (int i = 0; i < 60 * rate; ++i)
            step();
        ASSERT_GT(sprite->keptFrames(), 0);
        // The paint of the window's first expose.
        ASSERT_TRUE(waitUntil([&] { return showsWhereDrawn(drawnAt(*sprite, clock)); }, 3000));
        PaintCounter counter;
        sprite->installEventFilter(&counter);
        int checked = 0;
        for (int i = 0; i < 60 * rate && checked < 6; ++i) {
            const qsizetype kept = sprite->keptFrames();
            step();
            if (sprite->keptFrames() != kept || i % 7 != 0)
                continue; // sent now, or not one of those looked at
            ++checked;
            const QImage expected = drawnAt(*sprite, clock);
            EXPECT_TRUE(waitUntil([&] { return showsWhereDrawn(expected); }, 3000)) << "frame " << i;
        }
        EXPECT_EQ(checked, 6) << "frames come back";

        EXPECT_EQ(counter.paints, 0) << "kept frames are shown with no paint";
        // Made wrong first, so that an expose that showed nothing would show.
        const QImage expected = drawnAt(*sprite, clock);
        QImage red(expected.size(), QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        ASSERT_TRUE(FramePresenter::system().present(*sprite, red, QPoint()));
        ASSERT_TRUE(waitUntil([&] { return !showsWhereDrawn(expected); }, 3000));
        QExposeEvent expose(QRegion(QRect(QPoint(), window.size())));
        QCoreApplication::sendEvent(window.windowHandle(), &expose);
        EXPECT_TRUE(waitUntil([&] { return showsWhereDrawn(expected); }, 3000));
        EXPECT_EQ(counter.paints, 0);
    }
}

// Cut to its frames, a typing cat puts a new frame nearly every time and most
// of them grow the cut: the window asks for no exposes while it does (each
// would wake the program), still shows each frame where it is drawn, and asks
// again once its frames come back (a sleeping cat) or it is hidden.
TEST_F(X11JorvSprite, ACutTypingCatShowsEveryFrameWithoutExposes) {
    FakeCompositorPresence presence(false);
    ManualClock clock;
    auto ticker = std::make_shared<FakeTicker::State>();
    JorvWindow window;
    auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
    window.setSprite(sprite);
    sprite->setMood(JorvMood::typing);
    window.setGeometry(120, 80, 41, 31);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible() && ticker->active && window.windowHandle()->isExposed(); }));
    const auto asksForExposes = [&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(x.display, Window(window.winId()), &attributes);
        return (attributes.all_event_masks & ExposureMask) != 0;
    };
    const auto showsWhereDrawn = [&](const QImage& frame) {
        QImage expected = frame;
        expected.setDevicePixelRatio(1);
        const QRegion outline = drawnRegion(window).value_or(QRegion());
        if (!outline.xored(DrawnShape::outlineOf(expected)).isEmpty() || outline.isEmpty())
            return false;
        const QImage shown = onScreen(window);
        for (const QRect& r : outline)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (shown.pixel(x, y) != expected.pixel(x, y))
                        return false;
        return true;
    };
    for (int i = 0; i < 12; ++i) {
        clock.advance(0.1);
        ticker->fire();
        EXPECT_TRUE(waitUntil([&] { return showsWhereDrawn(sprite->frameImage()); }, 2000)) << "frame " << i;
    }
    EXPECT_FALSE(asksForExposes());

    sprite->setMood(JorvMood::sleeping);
    clock.advance(0.25);
    ticker->fire();
    EXPECT_TRUE(waitUntil([&] { return asksForExposes(); }, 2000)) << "a sleeping cat's frames come back";
    sprite->setMood(JorvMood::typing);
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.1);
        ticker->fire();
    }
    ASSERT_TRUE(waitUntil([&] { return !asksForExposes(); }, 2000));
    window.hide();
    EXPECT_TRUE(waitUntil([&] { return asksForExposes(); }, 2000)) << "hidden";
    // Shown again, the toolkit's first expose marks it mapped.
    window.show();
    EXPECT_TRUE(waitUntil([&] { return window.windowHandle()->isExposed(); }, 2000));
}

} // namespace
