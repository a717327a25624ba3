#include "StoreHarness.h"
#include "capture_bar/QuickCaptureController.h"
#include "support/ListeningTerminal.h"
#include "support/QtPrinters.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "platform/Camera.h"
#include "studio/CameraBubble.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QStringList>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib's macros clash with what comes before.
#include "support/X11Client.h"
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

namespace {

// The built program on a Wayland session (tests/support/with-weston.sh):
// weston with XWayland, input made through the compositor's seat.
class RunTallyoWayland : public ::testing::Test {
protected:
    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || qEnvironmentVariable("TALLYO_TEST_WAYLAND") != u"1")
            GTEST_SKIP() << "needs TALLYO_BINARY and the weston of tests/support/with-weston.sh";
        seat = XOpenDisplay(qEnvironmentVariable("TALLYO_TEST_SEAT_DISPLAY").toLocal8Bit().constData());
        ASSERT_TRUE(seat);
        ASSERT_TRUE(x.display);
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppData data;
        data.settings.onboarded = true;
        QFile f(dir.file("jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));
    }
    void TearDown() override {
        if (HasFailure())
            shoot("failed");
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (user.state() != QProcess::NotRunning) {
            user.terminate();
            if (!user.waitForFinished(3000))
                user.kill();
        }
        if (seat)
            XCloseDisplay(seat);
    }

    // What the compositor shows, for a look at a failure.
    void shoot(const QString& name) {
        const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/wayland");
        QDir().mkpath(out);
        QProcess::execute("import", {"-display", qEnvironmentVariable("TALLYO_TEST_SEAT_DISPLAY"), "-window",
                                     "root", out + "/" + name + ".png"});
    }

    // The program's top-level window of the panel, cut to what it draws.
    Window panel(unsigned long pid) const {
        for (const Window top : x.children(x.root)) {
            if (ours(top, pid) && x.viewable(top) && title(top) == u"tallyo")
                return top;
        }
        return 0;
    }

    bool ours(Window w, unsigned long pid) const {
        const auto pids = x.longs(w, "_NET_WM_PID", XA_CARDINAL);
        return !pids.empty() && pids.front() == pid;
    }
    QString title(Window w) const {
        char* name = nullptr;
        QString text;
        if (XFetchName(x.display, w, &name) && name) {
            text = QString::fromLocal8Bit(name);
            XFree(name);
        }
        return text;
    }
    // Our window `top` holds: itself, or the client inside a frame the
    // compositor's window manager put around it; 0 for none.
    Window ourClient(Window top, unsigned long pid) const {
        if (ours(top, pid))
            return top;
        for (const Window child : x.children(top))
            if (ours(child, pid))
                return child;
        return 0;
    }
    // The mascot's window while it is shown, framed or not; 0 otherwise.
    Window mascot(unsigned long pid) const {
        for (const Window top : x.children(x.root)) {
            const Window client = ourClient(top, pid);
            if (client && x.viewable(top) && x.viewable(client) && title(client) == u"Jorv")
                return client;
        }
        return 0;
    }
    // Our shown windows other than the notch panel and the mascot, or either
    // of those in a frame of the compositor's: boxes a user would see.
    std::vector<std::string> strays(unsigned long pid) const {
        std::vector<std::string> found;
        for (const Window top : x.children(x.root)) {
            const Window client = ourClient(top, pid);
            if (!client || !x.viewable(top))
                continue;
            XWindowAttributes a;
            XGetWindowAttributes(x.display, top, &a);
            const QString what = QStringLiteral("\"%1\" %2x%3+%4+%5")
                                     .arg(title(client))
                                     .arg(a.width)
                                     .arg(a.height)
                                     .arg(a.x)
                                     .arg(a.y);
            if (client != top)
                found.push_back(QString(what + QStringLiteral(" framed by the compositor")).toStdString());
            else if (title(client) != u"tallyo" && title(client) != u"Jorv")
                found.push_back(what.toStdString());
        }
        return found;
    }

    // Whether the compositor shows the panel's dark colour at (px, py) of
    // the output, where the desktop's light background is otherwise.
    bool darkAt(int px, int py) const {
        XImage* image = XGetImage(seat, DefaultRootWindow(seat), px, py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = int((pixel >> 16) & 0xff);
        const int g = int((pixel >> 8) & 0xff);
        const int b = int(pixel & 0xff);
        return r + g + b < 3 * 50;
    }

    // Input through the compositor's seat, as a user makes it.
    // Weston's X11 back-end may take the outer pointer's moves as relative
    // ones: going by the far corners first lands on (px, py) either way.
    // From there on the two pointers agree, and moveTo() goes straight.
    void pointTo(int px, int py) const {
        for (const QPoint& p : {QPoint(1919, 1079), QPoint(0, 0), QPoint(px, py)})
            moveTo(p.x(), p.y());
    }
    void moveTo(int px, int py) const {
        XWarpPointer(seat, None, DefaultRootWindow(seat), 0, 0, 0, 0, px, py);
        XSync(seat, False);
        waitUntil([] { return false; }, 50);
    }

    // Weston may take some of the seat's moves as relative ones: steered
    // until XWayland has the pointer at `target` (over a window of ours).
    bool steerTo(const QPoint& target) const {
        return waitUntil(
            [&] {
                const QPoint off = target - pointerOn(x.display);
                if (off.isNull())
                    return true;
                const QPoint to = pointerOn(seat) + off;
                moveTo(to.x(), to.y());
                return false;
            },
            5000);
    }

    // Keys typed on the seat's keyboard, one after another.
    void typeOnSeat(const QString& keys) const {
        for (const QString& name : keys.split(u' ')) {
            const KeyCode code = XKeysymToKeycode(seat, XStringToKeysym(name.toLatin1().constData()));
            XTestFakeKeyEvent(seat, code, True, CurrentTime);
            XTestFakeKeyEvent(seat, code, False, CurrentTime);
        }
        XSync(seat, False);
    }
    // Where XWayland shows the panel's window (cut to what it draws).
    QRect panelFrame(unsigned long pid) const {
        const Window w = panel(pid);
        XWindowAttributes a;
        if (!w || !XGetWindowAttributes(x.display, w, &a))
            return {};
        return {a.x, a.y, a.width, a.height};
    }

    // The user's window (a native Wayland client), focused as it shows.
    void startUser() {
        user.setProcessChannelMode(QProcess::SeparateChannels);
        user.start("stdbuf", {"-oL", "weston-eventdemo", "--title=user", "--log-key", "--log-focus"});
        ASSERT_TRUE(user.waitForStarted(5000));
        ASSERT_TRUE(hears("focus x:", 10000)) << "the user's window got no keyboard";
    }
    // Whether the user's window logs `what` (since `heard` was cleared).
    bool hears(const QByteArray& what, int timeoutMs) {
        return waitUntil(
            [&] {
                heard += user.readAllStandardOutput();
                return heard.contains(what);
            },
            timeoutMs);
    }

    // The program started on the data file of SetUp(), once its notch is
    // drawn.
    // The program started on the data file of SetUp(); the platform is the
    // program's own choice.
    void launch(QProcess::ProcessChannelMode channels) {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dir.file("jorv.json"));
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(channels);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
        pid = static_cast<unsigned long>(program.processId());
    }

    void start() {
        ASSERT_NO_FATAL_FAILURE(launch(QProcess::ForwardedChannels));
        ASSERT_TRUE(waitUntil([&] { return panel(pid) != 0; }, 30000)) << "no notch";
        pointTo(300, 900);
        int step = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (++step % 50 == 0)
                    moveTo(300 + (step / 50) % 2, 900);
                return darkAt(960, 8);
            },
            15000))
            << "no notch drawn";
    }
    // The command a desktop shortcut runs.
    bool action(const char* name) const {
        QProcess command;
        command.setProcessEnvironment(env);
        command.start(binary, {"--action", name});
        return command.waitForFinished(20000) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    }
    // A shown window of ours that `match` takes and the child of the root
    // that holds it (a frame of the compositor's, or itself); zeros for none.
    std::pair<Window, Window> shownWindow(const std::function<bool(Window)>& match) const {
        for (const Window top : x.children(x.root)) {
            const Window client = ourClient(top, pid);
            if (client && x.viewable(top) && x.viewable(client) && match(client))
                return {client, top};
        }
        return {0, 0};
    }
    std::pair<Window, Window> captureBar() const {
        return shownWindow([&](Window w) { return title(w) == u"tallyo quick capture"; });
    }
    QRect onRoot(Window w) const {
        XWindowAttributes a;
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        if (!w || !XGetWindowAttributes(x.display, w, &a) ||
            !XTranslateCoordinates(x.display, w, x.root, 0, 0, &rootX, &rootY, &child))
            return {};
        return {rootX, rootY, a.width, a.height};
    }
    // Of the (nearly) opaque pixels of `w`'s own content, the share the
    // compositor shows where XWayland has the window, blended over whatever
    // lies below: 1 when nothing covers it and it is shown where X says; -1
    // when nothing of it can be read.
    double shownShare(Window w) const {
        // Only what lies on the output can be compared.
        const QRect whole = onRoot(w);
        const QRect r = whole & QRect(0, 0, 1920, 1080);
        if (r.isEmpty())
            return -1;
        // A window that goes meanwhile fails the read, no more.
        XSync(x.display, False);
        auto* handler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        XImage* own = XGetImage(x.display, w, r.x() - whole.x(), r.y() - whole.y(), unsigned(r.width()),
                                unsigned(r.height()), AllPlanes, ZPixmap);
        XSync(x.display, False);
        XSetErrorHandler(handler);
        XImage* shown = XGetImage(seat, DefaultRootWindow(seat), r.x(), r.y(), unsigned(r.width()),
                                  unsigned(r.height()), AllPlanes, ZPixmap);
        int opaque = 0;
        int same = 0;
        if (own && shown) {
            for (int py = 2; py < r.height(); py += 5) {
                for (int px = 2; px < r.width(); px += 5) {
                    // Premultiplied: what lies below adds up to 255 - alpha.
                    const unsigned long mine = XGetPixel(own, px, py);
                    const int below = own->depth == 32 ? 255 - int(mine >> 24) : 0;
                    if (below > 0x20)
                        continue;
                    ++opaque;
                    const unsigned long there = XGetPixel(shown, px, py);
                    bool close = true;
                    for (int shift : {0, 8, 16}) {
                        const int off = int((there >> shift) & 0xff) - int((mine >> shift) & 0xff);
                        close = close && off >= -4 && off <= below + 4;
                    }
                    same += close;
                }
            }
        }
        if (own)
            XDestroyImage(own);
        if (shown)
            XDestroyImage(shown);
        return opaque ? double(same) / opaque : -1;
    }
    QStringList savedTasks() const {
        QStringList titles;
        QFile f(dir.file("jorv.json"));
        if (f.open(QIODevice::ReadOnly))
            for (const JorvTask& task : fromJson<AppData>(json::decodeDocument(f.readAll())).tasks)
                titles << task.title;
        return titles;
    }

    QString binary;
    TempDir dir;
    QProcess program;
    QProcessEnvironment env;
    unsigned long pid = 0;
    QProcess user;
    QByteArray heard;
    X11Client x; // XWayland
    Display* seat = nullptr;
};

