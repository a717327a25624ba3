#include "platform/FramePresenter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "support/X11Client.h"

namespace {

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Paints itself one opaque colour, so a test can tell its paint has landed.
class PaintedWindow : public QWidget {
public:
    static constexpr unsigned long argb = 0xff336699UL;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(QRgb(argb))); }
};

TEST(FramePresenter, RefusesWithoutAShownNativeWindow) {
    QWidget window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.resize(40, 30);
    const QImage frame = filled({10, 10}, Qt::red);
    // Not shown: nothing to put pixels on.
    EXPECT_FALSE(FramePresenter::system().present(window, frame, {0, 0}));
    // Only premultiplied ARGB32 goes out as it is.
    window.show();
    EXPECT_FALSE(FramePresenter::system().present(window, frame.convertToFormat(QImage::Format_RGB32), {0, 0}));
    EXPECT_FALSE(FramePresenter::system().present(window, QImage(), {0, 0}));
}

class X11FramePresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }

    // The window's pixel as the server holds it (0xAARRGGBB).
    unsigned long pixel(const QWidget& window, int px, int py) const {
        XImage* image = XGetImage(x.display, Window(window.winId()), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xdeadbeef;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return value;
    }

    // A translucent frameless window at `geometry`, shown and painted once.
    bool showPainted(QWidget& window, const QRect& geometry) const {
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setGeometry(geometry);
        window.show();
        return painted(window);
    }

    // Until the window's own paint is on the server: a frame put before it
    // would be painted over.
    bool painted(const QWidget& window) const {
        return waitUntil([&] {
            sent();
            return window.isVisible() && pixel(window, 0, 0) == PaintedWindow::argb;
        });
    }

    // Lets the event loop send what the program queued, and waits until the
    // server has it.
    static void sent() {
        QCoreApplication::processEvents();
        XSync(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(), False);
    }

    X11Client x;
};

TEST_F(X11FramePresenterTest, PutsTheFrameWhereAskedAndLeavesTheRest) {
    PaintedWindow window;
    ASSERT_TRUE(showPainted(window, QRect(20, 20, 40, 30)));

    const unsigned long before = pixel(window, 30, 25);
    ASSERT_TRUE(FramePresenter::system().present(window, filled({10, 8}, QColor(0, 0, 255)), {4, 6}));
    sent();
    EXPECT_EQ(pixel(window, 4, 6) & 0xffffffff, 0xff0000ffUL);
    EXPECT_EQ(pixel(window, 13, 13) & 0xffffffff, 0xff0000ffUL);
    EXPECT_EQ(pixel(window, 14, 6), pixel(window, 3, 6)) << "the put spilled to the right";
    EXPECT_EQ(pixel(window, 30, 25), before);

    // A second frame over the first, half transparent: stored premultiplied.
    ASSERT_TRUE(FramePresenter::system().present(window, filled({10, 8}, QColor(255, 0, 0, 128)), {4, 6}));
    sent();
    const unsigned long half = pixel(window, 8, 8) & 0xffffffff;
    EXPECT_EQ(half >> 24, 0x80UL);
    EXPECT_NEAR(double((half >> 16) & 0xff), 128.0, 1.0);
    EXPECT_EQ(half & 0xffff, 0UL);
}

TEST_F(X11FramePresenterTest, PutsLeaveTogetherWhenTheEventLoopNextLooksForWork) {
    PaintedWindow window;
    ASSERT_TRUE(showPainted(window, QRect(200, 20, 40, 30)));
    ASSERT_TRUE(FramePresenter::system().present(window, filled({2, 2}, QColor(0, 0, 255)), {2, 2}));
    ASSERT_TRUE(FramePresenter::system().present(window, filled({2, 2}, QColor(0, 255, 0)), {6, 2}));
    // Nothing else is sent: the loop's own pass takes both out.
    EXPECT_TRUE(waitUntil([&] {
        return (pixel(window, 2, 2) & 0xffffffff) == 0xff0000ffUL && (pixel(window, 6, 2) & 0xffffffff) == 0xff00ff00UL;
    }));
}

TEST_F(X11FramePresenterTest, AChildWidgetsFrameGoesToItsWindow) {
    PaintedWindow window;
    auto* child = new QWidget(&window);
    child->setGeometry(10, 10, 10, 10);
    ASSERT_TRUE(showPainted(window, QRect(80, 20, 40, 30)));
    ASSERT_TRUE(FramePresenter::system().present(*child, filled({2, 2}, QColor(0, 255, 0)), {12, 12}));
    sent();
    EXPECT_EQ(pixel(window, 12, 12) & 0xffffffff, 0xff00ff00UL);
}

TEST_F(X11FramePresenterTest, AWindowMadeAnewTakesFramesOnItsNewId) {
    PaintedWindow window;
    ASSERT_TRUE(showPainted(window, QRect(140, 20, 40, 30)));
    ASSERT_TRUE(FramePresenter::system().present(window, filled({2, 2}, QColor(0, 0, 255)), {5, 5}));

    // The same window, its native window made anew: a new id.
    const WId before = window.winId();
    window.hide();
    window.windowHandle()->destroy();
    window.show();
    ASSERT_NE(window.winId(), before);
    ASSERT_TRUE(painted(window));
    ASSERT_TRUE(FramePresenter::system().present(window, filled({2, 2}, QColor(0, 255, 0)), {5, 5}));
    sent();
    EXPECT_EQ(pixel(window, 5, 5) & 0xffffffff, 0xff00ff00UL);
}

