#include "model/AppData.h"
#include "model/Json.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegion>

#include <csignal>
#include <cstdlib>
#include <optional>

#include "support/X11Client.h"

#include <X11/extensions/shape.h>

namespace {

// The built program on a desktop that openbox manages and nothing
// composites, over a window of another application filled with one colour:
// what the screen shows, read back from the server.
class RunTallyoUncomposited : public ::testing::Test {
protected:
    static constexpr unsigned long below = 0x3366CC;

    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || !hasTestWindowManager())
            GTEST_SKIP() << "needs TALLYO_BINARY and the openbox of tests/support/xvfb.sh --wm";
        ASSERT_TRUE(x.display);
        ASSERT_EQ(XGetSelectionOwner(x.display, x.atom("_NET_WM_CM_S0")), Window(None))
            << "a compositor already runs on the fixture's display";
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppData data;
        data.settings.onboarded = true;
        QFile f(dir.file("jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
        f.close();

        // Under the whole panel's area, at the top of its own stack.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = below;
        other = XCreateWindow(x.display, x.root, 0, 0, 1920, 1000, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x.display, other);
        XSync(x.display, False);
        ASSERT_TRUE(waitUntil([&] { return x.viewable(other); }));
    }

    void TearDown() override {
        if (compositor.state() != QProcess::NotRunning) {
            compositor.kill();
            compositor.waitForFinished(5000);
        }
        if (program.state() != QProcess::NotRunning) {
            ::kill(pid_t(program.processId()), SIGTERM);
            if (!program.waitForFinished(20000)) {
                program.kill();
                program.waitForFinished(5000);
            }
        }
        if (other) {
            XDestroyWindow(x.display, other);
            XSync(x.display, False);
        }
    }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dir.file("jorv.json"));
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // The program's notch panel among the root's children; 0 until shown.
    Window panel() const {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(x.display, x.root, &rootReturn, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                const auto pids = x.longs(children[i], "_NET_WM_PID", XA_CARDINAL);
                XWindowAttributes attributes;
                if (!pids.empty() && pids.front() == static_cast<unsigned long>(program.processId()) &&
                    XGetWindowAttributes(x.display, children[i], &attributes) &&
                    attributes.map_state == IsViewable && attributes.width == 1440)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    // A shown window of the program `width` wide, found however deep the
    // window manager put it; 0 until there is one.
    Window ownWindow(Window under, int width, int depth = 3) const {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (depth > 0 && XQueryTree(x.display, under, &rootReturn, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                const auto pids = x.longs(children[i], "_NET_WM_PID", XA_CARDINAL);
                XWindowAttributes attributes;
                if (!pids.empty() && pids.front() == static_cast<unsigned long>(program.processId()) &&
                    XGetWindowAttributes(x.display, children[i], &attributes) &&
                    attributes.map_state == IsViewable && attributes.width == width)
                    found = children[i];
                else
                    found = ownWindow(children[i], width, depth - 1);
            }
            if (children)
                XFree(children);
        }
        return found;
    }

    // The root's child that holds `w` (its frame when the window manager
    // framed it).
    Window topLevelOf(Window w) const {
        for (;;) {
            Window rootReturn = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(x.display, w, &rootReturn, &parent, &children, &count))
                return w;
            if (children)
                XFree(children);
            if (parent == x.root || parent == 0)
                return w;
            w = parent;
        }
    }

    // The panel's cut in screen coordinates; nullopt while it is whole.
    std::optional<QRegion> cut(Window w) const {
        int bounding = 0, clip = 0;
        int bx = 0, by = 0, cx = 0, cy = 0;
        unsigned bw = 0, bh = 0, cw = 0, ch = 0;
        if (!XShapeQueryExtents(x.display, w, &bounding, &bx, &by, &bw, &bh, &clip, &cx, &cy, &cw, &ch) ||
            !bounding)
            return std::nullopt;
        int count = 0;
        int ordering = 0;
        XRectangle* rects = XShapeGetRectangles(x.display, w, ShapeBounding, &count, &ordering);
        QRegion region;
        for (int i = 0; i < count; ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (rects)
            XFree(rects);
        int sx = 0;
        int sy = 0;
        Window child = 0;
        XTranslateCoordinates(x.display, w, x.root, 0, 0, &sx, &sy, &child);
        return region.translated(sx, sy);
    }

    // What the program's other windows (the mascot) cover above the one
    // below: each one's cut, or all of it when it is whole.
    QRegion othersAbove(Window panelWindow) const {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        QRegion region;
        if (XQueryTree(x.display, x.root, &rootReturn, &parent, &children, &count)) {
            bool above = false;
            for (unsigned int i = 0; i < count; ++i) {
                if (children[i] == other) {
                    above = true;
                    continue;
                }
                if (!above || children[i] == panelWindow || !x.viewable(children[i]))
                    continue;
                if (const std::optional<QRegion> shape = cut(children[i])) {
                    region += *shape;
                } else {
                    XWindowAttributes attributes;
                    XGetWindowAttributes(x.display, children[i], &attributes);
                    region += QRect(attributes.x, attributes.y, attributes.width, attributes.height);
                }
            }
            if (children)
                XFree(children);
        }
        return region;
    }

    // The screen as the server shows it.
    QImage screen() const {
        XImage* image = XGetImage(x.display, x.root, 0, 0, 1920, 1080, AllPlanes, ZPixmap);
        if (!image)
            return {};
        QImage pixels(1920, 1080, QImage::Format_RGB32);
        for (int py = 0; py < 1080; ++py) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(py));
            for (int px = 0; px < 1920; ++px)
                line[px] = QRgb(XGetPixel(image, px, py) & 0xffffff) | 0xff000000;
        }
        XDestroyImage(image);
        return pixels;
    }