TEST_F(RunTallyoWayland, TheNotchShowsAtTheTopCentreHoverOpensItAndItQuitsCleanly) {
    ASSERT_NO_FATAL_FAILURE(launch(QProcess::SeparateChannels));

    // The notch at the top centre of the 1920-wide output, its window no
    // larger than the notch: the compositor sends the window all clicks.
    Window w = 0;
    ASSERT_TRUE(waitUntil([&] { return (w = panel(pid)) != 0; }, 30000));
    int rootX = -1;
    int rootY = -1;
    Window child = 0;
    XWindowAttributes a;
    ASSERT_TRUE(waitUntil(
        [&] {
            XGetWindowAttributes(x.display, w, &a);
            return a.height < 100;
        },
        15000))
        << "the collapsed notch's window is " << a.width << "x" << a.height;
    XTranslateCoordinates(x.display, w, x.root, 0, 0, &rootX, &rootY, &child);
    EXPECT_NEAR(rootX + a.width / 2, 1920 / 2, 2);
    EXPECT_EQ(rootY, 0);
    EXPECT_LT(a.width, 1000);
    // Collapsed, the notch is drawn at the top centre and nothing below it.
    // This weston shows a newly mapped unmanaged window only on its next
    // repaint of the output, which nothing else asks for on an idle desktop:
    // the pointer, resting far from the notch, moves now and then as a
    // user's would.
    pointTo(300, 900);
    int nudge = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (++nudge % 50 == 0)
                moveTo(300 + (nudge / 50) % 2, 900);
            return darkAt(960, 8);
        },
        15000))
        << "no notch drawn";
    EXPECT_FALSE(darkAt(960, 300));
    EXPECT_FALSE(darkAt(500, 8)) << "only the notch is drawn along the top";

    // The cat shows beside the notch, where it was put, with nothing of the
    // compositor's around it.
    Window cat = 0;
    ASSERT_TRUE(waitUntil([&] { return (cat = mascot(pid)) != 0; }, 15000)) << "the mascot did not show";
    EXPECT_EQ(strays(pid), std::vector<std::string>());
    XTranslateCoordinates(x.display, cat, x.root, 0, 0, &rootX, &rootY, &child);
    EXPECT_LT(rootY, 40) << "the mascot is not beside the notch";
    EXPECT_GT(rootX, (1920 - 1440) / 2);
    EXPECT_LT(rootX, (1920 + 1440) / 2);

    // The command a desktop shortcut runs opens the panel on the Clipboard
    // tab and, again, closes it (the pointer rests far from the notch).
    pointTo(300, 900);
    auto action = [&](const char* name) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.start(binary, {"--action", name});
        return command.waitForFinished(20000) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    };
    ASSERT_TRUE(action("clipboard"));
    EXPECT_TRUE(waitUntil([&] { return darkAt(960, 300); }, 15000)) << "the action did not open the panel";
    shoot("clipboard");
    ASSERT_TRUE(action("clipboard"));
    EXPECT_TRUE(waitUntil([&] { return !darkAt(960, 300); }, 15000)) << "the action did not close the panel";

    // Hover opens the panel. The pointer comes from beside the notch, again
    // while the program may still be starting.
    int step = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Not while it opens: the way by the corners leaves the panel,
            // which closes it.
            if (step++ % 100 == 0 && !darkAt(960, 300)) {
                pointTo(960, 8);
            }
            return darkAt(960, 300) && darkAt(700, 100);
        },
        20000))
        << "hover did not open the panel";

    shoot("expanded");
    // While the panel opens the cat fades out; nothing but the panel (and
    // the fading cat) shows meanwhile or after.
    EXPECT_EQ(strays(pid), std::vector<std::string>());
    EXPECT_TRUE(waitUntil([&] { return mascot(pid) == 0; }, 15000)) << "the mascot stays over the open panel";
    EXPECT_EQ(strays(pid), std::vector<std::string>());

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    QFile f(dir.file("jorv.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const AppData saved = fromJson<AppData>(json::decodeDocument(f.readAll()));
    EXPECT_TRUE(saved.settings.onboarded) << "the data file was saved whole";

    // The limits of the session were logged once.
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(err.count("Wayland session: running through XWayland"), 1) << err.constData();
}

// Weston with its shell's panel where it puts it by default, along the top
// edge, in a layer above every X11 window and taking the pointer there: the
// notch sits below the panel, hover opens it, and the start-up line says why.
class WestonTopPanel : public RunTallyoWayland {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TALLYO_WESTON_PANEL") != u"top")
            GTEST_SKIP() << "needs tests/support/with-weston.sh with TALLYO_WESTON_PANEL=top";
        RunTallyoWayland::SetUp();
    }
};

