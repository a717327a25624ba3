#include "app/CollapsedNotchView.h"
#include "support/TestModels.h"
#include "tool/NotchModel.h"
#include "app/NotchRootView.h"
#include "app/NotchTools.h"
#include "platform/FramePresenter.h"
#include "ui/Motion.h"
#include "ui/Transition.h"
#include "support/WidgetTesting.h"

#include "NotchTesting.h"
#include "StoreHarness.h"
#include "support/FakeFramePresenter.h"
#include "support/ManualAnimationDriver.h"
#include "ui/Spring.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A pulse of 1.2 s in steps of 200 ms.
constexpr int pulseSteps = 6;

// How far a frame the display composes may be from the paint's own, in a
// channel: a fading glyph's image is rounded at full opacity, then faded
// (two roundings), where the paint's painter fades its colour and then
// covers (two others); 2 was the most measured, at one and two device
// pixels a point.
constexpr int composedWithin = 2;

// The most two pixels differ by in one channel.
int channelsApart(QRgb a, QRgb b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

// The most two images of one size differ by in a channel of a pixel (256:
// of different sizes).
int mostApart(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            most = std::max(most, channelsApart(a.pixel(x, y), b.pixel(x, y)));
    return most;
}

// How many different images `images` holds.
qsizetype distinct(const QList<QImage>& images) {
    QList<QImage> seen;
    for (const QImage& image : images)
        if (!seen.contains(image))
            seen.append(image);
    return seen.size();
}

// The collapsed notch on its surface in a translucent panel, as the program
// shows it, with a running task: the left wing's dot pulses.
class PulseFramesTest : public ::testing::Test {
protected:
    StoreHarness h;
    std::unique_ptr<Store> store = h.makeStore();
    TestModels features;
    NotchModel model{*store, testNotch(), h.clock, notchSources({*store, features, h.clock})};
    FakeFramePresenter presenter;
    // Steps go only as the test makes them.
    FrameClock frames{[] { return qint64(0); }};
    QWidget panel;
    NotchRootView* root = nullptr;
    CollapsedNotchView* view = nullptr;

    PulseFramesTest() {
        panel.setAttribute(Qt::WA_TranslucentBackground);
        panel.resize(600, 200);
        root = new NotchRootView(*store, model, features, h.clock, &panel, presenter, frames);
        root->resize(panel.size());
        view = root->collapsedView();
        const QUuid task = StoreHarness::addTask(*store, QStringLiteral("Draft"));
        store->start(task);
        panel.show();
        settle();
    }

    // Lets the notch's spring and the views' transitions end.
    void settle() {
        transitions::finishAll();
        ASSERT_TRUE(spinUntil([&] { return !view->surfaceMoving(); }));
        transitions::finishAll();
        QApplication::processEvents();
    }

    // The panel's device pixels to a point: 2 in the run at double scale.
    int ratio() const { return int(panel.devicePixelRatioF()); }

    // A strip of the view (the pulse's by default) in the panel's pixels.
    QRect strip(std::optional<QRect> rect = std::nullopt) const {
        const QRect r = rect.value_or(view->pulseRect());
        return QRect(view->mapTo(&panel, r.topLeft()), r.size());
    }

    // What the panel's backing store holds there now: the pixels its
    // ordinary paint drew.
    QImage shown(std::optional<QRect> rect = std::nullopt) const {
        const QRect r = strip(rect);
        const QImage whole = panel.screen()->grabWindow(panel.winId()).toImage();
        return whole.copy(QRect(r.topLeft() * ratio(), r.size() * ratio()))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }

    // The offscreen backing store has no alpha and is not cleared before a
    // paint: where the translucent panel is partly transparent (the notch's
    // rounded corners) it holds what earlier paints left. Only the opaque
    // pixels of a frame are the same whatever lies under them.
    // `within`: how far a channel may be off (a frame blended by another
    // painter than the paint's rounds a channel its own way).
    static bool sameWhereOpaque(const QImage& frame, const QImage& stored, int within = 0) {
        if (frame.size() != stored.size())
            return false;
        int opaque = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (qAlpha(frame.pixel(x, y)) == 255) {
                    ++opaque;
                    if (channelsApart(frame.pixel(x, y), stored.pixel(x, y)) > within)
                        return false;
                }
        return opaque > frame.width() * frame.height() / 2;
    }

    // One pulse step repainted the ordinary way; returns the strip as painted.
    QImage repaintedStep() {
        view->pulseTick();
        QApplication::processEvents();
        return shown();
    }
};

TEST_F(PulseFramesTest, EachStepGoesOutAsTheFrameTheStripsOwnPaintGives) {
    ASSERT_TRUE(view->pulseClockRunning());
    // The ordinary repaint first, on a window that takes no frames: what
    // each step must look like.
    presenter.refuse = true;
    QList<QImage> painted;
    QList<double> levels;
    for (int i = 0; i < pulseSteps; ++i) {
        PaintSpy spy(view);
        painted.append(repaintedStep());
        levels.append(view->pulseLevel());
        EXPECT_TRUE(view->pulseRect().contains(spy.painted.boundingRect())) << "refused: the strip repaints";
        EXPECT_FALSE(spy.painted.isEmpty());
    }
    EXPECT_TRUE(presenter.puts.isEmpty());
    // Steps k and 6 - k have one brightness: four of the six differ.
    EXPECT_EQ(distinct(painted), 4) << "the dot's brightness changes over a pulse";

    // Shown anew, the window takes frames: the same steps go out as puts, and
    // none is a repaint.
    presenter.refuse = false;
    panel.hide();
    panel.show();
    settle();
    const QRect at = strip();
    for (int cycle = 0; cycle < 2; ++cycle) {
        for (int i = 0; i < pulseSteps; ++i) {
            SCOPED_TRACE(testing::Message() << "cycle " << cycle << " step " << i);
            PaintSpy spy(view);
            const qsizetype before = presenter.puts.size();
            view->pulseTick();
            QApplication::processEvents();
            ASSERT_EQ(presenter.puts.size(), before + 1);
            const FakeFramePresenter::Put& put = presenter.puts.last();
            EXPECT_EQ(put.widget->window(), &panel);
            EXPECT_EQ(put.at, at.topLeft() * ratio());
            EXPECT_EQ(put.image.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(view->pulseLevel(), levels[i]);
            EXPECT_TRUE(sameWhereOpaque(put.image, painted[i]));
            if (cycle > 0) {
                EXPECT_TRUE(spy.painted.isEmpty()) << "the frames were rendered once";
            }
        }
    }

    // An expose repaints the step the last frame showed.
    view->repaint(view->pulseRect());
    EXPECT_TRUE(sameWhereOpaque(presenter.puts.last().image, shown()));
}

// The minute's clock is for what the time changes in the wings: a minute
// that changed nothing there redraws nothing and keeps the pulse's frames;
// the bat takes the dot's place after midnight.
TEST_F(PulseFramesTest, AMinuteRedrawsOnlyWhatTheTimeChangedInTheWings) {
    ASSERT_TRUE(view->minuteClockRunning());
    for (int i = 0; i < pulseSteps; ++i)
        view->pulseTick();
    const int kept = presenter.keptEver;
    PaintSpy spy(view);
    h.clock.advance(60);
    view->minuteTick();
    QApplication::processEvents();
    for (int i = 0; i < pulseSteps; ++i)
        view->pulseTick();
    EXPECT_TRUE(spy.painted.isEmpty());
    EXPECT_EQ(presenter.keptEver, kept) << "the steps were not rendered again";
    EXPECT_EQ(view->wings().left.primary, LeftWing::Primary::taskDot);

    for (int hour = 0; hour < 24 && view->wings().left.primary != LeftWing::Primary::bat; ++hour) {
        h.clock.advance(3600);
        view->minuteTick();
    }
    QApplication::processEvents();
    EXPECT_EQ(view->wings().left.primary, LeftWing::Primary::bat);
    EXPECT_FALSE(view->pulseClockRunning());
    EXPECT_TRUE(spy.painted.intersects(view->pulseRect()));

    // The bat emblem's grey silhouette, not a white lens.
    transitions::finishAll();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    widgettest::saved(image, "collapsed", "wing-bat-emblem");
    const QRect wing = view->pulseRect().adjusted(-16, -8, 16, 8) & image.rect();
    int brightest = 0;
    for (int y = wing.top(); y <= wing.bottom(); ++y)
        for (int x = wing.left(); x <= wing.right(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
    EXPECT_GT(brightest, 120);
    EXPECT_LT(brightest, 215) << "a grey silhouette, not white";
}

// The same notch with its animations stepped by hand, from once it has
// settled: the right wing's running time rolls each second.
class WingFramesTest : public PulseFramesTest {
protected:
    ManualAnimationDriver driver;

    QRect time() const { return view->secondRegion().boundingRect(); }

    // A new second, its roll stepped by Qt's animation frames until it
    // ends; `each` sees every frame that went out, and the moment (ms).
    int rollSecond(const std::function<void(const FakeFramePresenter::Put&, int ms)>& each = {}) {
        h.clock.advance(1);
        view->secondTick();
        driver.advance(0);
        EXPECT_TRUE(view->rightRoll().rolling());
        int ms = 0;
        while (view->rightRoll().rolling() && ms < 2000) {
            const qsizetype puts = presenter.puts.size();
            driver.advance(16);
            ms += 16;
            EXPECT_LE(presenter.puts.size(), puts + 1);
            if (each && presenter.puts.size() > puts)
                each(presenter.puts.last(), ms);
        }
        return ms;
    }
};

TEST_F(WingFramesTest, EachFrameOfASecondsRollGoesOutAsTheWingsOwnPaintOfItsMoment) {
    ASSERT_EQ(view->secondRegion().rectCount(), 1);
    const QRect wing = time();
    // From 00:07 on: at 00:10 two digits roll, and one again after.
    h.clock.advance(6);
    rollSecond();
    // Composed by the display from kept images, or drawn where it composes nothing.
    const struct {
        const char* name;
        bool composes;
        int within;
    } cases[] = {{"composed", true, composedWithin}, {"drawn", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.canCompose = c.composes;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const QString before = view->wings().right.text;
            const qsizetype first = presenter.puts.size();
            const int composedBefore = presenter.composed;
            int frames = 0;
            QImage last;
            const int ms = rollSecond([&](const FakeFramePresenter::Put& put, int at) {
                SCOPED_TRACE(testing::Message() << at << " ms");
                ++frames;
                EXPECT_EQ(put.at, strip(wing).topLeft() * ratio());
                EXPECT_EQ(put.image.size(), wing.size() * ratio());
                EXPECT_NE(put.image, last) << "a frame the window shows does not go out again";
                last = put.image;
                // The ordinary paint of the same moment gives the same pixels.
                PaintSpy spy(view);
                view->repaint(wing);
                EXPECT_FALSE(spy.painted.intersects(view->pulseRect())) << "the dot is not painted";
                EXPECT_TRUE(sameWhereOpaque(put.image, shown(wing), c.within));
            });
            EXPECT_NE(view->wings().right.text, before);
            EXPECT_GT(frames, 3) << "the changed digits roll";
            EXPECT_GT(presenter.puts.size(), first);
            if (c.composes) {
                EXPECT_GT(presenter.composed, composedBefore + 3);
            } else {
                EXPECT_EQ(presenter.composed, composedBefore);
            }
            // The spring's last wobble, under half a pixel, is not played out.
            EXPECT_LT(ms, springQuick().settleDuration() * 1000 / 2);
            // It ends on the new time at rest.
            view->repaint(wing);
            EXPECT_TRUE(sameWhereOpaque(presenter.puts.last().image, shown(wing), c.within));
        }
    }
    // Refused, the time repaints.
    presenter.refuse = true;
    PaintSpy spy(view);
    h.clock.advance(1);
    view->secondTick();
    driver.advance(16);
    QApplication::processEvents();
    EXPECT_TRUE(spy.painted.contains(time().center()));
}

TEST_F(WingFramesTest, ARollDrawsOnTheWingsSurfaceRenderedOnceForItsPlace) {
    rollSecond();
    // The surface under the text was rendered for the first roll; the next
    // ones draw only the text on it, and a standing second sends nothing.
    PaintSpy spy(view);
    int frames = 0;
    rollSecond([&](const FakeFramePresenter::Put&, int) { ++frames; });
    rollSecond();
    EXPECT_GT(frames, 3);
    EXPECT_TRUE(spy.painted.isEmpty());
    const qsizetype puts = presenter.puts.size();
    driver.advance(400);
    EXPECT_EQ(presenter.puts.size(), puts);

    // What the view redraws may lie under the text: the surface is rendered anew.
    view->refresh();
    QApplication::processEvents();
    spy.painted = QRegion();
    rollSecond();
    EXPECT_TRUE(spy.painted.intersects(time()));
}

TEST_F(WingFramesTest, ARollSendsNoPixelsOnceItsGlyphsAreKept) {
    // 00:01 to 00:10: every digit has rolled in the last place.
    for (int i = 0; i < 10; ++i)
        rollSecond();
    // 00:11 to 00:19: the standing "00:1" and each digit's image went to the
    // display once; every frame is composed from them.
    rollSecond();
    const int kept = presenter.keptEver;
    const int presents = presenter.presents;
    int frames = 0;
    for (int i = 0; i < 8; ++i) {
        const int composed = presenter.composed;
        rollSecond([&](const FakeFramePresenter::Put&, int) { ++frames; });
        EXPECT_GT(presenter.composed, composed + 3);
    }
    EXPECT_EQ(presenter.keptEver, kept) << "nothing new is sent";
    EXPECT_EQ(presenter.presents, presents) << "no frame goes out as pixels";
    EXPECT_GT(frames, 8 * 3);
}

// What the frames keep of the wing (its width and place in the window, the
// text's colour and where it stands, the pieces' images and the ground under
// them) follows the wing: after each change they are the paint's own again.
TEST_F(WingFramesTest, TheFramesFollowTheWingsWidthColourAndPlace) {
    rollSecond();
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a focus session: a wider wing, another colour", [&] { store->startFocus(); }},
        {"the task's time again",
         [&] {
             store->stopPomodoro();
             store->start(store->tasks().first().id);
         }},
        {"the notch lower in the window", [&] { root->move(0, 6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        // The notch's spring to its new size, on the hand-stepped clock.
        for (int i = 0; i < 500 && view->surfaceMoving(); ++i)
            driver.advance(16);
        settle();
        const double width = model.wingWidth();
        const QRect wing = QRectF(view->width() - width, 0, width, model.metrics().height).toAlignedRect();
        for (int i = 0; i < 3; ++i) {
            int frames = 0;
            rollSecond([&](const FakeFramePresenter::Put& put, int at) {
                SCOPED_TRACE(testing::Message() << "second " << i << ", " << at << " ms");
                ++frames;
                EXPECT_EQ(put.at, strip(wing).topLeft() * ratio());
                ASSERT_EQ(put.image.size(), wing.size() * ratio());
                view->repaint(wing);
                EXPECT_TRUE(sameWhereOpaque(put.image, shown(wing), composedWithin));
            });
            EXPECT_GT(frames, 3);
        }
        if (view->pulseClockRunning()) {
            view->pulseTick();
            const FakeFramePresenter::Put put = presenter.puts.last();
            EXPECT_EQ(put.at, strip().topLeft() * ratio());
            view->repaint(view->pulseRect());
            EXPECT_TRUE(sameWhereOpaque(put.image, shown()));
        }
    }
    EXPECT_EQ(model.wingWidth(), 80);
}

TEST_F(WingFramesTest, AWidgetOverTheWingIsInEveryFrame) {
    // Something drawn over the time (here a plain red band across its top)
    // covers the rolling digits in the window's own paint, and so in each
    // frame.
    QWidget over(&panel);
    over.setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    over.setPalette(red);
    const QRect wing = strip(time());
    over.setGeometry(QRect(wing.topLeft(), QSize(wing.width(), wing.height() / 2)));
    over.show();
    QApplication::processEvents();
    int frames = 0;
    rollSecond([&](const FakeFramePresenter::Put& put, int at) {
        SCOPED_TRACE(testing::Message() << at << " ms");
        ++frames;
        view->repaint(time());
        EXPECT_TRUE(sameWhereOpaque(put.image, shown(time())));
    });
    EXPECT_GT(frames, 3);
}

TEST_F(PulseFramesTest, TheStripRepaintsWhenTheNotchIsNotCollapsedAndStill) {
    const struct {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
    } cases[] = {
        // A toast grows the notch on its spring and its banner arrives.
        {"a toast arriving", [&] { model.toast(QStringLiteral("Saved")); },
         [&] {
             h.clock.advance(3);
             model.expireToast();
             settle();
         }},
        {"the panel open", [&] { model.expand(NotchModel::Tab::today); },
         [&] {
             model.collapse();
             settle();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.puts.clear();
        c.on();
        QApplication::processEvents();
        PaintSpy spy(view);
        const double level = view->pulseLevel();
        view->pulseTick();
        QApplication::processEvents();
        EXPECT_TRUE(presenter.puts.isEmpty());
        EXPECT_NE(view->pulseLevel(), level) << "the pulse goes on";
        if (view->isVisible()) {
            EXPECT_FALSE(spy.painted.isEmpty()) << "it repaints instead";
        }
        c.off();
    }
}

} // namespace

#include "support/X11Client.h"

namespace {

// The collapsed notch with a running task in a panel on the fixture's Xvfb,
// its pulse going out through the display's own presenter.
class X11PulseFramesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
        ASSERT_TRUE(display);
        store = h.makeStore();
        model = std::make_unique<NotchModel>(*store, testNotch(), h.clock,
                                             notchSources({*store, features, h.clock}));
        panel = std::make_unique<QWidget>();
        panel->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // A translucent panel has 32-bit colour and takes frames; an opaque
        // one does not, and its pulse repaints.
        panel->setAttribute(Qt::WA_TranslucentBackground, translucent());
        panel->setGeometry(100, 0, 600, 120);
        root = new NotchRootView(*store, *model, features, h.clock, panel.get(), FramePresenter::system(),
                                 frames);
        root->resize(panel->size());
        view = root->collapsedView();
        store->start(StoreHarness::addTask(*store, QStringLiteral("Draft")));
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && !view->surfaceMoving(); }));
        transitions::finishAll();
        waitUntil([] { return false; }, 300); // the first paint lands
        ASSERT_TRUE(view->pulseClockRunning());
    }

    virtual bool translucent() const { return GetParam(); }

    // A strip of the view (the pulse's by default) in the panel's device
    // pixels.
    QRect strip(std::optional<QRect> rect = std::nullopt) const {
        const QRect r = rect.value_or(view->pulseRect());
        const int ratio = int(panel->devicePixelRatioF());
        return QRect(view->mapTo(panel.get(), r.topLeft()) * ratio, r.size() * ratio);
    }

    // The strip as the server holds it, once it has taken everything the
    // program sent: the same connection, so no request can pass another.
    QImage shown(std::optional<QRect> rect = std::nullopt) const {
        XSync(display, False);
        const QRect r = strip(rect);
        XImage* x = XGetImage(display, Window(panel->winId()), r.x(), r.y(), unsigned(r.width()),
                              unsigned(r.height()), AllPlanes, ZPixmap);
        if (!x)
            return {};
        QImage image(r.size(), QImage::Format_ARGB32);
        for (int y = 0; y < r.height(); ++y)
            for (int px = 0; px < r.width(); ++px)
                image.setPixel(px, y, uint(XGetPixel(x, px, y)));
        XDestroyImage(x);
        return image;
    }

    Display* display = nullptr;
    StoreHarness h;
    TestModels features;
    std::unique_ptr<Store> store;
    std::unique_ptr<NotchModel> model;
    FrameClock frames{[] { return qint64(0); }};
    std::unique_ptr<QWidget> panel;
    NotchRootView* root = nullptr;
    CollapsedNotchView* view = nullptr;
};

} // namespace

TEST_P(X11PulseFramesTest, EachStepShowsWhatTheOrdinaryPaintOfTheStripShows) {
    const bool frames = GetParam();
    // Two pulses of steps as they go out, with no event processed between
    // a step and its reading.
    QList<QImage> first;
    for (int i = 0; i < pulseSteps; ++i) {
        view->pulseTick();
        if (!frames)
            view->repaint(view->pulseRect()); // what the queued update would do
        first.append(shown());
        ASSERT_FALSE(first.last().isNull());
    }
    // Steps k and 6 - k have one brightness: four of the six differ.
    EXPECT_EQ(distinct(first), 4) << "the dot's brightness changes over a pulse";
    PaintSpy paints(view);
    for (int i = 0; i < pulseSteps; ++i) {
        SCOPED_TRACE(i);
        view->pulseTick();
        if (!frames)
            view->repaint(view->pulseRect());
        EXPECT_EQ(shown(), first[i]);
    }
    if (frames) {
        EXPECT_TRUE(paints.painted.isEmpty()) << "the second pulse puts the frames rendered in the first";
    }

    // The ordinary repaint of each step, over a strip made wrong first so
    // that a repaint that did not land shows.
    QImage red(strip().size(), QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    for (int i = 0; i < pulseSteps; ++i) {
        SCOPED_TRACE(i);
        view->pulseTick();
        FramePresenter::system().present(*view, red, strip().topLeft());
        view->repaint(view->pulseRect());
        EXPECT_EQ(shown(), first[i]);
    }

    // An expose after frames went out shows the step now, not the one the
    // backing store last painted.
    for (int i = 0; i < 3; ++i)
        view->pulseTick();
    if (!frames)
        view->repaint(view->pulseRect());
    ASSERT_EQ(shown(), first[2]);
    FramePresenter::system().present(*view, red, strip().topLeft());
    QExposeEvent expose(QRegion(QRect(QPoint(), panel->size())));
    QCoreApplication::sendEvent(panel->windowHandle(), &expose);
    EXPECT_EQ(shown(), first[2]);

    // Each second's time as it goes out, then painted the ordinary way.
    const QRect time = view->secondRegion().boundingRect();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QString before = view->wings().right.text;
        h.clock.advance(1);
        view->secondTick();
        ASSERT_NE(view->wings().right.text, before);
        if (!frames)
            view->repaint(time);
        const QImage out = shown(time);
        QImage wrong(strip(time).size(), QImage::Format_ARGB32_Premultiplied);
        wrong.fill(Qt::red);
        FramePresenter::system().present(*view, wrong, strip(time).topLeft());
        view->repaint(time);
        EXPECT_LE(mostApart(shown(time), out), composedWithin);
    }
}

INSTANTIATE_TEST_SUITE_P(X11, X11PulseFramesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Translucent" : "Opaque"; });

#include "platform/CompositorPresence.h"

#include <QProcess>

namespace {

// The same panel, its right wing's roll going out through the display's
// presenter: cut to the notch on the bare server, or whole under a
// compositor (xcompmgr, started for the test).
class X11WingFramesTest : public X11PulseFramesTest {
protected:
    bool translucent() const override { return true; }

    void SetUp() override {
        if (!hasTestDisplay() || QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        if (GetParam()) {
            compositor.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(compositor.waitForStarted(5000));
            ASSERT_TRUE(waitUntil([] { return CompositorPresence::system().compositing(); }, 10000));
        }
        X11PulseFramesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(CompositorPresence::system().compositing(), GetParam());
        // The animations go by hand from here.
        driver.emplace();
    }
    void TearDown() override {
        driver.reset();
        panel.reset();
        if (compositor.state() != QProcess::NotRunning) {
            compositor.terminate();
            compositor.waitForFinished(5000);
            waitUntil([] { return !CompositorPresence::system().compositing(); }, 10000);
        }
    }

    QProcess compositor;
    std::optional<ManualAnimationDriver> driver;
};

} // namespace

TEST_P(X11WingFramesTest, EachFrameOfARollShowsWhatTheOrdinaryPaintOfTheWingShows) {
    const QRect time = view->secondRegion().boundingRect();
    QImage red(strip(time).size(), QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // From 00:08 on: at 00:10 two digits roll.
    h.clock.advance(7);
    for (int second = 0; second < 3; ++second) {
        SCOPED_TRACE(second);
        h.clock.advance(1);
        view->secondTick();
        driver->advance(0);
        ASSERT_TRUE(view->rightRoll().rolling());
        QList<QImage> seen;
        for (int ms = 16; view->rightRoll().rolling() && ms < 2000; ms += 16) {
            SCOPED_TRACE(testing::Message() << ms << " ms");
            driver->advance(16);
            // What the window shows now, then the ordinary paint of the same
            // moment over a strip made wrong first.
            const QImage out = shown(time);
            if (seen.isEmpty() || seen.last() != out)
                seen.append(out);
            FramePresenter::system().present(*view, red, strip(time).topLeft());
            view->repaint(time);
            EXPECT_LE(mostApart(shown(time), out), composedWithin);
        }
        EXPECT_GT(seen.size(), 3) << "the digits roll on screen";
        EXPECT_FALSE(view->rightRoll().rolling());
    }
}

INSTANTIATE_TEST_SUITE_P(X11, X11WingFramesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Composited" : "Cut"; });