    // Where in `area` (screen coordinates, outside `drawn`) the other
    // window's colour does not show; empty when it shows everywhere.
    static QRegion covered(const QImage& shot, const QRect& area, const QRegion& drawn) {
        QRegion wrong;
        for (int py = area.top(); py <= area.bottom(); ++py) {
            for (int px = area.left(); px <= area.right(); ++px) {
                if ((shot.pixel(px, py) & 0xffffff) != below && !drawn.contains(QPoint(px, py)))
                    wrong += QRect(px, py, 1, 1);
            }
        }
        return wrong;
    }

    static bool dark(QRgb pixel) { return qRed(pixel) < 48 && qGreen(pixel) < 48 && qBlue(pixel) < 48; }

    void save(const QImage& shot, const char* name) const {
        const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/uncomposited");
        QDir().mkpath(out);
        shot.save(out + "/" + name + ".png");
    }

    QString binary;
    TempDir dir;
    X11Client x;
    Window other = 0;
    QProcess program;
    QProcess compositor;
};

TEST_F(RunTallyoUncomposited, WhatLiesBelowShowsBesideTheNotchAndThePanelAsACompositorComesAndGoes) {
    // Away from the notch, so the panel stays closed until asked.
    x.moveTo(200, 1040);
    start();
    Window w = 0;
    ASSERT_TRUE(waitUntil([&] { return (w = panel()) != 0; }, 30000));
    // The whole 1440 × 900 panel is clear but for the notch at its top
    // centre: everywhere else, the window below shows.
    const QRect area(240, 0, 1440, 900);
    std::optional<QRegion> notch;
    QImage shot;
    const auto showsBelowBesides = [&] {
        notch = cut(w);
        if (!notch || notch->isEmpty())
            return false;
        shot = screen();
        return dark(shot.pixel(960, 4)) && covered(shot, area, *notch + othersAbove(w)).isEmpty();
    };
    const bool clear = waitUntil(showsBelowBesides, 30000);
    save(shot, "collapsed");
    ASSERT_TRUE(clear);
    const QRect closed = notch->boundingRect();
    EXPECT_LT(closed.width(), 700);
    EXPECT_LT(closed.height(), 120);
    EXPECT_EQ(closed.top(), 0);
    EXPECT_LE(std::abs(closed.center().x() - 960), 4);

    // Open: the panel shows its glass, opaque, with the window below at its
    // rounded corners and where its shadow would fall.
    x.moveTo(960, 200);
    x.type({XK_Shift_L, XK_Super_L, XK_v});
    std::optional<QRegion> open;
    const bool opened = waitUntil(
        [&] {
            // Once the spring has settled.
            const std::optional<QRegion> before = cut(w);
            waitUntil([] { return false; }, 300);
            open = cut(w);
            if (!open || open != before || open->boundingRect().height() < 300)
                return false;
            shot = screen();
            return covered(shot, area, *open + othersAbove(w)).isEmpty();
        },
        30000);
    save(shot, "open");
    ASSERT_TRUE(opened);
    const QRect body = open->boundingRect();
    for (const QPoint corner : {QPoint(body.left() + 1, body.bottom() - 1), QPoint(body.right() - 1, body.bottom() - 1)})
        EXPECT_EQ(shot.pixel(corner) & 0xffffff, below) << "a dark rounded corner at " << corner.x();
    EXPECT_EQ(shot.pixel(body.center().x(), body.bottom() + 8) & 0xffffff, below) << "a shadow below";
    EXPECT_TRUE(dark(shot.pixel(body.right() - 40, body.center().y()))) << "no glass on the open panel";

    // A compositor starts: the panel is whole again, for it to blend.
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(5000));
    EXPECT_TRUE(waitUntil([&] { return !cut(w).has_value(); }, 20000)) << "still cut under a compositor";

    // It stops: the panel is cut to what it draws again.
    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished(5000));
    std::optional<QRegion> again;
    EXPECT_TRUE(waitUntil([&] { return (again = cut(w)).has_value(); }, 20000)) << "left whole without one";
    if (again) {
        EXPECT_EQ(again->boundingRect(), body);
    }
}

} // namespace