TEST_F(WestonTopPanel, TheNotchSitsBelowThePanelAndHoverOpensIt) {
    ASSERT_NO_FATAL_FAILURE(launch(QProcess::SeparateChannels));
    Window w = 0;
    ASSERT_TRUE(waitUntil([&] { return (w = panel(pid)) != 0; }, 30000)) << "no notch";
    int rootX = -1;
    int rootY = -1;
    Window child = 0;
    XTranslateCoordinates(x.display, w, x.root, 0, 0, &rootX, &rootY, &child);
    // weston 10's panel is 32 pixels high.
    EXPECT_EQ(rootY, 32) << "the notch is not right below the panel";
    pointTo(300, 900);
    int nudge = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (++nudge % 50 == 0)
                moveTo(300 + (nudge / 50) % 2, 900);
            return darkAt(960, 40);
        },
        15000))
        << "no notch drawn below the panel";
    shoot("top-panel");

    int step = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (step++ % 100 == 0 && !darkAt(960, 330))
                pointTo(960, 40);
            return darkAt(960, 330) && darkAt(700, 130);
        },
        20000))
        << "hover below the panel did not open the notch";
    shoot("top-panel-open");

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    const QByteArray err = program.readAllStandardError();
    EXPECT_EQ(err.count("weston: its shell's panel is along the top of the screen ("), 1) << err.constData();
    EXPECT_EQ(err.count("panel-position=bottom (or none) in the [shell] section of weston.ini"), 1)
        << err.constData();
}

