#include "mascot/FakeTicker.h"
#include "mascot/JorvDirector.h"
#include "mascot/JorvSprite.h"
#include "support/EventCounter.h"
#include "support/FakeCompositorPresence.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include "mascot/JorvCharacter.h"
#include "platform/AccessoryWindow.h"
#include "platform/FramePresenter.h"
#include "ui/DrawnShape.h"

#include <QBitmap>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "support/X11Client.h"

namespace {

// The most any channel of a pixel in `region` (all of `a` when null)
// differs between the two images; 256 where their sizes differ.
int worstDifference(const QImage& a, const QImage& b, const std::optional<QRegion>& region = std::nullopt) {
    if (a.size() != b.size() || a.isNull())
        return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (region && !region->contains(QPoint(x, y)))
                continue;
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

// The server's blend (pixman's source over) rounds each product exactly,
// the toolkit's a hair differently: a channel may land one step away.
constexpr int blendRounding = 1;

// The display's own presenter, but one that cannot compose: frames go out
// as pixels, or as whole frames kept on the server, as on a display
// without compositing.
class PixelsOnlyPresenter final : public FramePresenter {
public:
    bool present(QWidget& widget, const QImage& image, QPoint at) override {
        return system().present(widget, image, at);
    }
    Kept keep(QWidget& widget, const QImage& image) override { return system().keep(widget, image); }
    bool show(QWidget& widget, Kept frame, QPoint at) override { return system().show(widget, frame, at); }
    void release(Kept frame) override { system().release(frame); }
    void setExposesWanted(QWidget& widget, bool wanted) override { system().setExposesWanted(widget, wanted); }
};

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

    // How far the window's pixels are from `frame`: all of them composited,
    // only those inside the cut (which must be the frame's outline) without
    // a compositor; 256 where the cut is not the frame's.
    int distance(const QWidget& window, const QImage& frame, bool composited) const {
        QImage expected = frame;
        expected.setDevicePixelRatio(1);
        if (composited)
            return worstDifference(onScreen(window), expected);
        const QRegion cut = drawnRegion(window).value_or(QRegion());
        if (cut.isEmpty() || !cut.xored(DrawnShape::outlineOf(expected)).isEmpty())
            return 256;
        return worstDifference(onScreen(window), expected, cut);
    }
    bool shows(const QWidget& window, const QImage& frame, bool composited = true, int tolerance = 0) const {
        return distance(window, frame, composited) <= tolerance;
    }

    // Whether an expose of the window, once its pixels were made wrong (so
    // that an expose that showed nothing would show), shows `expected` again.
    bool anExposeShowsAgain(QWidget& window, JorvSprite& sprite, const QImage& expected, bool composited,
                            int tolerance) const {
        // An expose the server still owes for an earlier cut would show the
        // frame again over the red by itself: it is handled first.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            XSync(x11->display(), False);
        waitUntil([] { return false; }, 100);
        QImage red(expected.size(), QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        if (!FramePresenter::system().present(sprite, red, QPoint()) ||
            !waitUntil([&] { return !shows(window, expected, composited, tolerance); }, 3000))
            return false;
        QExposeEvent expose(QRegion(QRect(QPoint(), window.size())));
        QCoreApplication::sendEvent(window.windowHandle(), &expose);
        return waitUntil([&] { return shows(window, expected, composited, tolerance); }, 3000);
    }

    X11Client x;
};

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
    frame.prop = sprite.prop();
    JorvCharacter::StillParts still;
    JorvCharacter::MovingParts moving;
    QPainter painter(&image);
    JorvCharacter::drawSprite(painter, QRectF(sprite.rect()), sprite.coat(), frame, &still, &moving);
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

// The mascot's window shows each frame straight from the server, without a
// paint; when another client unmaps and maps it, its paint shows the last
// frame shown, not the one the toolkit painted before.
TEST_F(X11JorvSprite, TheWindowShowsTheLastFrameAfterAnExpose) {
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
    ASSERT_TRUE(waitUntil([&] { return window.isVisible() && shows(window, sprite->frameImage(), true, blendRounding); }));
    ASSERT_TRUE(ticker->active);

    EventCounter counter{QEvent::Paint};
    sprite->installEventFilter(&counter);
    const QImage painted = sprite->frameImage();
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.1);
        ticker->fire();
        EXPECT_TRUE(waitUntil([&] { return shows(window, sprite->frameImage(), true, blendRounding); }, 2000))
            << "frame " << i;
    }
    EXPECT_EQ(counter.seen, 0);
    ASSERT_NE(sprite->frameImage(), painted);

    const QImage last = sprite->frameImage();
    XUnmapWindow(x.display, Window(window.winId()));
    XSync(x.display, False);
    waitUntil([] { return false; }, 200);
    XMapWindow(x.display, Window(window.winId()));
    XSync(x.display, False);
    EXPECT_TRUE(waitUntil([&] { return shows(window, last, true, blendRounding); }, 3000));
    // Nothing moved the clock: the frame is still the last one shown.
    EXPECT_EQ(sprite->frameImage(), last);
}