namespace {

// Started again from the menu while it runs, the program showed nothing; it
// opens the notch, as an application presents its window.
TEST_F(RunTallyoUncomposited, ASecondStartOpensTheNotch) {
    // Away from the notch, so the panel stays closed until asked.
    x.moveTo(200, 1040);
    start();
    Window w = 0;
    ASSERT_TRUE(waitUntil([&] { return (w = panel()) != 0; }, 30000));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<QRegion> notch = cut(w);
            return notch && !notch->isEmpty() && notch->boundingRect().height() < 120;
        },
        30000));
    // What a menu's launcher runs: the program again, with nothing to open.
    QProcess second;
    second.setProcessEnvironment(program.processEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(binary, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    std::optional<QRegion> open;
    const bool opened = waitUntil(
        [&] {
            // Once the spring has settled.
            const std::optional<QRegion> before = cut(w);
            waitUntil([] { return false; }, 300);
            open = cut(w);
            return open && open == before && open->boundingRect().height() >= 300;
        },
        10000);
    save(screen(), "second-start");
    EXPECT_TRUE(opened) << "the notch stayed closed";
    ASSERT_EQ(program.state(), QProcess::Running);
}

TEST_F(RunTallyoUncomposited, TheQuickCaptureBarShowsTheWindowBelowAroundItsRoundedCard) {
    // Unmanaged, the other window would stay above the bar the window
    // manager stacks; at the bottom it lies below every window.
    XLowerWindow(x.display, other);
    XSync(x.display, False);
    x.moveTo(960, 600);
    start();
    ASSERT_TRUE(waitUntil([&] { return panel() != 0; }, 30000));
    // The hot keys are taken a moment after the notch shows.
    Window bar = 0;
    for (int attempt = 0; attempt < 6 && !bar; ++attempt) {
        x.type({XK_Shift_L, XK_Super_L, XK_space});
        waitUntil([&] { return (bar = ownWindow(x.root, 640)) != 0; }, 5000);
    }
    ASSERT_NE(bar, Window(0)) << "the bar never showed";
    std::optional<QRegion> card;
    QImage shot;
    QRect frame;
    const bool shown = waitUntil(
        [&] {
            if (!bar)
                bar = ownWindow(x.root, 640);
            if (!bar)
                return false;
            card = cut(bar);
            if (!card || card->isEmpty())
                return false;
            int sx = 0;
            int sy = 0;
            Window child = 0;
            XTranslateCoordinates(x.display, bar, x.root, 0, 0, &sx, &sy, &child);
            frame = QRect(sx, sy, 640, 600);
            shot = screen();
            // Once drawn: its card dark, opaque glass.
            const QRect box = card->boundingRect();
            return dark(shot.pixel(box.left() + 8, box.center().y())) &&
                   covered(shot, frame, *card + othersAbove(topLevelOf(bar))).isEmpty();
        },
        30000);
    save(shot, "quick-capture");
    ASSERT_TRUE(shown) << "the bar's clear pixels do not show the window below (bar " << bar << ", cut "
                       << (card ? card->rectCount() : -1) << ")";
    const QRect box = card->boundingRect();
    EXPECT_LT(box.width(), 640);
    EXPECT_LT(box.height(), 600);
    for (const QPoint corner : {box.topLeft() + QPoint(1, 1), box.topRight() + QPoint(-1, 1),
                                box.bottomLeft() + QPoint(1, -1), box.bottomRight() + QPoint(-1, -1)})
        EXPECT_EQ(shot.pixel(corner) & 0xffffff, below)
            << "a dark rounded corner at " << corner.x() << ", " << corner.y();
}

} // namespace