// Weston gives the keyboard only to windows it manages: a click into the
// open panel's field takes it there all the same, the task typed is saved,
// and closing the panel gives the keyboard back to the user's window.
TEST_F(RunTallyoWayland, ATaskTypedIntoTheOpenPanelIsSaved) {
    ASSERT_NO_FATAL_FAILURE(startUser());

    ASSERT_NO_FATAL_FAILURE(launch(QProcess::ForwardedChannels));
    ASSERT_TRUE(waitUntil([&] { return panel(pid) != 0; }, 30000)) << "no notch";

    // The notch drawn (see the test above), then hover opens the panel: the
    // pointer on the notch, moving a little there as a hand does.
    pointTo(300, 900);
    int step = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (++step % 50 == 0)
                moveTo(300 + (step / 50) % 2, 900);
            return darkAt(960, 8);
        },
        15000))
        << "no notch drawn";
    step = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (step++ % 20 == 0)
                moveTo(960 + (step / 20) % 2, 8);
            return darkAt(960, 300) && darkAt(700, 100);
        },
        20000))
        << "hover did not open the panel";
    // The Today page's field, along the open panel's bottom, on its left,
    // once the panel and its window (cut to it) have grown to their size and
    // stay so. Under load the growing panel can stall for a while on a frame
    // that looks like rest: the field is looked for again before each click.
    QRect frame;
    auto comeToRest = [&] {
        Stillness<std::pair<QRect, QByteArray>> rest;
        return waitUntil(
            [&] {
                frame = panelFrame(pid);
                QByteArray now;
                if (frame.height() > 400) {
                    if (XImage* image = XGetImage(seat, DefaultRootWindow(seat), frame.left(), frame.bottom() - 100,
                                                  unsigned(frame.width() * 2 / 3), 100, AllPlanes, ZPixmap)) {
                        now = QByteArray(image->data, image->bytes_per_line * image->height);
                        XDestroyImage(image);
                    }
                }
                return rest.sample({frame, now}) && !now.isEmpty();
            },
            15000);
    };
    bool lost = false;
    for (int click = 0; click < 3 && !lost; ++click) {
        ASSERT_TRUE(comeToRest()) << "the panel did not come to rest: " << frame.width() << "x" << frame.height();
        const QPoint field(frame.left() + frame.width() / 3, frame.bottom() - 70);
        ASSERT_TRUE(steerTo(field)) << "the pointer did not reach the field";
        heard.clear();
        // Under load the first click can also come before the panel takes
        // clicks.
        XTestFakeButtonEvent(seat, 1, True, CurrentTime);
        XTestFakeButtonEvent(seat, 1, False, CurrentTime);
        XSync(seat, False);
        lost = hears("focus lost", 5000);
    }
    ASSERT_TRUE(lost) << "the user's window kept the keyboard";
    typeOnSeat("b u y space e g g s Return");
    shoot("typed");
    auto savedTasks = [&] {
        QStringList titles;
        QFile f(dir.file("jorv.json"));
        if (f.open(QIODevice::ReadOnly))
            for (const JorvTask& task : fromJson<AppData>(json::decodeDocument(f.readAll())).tasks)
                titles << task.title;
        return titles;
    };
    EXPECT_TRUE(waitUntil([&] { return savedTasks().contains("buy eggs"); }, 10000))
        << "saved: " << savedTasks().join(", ").toStdString();

    heard.clear();
    typeOnSeat("Escape");
    ASSERT_TRUE(waitUntil([&] { return !darkAt(960, 300); }, 10000)) << "Escape did not close the panel";
    ASSERT_TRUE(hears("focus x:", 5000)) << "the keyboard did not come back to the user's window";
    typeOnSeat("z");
    EXPECT_TRUE(hears("unicode: 122, state: pressed", 3000)) << "the keys went elsewhere";
}