// A kept frame, sent once, is shown by a copy as its put would show it, on
// any window of its kind and as often as asked; one let go shows no more,
// and frames of equal pixels are kept once.
TEST_F(X11FramePresenterTest, AKeptFrameShowsAsItsPutWould) {
    PaintedWindow window;
    PaintedWindow other;
    ASSERT_TRUE(showPainted(window, QRect(260, 20, 40, 30)));
    ASSERT_TRUE(showPainted(other, QRect(320, 20, 40, 30)));
    FramePresenter& presenter = FramePresenter::system();
    QImage gradient(6, 4, QImage::Format_ARGB32_Premultiplied);
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 6; ++px)
            gradient.setPixel(px, py, qPremultiply(qRgba(40 * px, 60 * py, 200, 100 + 30 * px)));

    ASSERT_TRUE(presenter.present(window, gradient, {2, 3}));
    sent();
    QList<unsigned long> put;
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 6; ++px)
            put.append(pixel(window, 2 + px, 3 + py));

    EXPECT_EQ(presenter.keep(window, gradient.convertToFormat(QImage::Format_RGB32)), 0u);
    const FramePresenter::Kept kept = presenter.keep(window, gradient);
    ASSERT_NE(kept, 0u);
    ASSERT_TRUE(presenter.present(window, filled({10, 10}, Qt::black), {0, 0}));
    ASSERT_TRUE(presenter.show(window, kept, {2, 3}));
    ASSERT_TRUE(presenter.show(other, kept, {2, 3}));
    sent();
    QList<unsigned long> copied;
    QList<unsigned long> copiedOther;
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 6; ++px) {
            copied.append(pixel(window, 2 + px, 3 + py));
            copiedOther.append(pixel(other, 2 + px, 3 + py));
        }
    EXPECT_EQ(copied, put);
    EXPECT_EQ(copiedOther, put);
    EXPECT_EQ(pixel(window, 8, 3) & 0xffffffff, 0xff000000UL) << "the copy spilled to the right";

    presenter.release(kept);
    EXPECT_FALSE(presenter.show(window, kept, {2, 3}));
    window.hide();
    EXPECT_EQ(presenter.keep(window, gradient), 0u) << "a window not shown takes none";

    KeptFrames frames(presenter);
    const FramePresenter::Kept first = frames.keep(other, gradient);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(frames.keep(other, gradient.copy()), first);
    EXPECT_NE(frames.keep(other, filled({6, 4}, Qt::red)), first);
    EXPECT_EQ(frames.size(), 2);
    frames.clear();
    EXPECT_FALSE(presenter.show(other, first, {0, 0}));

    // Past its limit the set starts over: what it held is let go.
    KeptFrames few(presenter, 2);
    const FramePresenter::Kept red = few.keep(other, filled({6, 4}, Qt::red));
    ASSERT_NE(few.keep(other, filled({6, 4}, Qt::green)), 0u);
    EXPECT_EQ(few.keep(other, filled({6, 4}, Qt::red)), red);
    ASSERT_NE(few.keep(other, filled({6, 4}, Qt::blue)), 0u);
    EXPECT_EQ(few.size(), 1);
    EXPECT_FALSE(presenter.show(other, red, {0, 0}));
}

// A layer's opacity fades it as the toolkit's painter at that opacity
// fades the same image: the server rounds each product its own way, one
// step at most.
TEST_F(X11FramePresenterTest, AComposedLayerFadesAsThePainterFadesItsImage) {
    PaintedWindow window;
    ASSERT_TRUE(showPainted(window, QRect(380, 20, 40, 30)));
    FramePresenter& presenter = FramePresenter::system();
    ASSERT_TRUE(presenter.composes(window));
    const QSize size(8, 4);
    QImage ground = filled(size, QColor(30, 60, 90));
    QImage glyph(size, QImage::Format_ARGB32_Premultiplied);
    for (int py = 0; py < size.height(); ++py)
        for (int px = 0; px < size.width(); ++px)
            glyph.setPixel(px, py, qPremultiply(qRgba(250, 240 - 20 * px, 30 * py, 32 * px + 15)));
    const FramePresenter::Kept under = presenter.keep(window, ground);
    const FramePresenter::Kept over = presenter.keep(window, glyph);
    ASSERT_NE(under, 0u);
    ASSERT_NE(over, 0u);
    for (const double opacity : {1.0, 0.75, 0.5, 0.3, 0.1, 1.0 / 256, 0.0}) {
        SCOPED_TRACE(opacity);
        const FramePresenter::Layer layers[] = {{under, {}}, {over, {1, 0}, opacity}};
        ASSERT_TRUE(presenter.compose(window, size + QSize(1, 0), layers, {2, 3}));
        sent();
        QImage painted(size + QSize(1, 0), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            p.drawImage(0, 0, ground);
            p.setOpacity(opacity);
            p.drawImage(1, 0, glyph);
        }
        int most = 0;
        for (int py = 0; py < painted.height(); ++py)
            for (int px = 0; px < painted.width(); ++px) {
                const QRgb want = painted.pixel(px, py);
                const auto got = QRgb(pixel(window, 2 + px, 3 + py));
                for (int shift = 0; shift < 32; shift += 8)
                    most = std::max(most, std::abs(int((want >> shift) & 0xff) - int((got >> shift) & 0xff)));
            }
        EXPECT_LE(most, 1);
    }
    presenter.release(under);
    presenter.release(over);
}

} // namespace
