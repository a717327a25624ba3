#include "app/CollapsedNotchView.h"
#include "app/NotchFeatures.h"
#include "app/NotchModel.h"
#include "app/NotchRootView.h"
#include "app/NotchTool.h"
#include "platform/FramePresenter.h"
#include "ui/Transition.h"

#include "NotchTesting.h"
#include "StoreHarness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QWindow>

#include <optional>

#include <gtest/gtest.h>

#include "support/X11Client.h"

namespace {

// How many different images `images` holds.
qsizetype distinct(const QList<QImage>& images) {
    QList<QImage> seen;
    for (const QImage& image : images)
        if (!seen.contains(image))
            seen.append(image);
    return seen.size();
}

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
        panel->setAttribute(Qt::WA_TranslucentBackground, GetParam());
        panel->setGeometry(100, 0, 600, 120);
        root = new NotchRootView(*store, *model, features, h.clock, panel.get());
        root->resize(panel->size());
        view = root->collapsedView();
        store->start(StoreHarness::addTask(*store, QStringLiteral("Draft")));
        panel->show();
        ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && !view->surfaceMoving(); }));
        transitions::finishAll();
        waitUntil([] { return false; }, 300); // the first paint lands
        ASSERT_TRUE(view->pulseClockRunning());
    }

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
    NotchFeatures features;
    std::unique_ptr<Store> store;
    std::unique_ptr<NotchModel> model;
    std::unique_ptr<QWidget> panel;
    NotchRootView* root = nullptr;
    CollapsedNotchView* view = nullptr;
};

// Counts the paint events a widget is sent.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

TEST_P(X11PulseFramesTest, EachStepShowsWhatTheOrdinaryPaintOfTheStripShows) {
    const bool frames = GetParam();
    // Two pulses of steps as they go out, with no event processed between
    // a step and its reading.
    QList<QImage> first;
    for (int i = 0; i < 8; ++i) {
        view->pulseTick();
        if (!frames)
            view->repaint(view->pulseRect()); // what the queued update would do
        first.append(shown());
        ASSERT_FALSE(first.last().isNull());
    }
    // Steps k and 8 - k have one brightness: five of the eight differ.
    EXPECT_EQ(distinct(first), 5) << "the dot's brightness changes over a pulse";
    Paints paints(view);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        view->pulseTick();
        if (!frames)
            view->repaint(view->pulseRect());
        EXPECT_EQ(shown(), first[i]);
    }
    if (frames) {
        EXPECT_EQ(paints.count, 0) << "the second pulse puts the frames rendered in the first";
    }

    // The ordinary repaint of each step, over a strip made wrong first so
    // that a repaint that did not land shows.
    QImage red(strip().size(), QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    for (int i = 0; i < 8; ++i) {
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
        EXPECT_EQ(shown(time), out);
    }
}

INSTANTIATE_TEST_SUITE_P(X11, X11PulseFramesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Translucent" : "Opaque"; });