// The quick-capture bar opens where it does on X11, centred across the
// output, with nothing of the compositor's around it, and above the panel
// that is open meanwhile; it takes the keyboard from the panel's field.
TEST_F(RunTallyoWayland, TheCaptureBarOpensUnframedAtTheCentreAboveTheOpenPanel) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(action("clipboard"));
    ASSERT_TRUE(waitUntil([&] { return darkAt(960, 300); }, 15000)) << "the action did not open the panel";
    ASSERT_TRUE(action("quick-capture"));
    std::pair<Window, Window> bar;
    ASSERT_TRUE(waitUntil([&] { return (bar = captureBar()).first != 0; }, 15000)) << "no capture bar";
    // At rest: the same place twice running, the compositor showing it.
    QRect r;
    QRect before;
    double share = 0;
    waitUntil(
        [&] {
            r = onRoot(bar.first);
            share = shownShare(bar.first);
            return r == std::exchange(before, r) && share > 0.95;
        },
        10000);
    shoot("capture-bar");
    EXPECT_EQ(bar.second, bar.first) << "framed by the compositor: the frame is " << onRoot(bar.second).width()
                                     << "x" << onRoot(bar.second).height();
    const QRectF whole = QuickCaptureController::placement(QRectF(0, 0, 1920, 1080),
                                                           QuickCaptureController::panelWidth,
                                                           QuickCaptureController::panelHeight);
    EXPECT_NEAR(r.center().x(), 960, 3) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_NEAR(r.y(), whole.y(), 3) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_TRUE(darkAt(960, 120)) << "the panel closed";
    EXPECT_GT(share, 0.95) << "the compositor shows something else where the bar is";
    // The bar, not the panel below, takes the pointer: dragged by its card's
    // ground, it follows.
    const QPoint grip(r.right() - 100, r.top() + 15);
    ASSERT_TRUE(steerTo(grip)) << "the pointer did not reach the bar";
    XTestFakeButtonEvent(seat, 1, True, CurrentTime);
    XSync(seat, False);
    for (int step = 1; step <= 10; ++step)
        moveTo(grip.x() + 5 * step, grip.y() + 5 * step);
    XTestFakeButtonEvent(seat, 1, False, CurrentTime);
    XSync(seat, False);
    QRect dragged;
    EXPECT_TRUE(waitUntil([&] { return (dragged = onRoot(bar.first)).topLeft() == r.topLeft() + QPoint(50, 50); },
                          5000))
        << "dragged to " << dragged.x() << "," << dragged.y() << " from " << r.x() << "," << r.y();
    EXPECT_TRUE(waitUntil([&] { return shownShare(bar.first) > 0.95; }, 5000))
        << "the compositor does not show the bar where it was dragged";
    // The open panel's field had the keyboard: the bar has it now.
    typeOnSeat("t e a Return");
    EXPECT_TRUE(waitUntil([&] { return savedTasks().contains("tea"); }, 10000))
        << "saved: " << savedTasks().join(", ").toStdString();
}