// The server composes each frame of a resting cat from its parts kept
// there: the window shows, frame after frame, the pixels the painter draws
// for that moment within the blend's rounding, composited or cut to the
// frame's outline, with no paint and no pixels sent; a frame that does not
// decompose (the confused cat's "?" is drawn in place) goes out as pixels,
// exactly. An expose while mapped composes the frame again.
TEST_F(X11JorvSprite, TheServerComposesTheFramesThePainterDraws) {
    struct Case {
        const char* name;
        JorvMood mood;
        bool facingRight;
        bool masked;
        BackdropScene prop;
        bool composed;
    };
    const Case moods[] = {
        {"typing", JorvMood::typing, true, false, BackdropScene::none, true},
        {"typing, facing left, masked, cafe", JorvMood::typing, false, true, BackdropScene::cafe, true},
        {"sleeping", JorvMood::sleeping, true, false, BackdropScene::none, true},
        {"peeking, facing left", JorvMood::peeking, false, false, BackdropScene::none, true},
        {"confused", JorvMood::confused, true, false, BackdropScene::none, false},
    };
    for (const bool composited : {true, false}) {
        for (const Case& c : moods) {
            SCOPED_TRACE(std::string(c.name) + (composited ? ", composited" : ", cut"));
            FakeCompositorPresence presence(composited);
            ManualClock clock;
            auto ticker = std::make_shared<FakeTicker::State>();
            JorvWindow window;
            auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
            window.setSprite(sprite);
            sprite->setMood(c.mood);
            sprite->setFacingRight(c.facingRight);
            sprite->setMasked(c.masked);
            sprite->setProp(c.prop);
            window.setGeometry(120, 80, 41, 31);
            window.show();
            ASSERT_TRUE(waitUntil([&] { return window.isVisible() && ticker->active; }));
            const int rate = sprite->frameRate();
            // The paint of the window's first expose.
            ASSERT_TRUE(waitUntil([&] { return shows(window, drawnAt(*sprite, clock), composited, 0); }, 3000));
            EventCounter counter{QEvent::Paint};
            sprite->installEventFilter(&counter);
            for (int i = 0; i < 3 * rate; ++i) {
                clock.advance(1.0 / rate);
                ticker->fire();
                const QImage expected = drawnAt(*sprite, clock);
                const bool shown = waitUntil(
                    [&] { return shows(window, expected, composited, c.composed ? blendRounding : 0); }, 3000);
                EXPECT_TRUE(shown) << "frame " << i << ": " << distance(window, expected, composited);
                if (!shown)
                    break;
            }
            EXPECT_EQ(counter.seen, 0);
            EXPECT_EQ(sprite->keptParts() > 0, c.composed);

            EXPECT_TRUE(anExposeShowsAgain(window, *sprite, drawnAt(*sprite, clock), composited, blendRounding));
            EXPECT_EQ(counter.seen, 0);
        }
    }
}

// Where the display cannot compose, a sleeping or peeking cat's frames go to
// the server once; a frame copied from there shows the pixels the sprite
// paints for that moment, and uncomposited the window is cut to that
// frame's cat. An expose while mapped shows the frame again by a copy, with
// no paint.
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
    PixelsOnlyPresenter presenter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCompositorPresence presence(c.composited);
        ManualClock clock;
        auto ticker = std::make_shared<FakeTicker::State>();
        JorvWindow window;
        auto* sprite = new JorvSprite(clock, std::make_unique<FakeTicker>(ticker), &window);
        sprite->setFramePresenter(presenter);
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
        const auto showsWhereDrawn = [&](const QImage& expected) { return shows(window, expected, c.composited); };

        // A minute of frames keeps those it shows.
        for (int i = 0; i < 60 * rate; ++i)
            step();
        ASSERT_GT(sprite->keptFrames(), 0);
        EXPECT_EQ(sprite->keptParts(), 0);
        // The paint of the window's first expose.
        ASSERT_TRUE(waitUntil([&] { return showsWhereDrawn(drawnAt(*sprite, clock)); }, 3000));
        EventCounter counter{QEvent::Paint};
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

        EXPECT_EQ(counter.seen, 0) << "kept frames are shown with no paint";
        EXPECT_TRUE(anExposeShowsAgain(window, *sprite, drawnAt(*sprite, clock), c.composited, 0));
        EXPECT_EQ(counter.seen, 0);
    }
}

// Cut to its frames, a typing or sleeping cat shows a new frame every time
// and most of them grow the cut: the window asks for no exposes while it
// does (each would wake the program), still shows each frame where it is
// drawn, and asks again once a frame may be the last one again (a peeking
// cat) or it is hidden.
TEST_F(X11JorvSprite, ACutTypingOrSleepingCatShowsEveryFrameWithoutExposes) {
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
    for (const JorvMood mood : {JorvMood::typing, JorvMood::sleeping}) {
        SCOPED_TRACE(int(mood));
        sprite->setMood(mood);
        const int rate = sprite->frameRate();
        for (int i = 0; i < 12; ++i) {
            clock.advance(1.0 / rate);
            ticker->fire();
            EXPECT_TRUE(waitUntil([&] { return shows(window, sprite->frameImage(), false, blendRounding); }, 2000))
                << "frame " << i;
        }
        EXPECT_FALSE(asksForExposes());
    }

    sprite->setMood(JorvMood::peeking);
    clock.advance(0.1);
    ticker->fire();
    EXPECT_TRUE(waitUntil([&] { return asksForExposes(); }, 2000)) << "a peeking cat's frames repeat";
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