// The bar takes the keyboard from the user's window as it opens: a task
// typed is saved, and the keyboard goes back as the bar closes.
TEST_F(RunTallyoWayland, ATaskTypedIntoTheCaptureBarIsSaved) {
    ASSERT_NO_FATAL_FAILURE(startUser());
    ASSERT_NO_FATAL_FAILURE(start());
    heard.clear();
    ASSERT_TRUE(action("quick-capture"));
    ASSERT_TRUE(waitUntil([&] { return captureBar().first != 0; }, 15000)) << "no capture bar";
    ASSERT_TRUE(hears("focus lost", 5000)) << "the user's window kept the keyboard";
    heard.clear();
    typeOnSeat("b u y space m i l k Return");
    shoot("capture-typed");
    EXPECT_TRUE(waitUntil([&] { return savedTasks().contains("buy milk"); }, 10000))
        << "saved: " << savedTasks().join(", ").toStdString();
    if (captureBar().first)
        typeOnSeat("Escape");
    EXPECT_TRUE(waitUntil([&] { return captureBar().first == 0; }, 10000)) << "the bar stays";
    ASSERT_TRUE(hears("focus x:", 5000)) << "the keyboard did not come back to the user's window";
}

// A click into the user's window takes the keyboard there: the bar closes,
// as it does where its window is managed, and the keys reach that window.
TEST_F(RunTallyoWayland, AClickIntoAnotherWindowClosesTheCaptureBar) {
    ASSERT_NO_FATAL_FAILURE(startUser());
    ASSERT_NO_FATAL_FAILURE(start());
    // The red square the user's window draws, as the compositor shows it.
    QRect red;
    if (XImage* image = XGetImage(seat, DefaultRootWindow(seat), 0, 0, 1920, 1080, AllPlanes, ZPixmap)) {
        for (int py = 0; py < 1080; py += 4)
            for (int px = 0; px < 1920; px += 4)
                if ((XGetPixel(image, px, py) & 0xffffff) == 0xff0000)
                    red |= QRect(px, py, 1, 1);
        XDestroyImage(image);
    }
    ASSERT_FALSE(red.isEmpty()) << "the user's window is not shown";
    heard.clear();
    ASSERT_TRUE(action("quick-capture"));
    ASSERT_TRUE(waitUntil([&] { return captureBar().first != 0; }, 15000)) << "no capture bar";
    ASSERT_TRUE(hears("focus lost", 5000)) << "the user's window kept the keyboard";
    heard.clear();
    pointTo(red.center().x(), red.center().y());
    XTestFakeButtonEvent(seat, 1, True, CurrentTime);
    XTestFakeButtonEvent(seat, 1, False, CurrentTime);
    XSync(seat, False);
    ASSERT_TRUE(hears("focus x:", 5000)) << "the click did not give the user's window the keyboard";
    EXPECT_TRUE(waitUntil([&] { return captureBar().first == 0; }, 5000)) << "the bar stays open";
    typeOnSeat("z");
    EXPECT_TRUE(hears("unicode: 122, state: pressed", 3000)) << "the keys went elsewhere";
}

// The recording's countdown dims the whole output from its top left, with
// nothing of the compositor's around it.
TEST_F(RunTallyoWayland, TheCountdownCoversTheOutputUnframed) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(action("record"));
    std::pair<Window, Window> countdown;
    ASSERT_TRUE(waitUntil(
        [&] {
            countdown = shownWindow([&](Window w) { return onRoot(w).width() > 1000; });
            return countdown.first != 0;
        },
        10000))
        << "no countdown";
    // Drawn and shown within the three seconds it counts.
    double share = 0;
    waitUntil([&] { return (share = shownShare(countdown.first)) > 0.95; }, 2000);
    const QRect r = onRoot(countdown.first);
    shoot("countdown");
    EXPECT_EQ(countdown.second, countdown.first) << "framed by the compositor: the frame is "
                                                 << onRoot(countdown.second).width() << "x"
                                                 << onRoot(countdown.second).height();
    EXPECT_EQ(r, QRect(0, 0, 1920, 1080)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_GT(share, 0.95) << "the compositor shows something else where the countdown is";
}

// The recording's camera bubble (of this process, over a test camera) shows
// where it is put, in the screen's bottom left corner, with nothing of the
// compositor's around it.
TEST_F(RunTallyoWayland, TheCameraBubbleShowsUnframedWhereItIsPut) {
    pid = static_cast<unsigned long>(QCoreApplication::applicationPid());
    const std::unique_ptr<Camera> camera = Camera::withSource(QStringLiteral("videotestsrc"));
    CameraBubble bubble(camera.get());
    CaptureSource::Target target;
    target.screen = target.visibleScreen = QRectF(0, 0, 1920, 1080);
    bubble.show(QString(), target, 210);
    ASSERT_TRUE(bubble.panel()) << "no camera";
    const Window own = Window(bubble.panel()->winId());
    std::pair<Window, Window> shown;
    ASSERT_TRUE(waitUntil([&] { return (shown = shownWindow([&](Window w) { return w == own; })).first != 0; },
                          10000))
        << "no bubble";
    double share = 0;
    waitUntil([&] { return (share = shownShare(own)) > 0.95; }, 10000);
    shoot("camera-bubble");
    EXPECT_EQ(shown.second, shown.first) << "framed by the compositor: the frame is "
                                         << onRoot(shown.second).width() << "x" << onRoot(shown.second).height();
    EXPECT_EQ(onRoot(own), CameraBubble::placement(target.visibleScreen, 210, std::nullopt).toRect());
    EXPECT_GT(share, 0.95) << "the compositor shows something else where the bubble is";
}

// A terminal has the keyboard; the capture bar takes it as it opens and, as
// it closes on Return or on Escape, gives it back: the keys typed next are
// the terminal's.
TEST_F(RunTallyoWayland, KeysTypedAfterTheCaptureBarClosesReachTheTerminal) {
    ASSERT_NO_FATAL_FAILURE(start());
    ListeningTerminal terminal(dir.file("received"));
    ASSERT_TRUE(terminal.started());
    // Weston gives the terminal the keyboard as it shows.
    bool ready = false;
    for (int i = 0; i < 10 && !ready; ++i) {
        typeOnSeat("r e a d y Return");
        ready = waitUntil([&] { return terminal.heard().contains("ready"); }, 1000);
    }
    ASSERT_TRUE(ready) << "the terminal got no keyboard";

    const struct {
        const char* task;
        const char* closeKey;
        const char* after;
        const char* afterKeys;
    } cases[] = {
        {"b u y space m i l k", "Return", "afterreturn", "a f t e r r e t u r n Return"},
        {"t e a", "Escape", "afterescape", "a f t e r e s c a p e Return"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeKey);
        ASSERT_TRUE(action("quick-capture"));
        ASSERT_TRUE(waitUntil([&] { return captureBar().first != 0; }, 15000)) << "no capture bar";
        // The bar has the keyboard once X's focus is on its holder.
        ASSERT_TRUE(waitUntil(
            [&] {
                Window focused = 0;
                int revert = 0;
                XGetInputFocus(x.display, &focused, &revert);
                return focused != None && focused != PointerRoot;
            },
            5000))
            << "the bar did not take the keyboard";
        typeOnSeat(QLatin1StringView(c.task) + u' ' + QLatin1StringView(c.closeKey));
        ASSERT_TRUE(waitUntil([&] { return captureBar().first == 0; }, 10000)) << "the bar stays";
        // Weston gives the keyboard back as its close animation of the window
        // that held it ends, which this rig draws only at a later repaint
        // (a second or two): the word is typed again, on a line of its own,
        // until it arrives.
        bool arrived = false;
        for (int i = 0; i < 8 && !arrived; ++i) {
            typeOnSeat(QLatin1StringView(c.afterKeys));
            arrived = waitUntil([&] { return terminal.heard().contains(QLatin1StringView(c.after)); }, 1000);
        }
        EXPECT_TRUE(arrived) << "the terminal heard: " << terminal.heard().join(", ").toStdString();
        EXPECT_FALSE(savedTasks().contains(QLatin1StringView(c.after))) << "the typing was saved as a task";
        if (HasFailure())
            return;
    }
    shoot("typed-after-the-bar");
    EXPECT_TRUE(savedTasks().contains("buy milk")) << "saved: " << savedTasks().join(", ").toStdString();
    EXPECT_FALSE(savedTasks().contains("tea")) << "saved: " << savedTasks().join(", ").toStdString();
}

} // namespace
