#include "StoreHarness.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "support/ListeningTerminal.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib's macros clash with what comes before.
#include "support/X11Client.h"

namespace {

std::string text(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}
std::string text(const QPoint& p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()).toStdString();
}

// The built program on GNOME's compositor, mutter, headless
// (tests/support/with-mutter.sh), over a maximized X11 window of a user's.
// Input is made through mutter's remote-desktop service, as a remote
// desktop's client makes it. Headless mutter without the shell offers no
// screenshot; what is seen is XWayland's: each shown X window's own pixels,
// laid where the window is, over the desktop's grey.
class RunTallyoMutter : public ::testing::Test {
protected:
    static constexpr int outputWidth = 1512;
    static constexpr int outputHeight = 982;

    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || qEnvironmentVariable("TALLYO_TEST_COMPOSITOR") != u"mutter")
            GTEST_SKIP() << "needs TALLYO_BINARY and the mutter of tests/support/with-mutter.sh";
        ASSERT_TRUE(x.display);
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppData data;
        data.settings.onboarded = true;
        QFile f(dir.file("jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));

        QProcessEnvironment inputEnv = QProcessEnvironment::systemEnvironment();
        inputEnv.insert("DBUS_SESSION_BUS_ADDRESS", qEnvironmentVariable("TALLYO_TEST_MUTTER_BUS"));
        input.setProcessEnvironment(inputEnv);
        input.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        input.start(qEnvironmentVariable("TALLYO_TEST_INPUT"), {});
        ASSERT_TRUE(input.waitForStarted(5000));
        ASSERT_TRUE(answered()) << "no remote-desktop input";
        moveTo(200, 700);

        // The user's window, maximized, light grey as a terminal's page.
        user = x.window(0, 0, 800, 600, 1, "user", ButtonPressMask | KeyPressMask | FocusChangeMask,
                        {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
        XSetWindowBackground(x.display, user, 0xe0e0e0);
        XClearWindow(x.display, user);
        XStoreName(x.display, user, "user");
        XSync(x.display, False);
        ASSERT_TRUE(waitUntil(
            [&] {
                const QRect r = onScreen(user);
                return x.viewable(user) && r.width() == outputWidth && r.bottom() == outputHeight - 1;
            },
            10000))
            << "the user's window is not maximized: " << text(onScreen(user));
    }
    void TearDown() override {
        if (!x.display) // skipped, or no display: nothing was started
            return;
        if (HasFailure())
            shoot("failed");
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (input.state() != QProcess::NotRunning) {
            input.closeWriteChannel();
            if (!input.waitForFinished(3000))
                input.kill();
        }
        if (user)
            XDestroyWindow(x.display, user);
        XSync(x.display, False);
    }

    void start() {
        env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dir.file("jorv.json"));
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM"); // the program chooses xcb itself
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return darkAt(outputWidth / 2, 8); }, 30000)) << "no notch drawn";
    }
    bool action(const char* name) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.start(binary, {"--action", name});
        return command.waitForFinished(20000) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    }

    // Input, through mutter.
    void send(const QString& line) {
        input.write((line + u'\n').toUtf8());
        ASSERT_TRUE(answered()) << line.toStdString();
    }
    bool answered() {
        return waitUntil(
            [&] {
                input.waitForReadyRead(10);
                return input.canReadLine() && input.readLine() == "ok\n";
            },
            5000);
    }
    void moveTo(int px, int py) {
        send(QStringLiteral("move %1 %2").arg(px).arg(py));
        at = QPoint(px, py);
    }
    // There in short steps, as a hand moves.
    void glideTo(int px, int py) {
        const QPoint from = at;
        const int steps = std::max(1, std::max(std::abs(px - from.x()), std::abs(py - from.y())) / 10);
        for (int i = 1; i <= steps; ++i)
            moveTo(from.x() + (px - from.x()) * i / steps, from.y() + (py - from.y()) * i / steps);
    }
    void type(const QString& text) { send(QStringLiteral("type ") + text); }
    void press(const char* key) { send(QStringLiteral("key ") + QLatin1StringView(key)); }
    // Whether a click at (px, py) of the monitor reaches the user's window.
    bool clickReaches(int px, int py) {
        XEvent event;
        while (XCheckTypedWindowEvent(x.display, user, ButtonPress, &event)) {
        }
        send(QStringLiteral("click %1 %2").arg(px).arg(py));
        return x.receives(user, ButtonPress, 3000);
    }
    // Whether the key typed now reaches the user's window.
    bool typingReaches(const char* text) {
        XEvent event;
        while (XCheckTypedWindowEvent(x.display, user, KeyPress, &event)) {
        }
        type(QLatin1StringView(text));
        return x.receives(user, KeyPress, 3000);
    }

    // Onto the notch, moving a little there as a hand does, until the panel
    // opens.
    bool hoverOpen() {
        int step = 0;
        return waitUntil(
            [&] {
                if (step++ % 20 == 0)
                    moveTo(outputWidth / 2 + step / 20 % 3, 6);
                return panelOpen();
            },
            20000);
    }

    // Opens the panel by hover and clicks into the Today page's field; the
    // keyboard leaves the user's window for a window of ours.
    void clickIntoTheTodayField() {
        ASSERT_TRUE(hoverOpen()) << "hover did not open the panel";
        // The Today page's field, along the open panel's bottom, on its left,
        // once the panel (and its window, cut to it) has grown to its size.
        QRect frame;
        Stillness<std::pair<QRect, QImage>> rest;
        ASSERT_TRUE(waitUntil(
            [&] {
                frame = panelWindow();
                const QImage now =
                    screen().copy(frame.adjusted(0, frame.height() - 100, -frame.width() / 3, 0));
                return rest.sample({frame, now}) && frame.height() > 400;
            },
            15000))
            << "the panel did not come to rest: " << text(frame);
        const QPoint field(frame.left() + frame.width() / 3, frame.bottom() - 70);
        glideTo(field.x(), field.y());
        ASSERT_TRUE(waitUntil([&] { return pointerOn(x.display) == field; }, 5000))
            << "XWayland did not see the pointer come";
        XEvent event;
        while (XCheckTypedWindowEvent(x.display, user, FocusOut, &event)) {
        }
        send("press");
        send("release");
        ASSERT_TRUE(x.receives(user, FocusOut, 5000)) << "the user's window kept the X focus";
        // Mutter gives its keyboard to a window of ours a moment after the
        // click (and drops what is typed meanwhile), and the X focus with it.
        ASSERT_TRUE(
            waitUntil([&] { return active() != user && focused() != user && focused() > PointerRoot; }, 5000))
            << "mutter gave the keyboard to no window of ours";
        // The first key that follows so closely may be lost on the way: a
        // lone Shift first, as a hand reaching for the keys presses nothing.
        press("Shift_L");
    }

    // Where the window shows on the monitor (its frame's place for a framed
    // one).
    QRect onScreen(Window w) const {
        XWindowAttributes a;
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        if (!XGetWindowAttributes(x.display, w, &a) ||
            !XTranslateCoordinates(x.display, w, x.root, 0, 0, &rootX, &rootY, &child))
            return {};
        return {rootX, rootY, a.width, a.height};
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
    // The shown top-level window of ours titled `name` (the largest, for the
    // notch's); 0 for none.
    Window shown(const QString& name) const {
        Window found = 0;
        int area = 0;
        for (const Window top : x.children(x.root)) {
            std::vector<Window> candidates = x.children(top); // a framed window's client
            candidates.push_back(top);
            for (const Window w : candidates) {
                if (title(w) != name || !x.viewable(w))
                    continue;
                const QRect r = onScreen(w);
                if (r.width() * r.height() > area) {
                    area = r.width() * r.height();
                    found = w;
                }
            }
        }
        return found;
    }
    QRect panelWindow() const { return onScreen(shown("tallyo")); }
    // The window mutter has made active (given its keyboard); 0 for none.
    Window active() const {
        const auto windows = x.longs(x.root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return windows.empty() ? 0 : Window(windows.front());
    }
    // The window XWayland has the keyboard on.
    Window focused() const {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(x.display, &w, &revert);
        return w;
    }

    // What XWayland shows.
    QImage screen() const {
        QImage image(outputWidth, outputHeight, QImage::Format_RGB32);
        image.fill(QColor(0x30, 0x60, 0x90));
        QPainter painter(&image);
        // A window that goes while it is read is no error of the test's.
        XSync(x.display, False);
        auto* old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        for (const Window top : x.children(x.root)) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(x.display, top, &a) || a.map_state != IsViewable)
                continue;
            // X reads only what lies on the screen.
            const QRect part = QRect(a.x, a.y, a.width, a.height) & image.rect();
            if (part.isEmpty())
                continue;
            XImage* pixels = XGetImage(x.display, top, part.x() - a.x, part.y() - a.y, unsigned(part.width()),
                                       unsigned(part.height()), AllPlanes, ZPixmap);
            if (!pixels)
                continue;
            const QImage window(reinterpret_cast<const uchar*>(pixels->data), part.width(), part.height(),
                                pixels->bytes_per_line,
                                a.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            painter.drawImage(part.topLeft(), window);
            XDestroyImage(pixels);
        }
        XSync(x.display, False);
        XSetErrorHandler(old);
        return image;
    }
    bool darkAt(int px, int py) const {
        const QColor c = screen().pixelColor(px, py);
        // The panel's black, darker than anything else shown.
        return c.red() + c.green() + c.blue() < 3 * 25;
    }
    bool panelOpen() const { return darkAt(outputWidth / 2, 300); }
    // How wide the notch is drawn along the top edge.
    int notchWidth() const {
        const QImage image = screen();
        int width = 0;
        for (int px = 0; px < image.width(); ++px) {
            const QColor c = image.pixelColor(px, 3);
            width += c.red() + c.green() + c.blue() < 3 * 25;
        }
        return width;
    }
    void shoot(const QString& name) const {
        const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/mutter");
        QDir().mkpath(out);
        screen().save(out + "/" + name + ".png");
    }

    // The tasks in the data file, as the program last saved them.
    QStringList savedTasks() const {
        QFile f(dir.file("jorv.json"));
        QStringList titles;
        if (!f.open(QIODevice::ReadOnly))
            return titles;
        for (const JorvTask& task : fromJson<AppData>(json::decodeDocument(f.readAll())).tasks)
            titles << task.title;
        return titles;
    }

    QString binary;
    TempDir dir;
    QProcess program;
    QProcess input;
    QPoint at; // where the pointer was sent last
    QProcessEnvironment env;
    X11Client x; // XWayland
    Window user = 0;
};

// The notch shows at the top centre, and the windows of ours cover only what
// they draw: the user's window below has its clicks beside the collapsed
// notch and beside the open panel.
TEST_F(RunTallyoMutter, TheNotchShowsAtTheTopCentreAndClicksBesideItReachTheUsersWindow) {
    start();
    const QRect notch = panelWindow();
    EXPECT_EQ(notch.top(), 0);
    EXPECT_NEAR(notch.center().x(), outputWidth / 2, 2) << text(notch);
    EXPECT_FALSE(darkAt(outputWidth / 2, 300));
    shoot("collapsed");
    for (const QPoint& p :
         {QPoint(378, 491), QPoint(1100, 150), QPoint(outputWidth / 2, 60), QPoint(378, 960)})
        EXPECT_TRUE(clickReaches(p.x(), p.y())) << "a window of ours took the click at " << text(p);

    ASSERT_TRUE(action("clipboard"));
    ASSERT_TRUE(waitUntil([&] { return panelOpen(); }, 15000)) << "the action did not open the panel";
    shoot("open");
    EXPECT_TRUE(clickReaches(60, 700)) << "the open panel's window took a click beside it";
}

// The capture bar opened by the desktop's shortcut floats at the centre with
// nothing of mutter's around it, and takes the task typed.
TEST_F(RunTallyoMutter, TheCaptureBarFloatsUnframedAtTheCentreAndSavesATypedTask) {
    start();
    ASSERT_TRUE(action("quick-capture"));
    Window bar = 0;
    ASSERT_TRUE(waitUntil([&] { return (bar = shown("tallyo quick capture")) != 0; }, 15000))
        << "no capture bar";
    const QRect r = onScreen(bar);
    shoot("capture-bar");
    EXPECT_EQ(x.topLevel(bar), bar) << "mutter framed the bar";
    EXPECT_EQ(r.width(), 600) << text(r);
    EXPECT_EQ(r.x(), outputWidth / 2 - 300) << text(r);
    EXPECT_GE(r.y(), 153) << text(r);
    EXPECT_LE(r.y(), (outputHeight - r.height()) / 2) << text(r);

    // Typed into the bar as it opened, once mutter has given it the keyboard
    // (the X focus with it); a lone Shift first, as in the panel's field.
    ASSERT_TRUE(waitUntil([&] { return focused() == bar; }, 5000))
        << "mutter did not give the bar the keyboard";
    press("Shift_L");
    type("buy milk");
    shoot("capture-typed");
    press("Return");
    EXPECT_TRUE(waitUntil([&] { return savedTasks().contains("buy milk"); }, 10000))
        << "saved: " << savedTasks().join(", ").toStdString();
    EXPECT_TRUE(clickReaches(500, r.bottom() + 40)) << "the capture bar's clear part took the click";
}

// XWayland keeps the last position it saw once the pointer is over a window
// of another program's: the panel closes on the pointer leaving it in one
// jump.
TEST_F(RunTallyoMutter, ThePanelClosesWhenThePointerJumpsAway) {
    start();
    ASSERT_TRUE(hoverOpen()) << "hover did not open the panel";
    shoot("hover-open");
    moveTo(200, 700);
    EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "the panel stays open";
    EXPECT_TRUE(hoverOpen()) << "hover did not open the panel again";
}

// A keymap without the keys of the hot keys is no conflict with another
// program: nothing is said.
TEST_F(RunTallyoMutter, AKeymapWithoutTheHotKeysKeysShowsNoConflict) {
    start();
    int collapsed = 0;
    ASSERT_TRUE(waitUntil([&] { return (collapsed = notchWidth()) > 0 && collapsed < 300; }, 10000))
        << "the notch is " << collapsed << " wide";
    bool widened = false;
    {
        const BareKeymap bare(x.display);
        ASSERT_TRUE(bare.made());
        // A toast would widen the notch for a few seconds.
        widened = waitUntil([&] { return notchWidth() > collapsed + 20; }, 4000);
        shoot("bare-keymap");
    }
    EXPECT_FALSE(widened) << "a toast showed: the notch is " << notchWidth() << " wide, " << collapsed
                          << " before";
}

// The keyboard stays with the user's window while the notch and the cat
// show; a click into the open panel's field takes it there, the task typed
// is saved, and closing the panel gives the keyboard back.
TEST_F(RunTallyoMutter, ATaskTypedIntoTheOpenPanelIsSaved) {
    ASSERT_TRUE(waitUntil([&] { return focused() == user; }, 5000))
        << "mutter did not focus the user's window";
    start();
    EXPECT_TRUE(typingReaches("a")) << "the notch took the keyboard by showing";

    ASSERT_NO_FATAL_FAILURE(clickIntoTheTodayField());
    type("buy milk");
    shoot("typed");
    press("Return");
    EXPECT_TRUE(waitUntil([&] { return savedTasks().contains("buy milk"); }, 10000))
        << "saved: " << savedTasks().join(", ").toStdString();

    press("Escape");
    ASSERT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "Escape did not close the panel";
    EXPECT_TRUE(waitUntil([&] { return focused() == user; }, 5000))
        << "the keyboard did not come back to the user's window";
    EXPECT_TRUE(typingReaches("z")) << "the keys went elsewhere";
}

// An X11 window mutter gives the keyboard to while a field of the panel has
// it hears its keys: the panel lets them go.
TEST_F(RunTallyoMutter, AnX11WindowFocusedWhileThePanelHasTheKeyboardHearsItsKeys) {
    start();
    ASSERT_NO_FATAL_FAILURE(clickIntoTheTodayField());
    // A window of another X11 program's, which mutter focuses as it shows.
    const Window other = x.window(100, 100, 300, 200, 1, "other", KeyPressMask | FocusChangeMask);
    ASSERT_TRUE(waitUntil([&] { return focused() == other; }, 10000))
        << "mutter did not focus the X11 window";
    shoot("x11-focused");
    press("Shift_L");
    type("k");
    EXPECT_TRUE(x.receives(other, KeyPress, 3000)) << "the panel kept the X11 window's keys";
    XDestroyWindow(x.display, other);
    XSync(x.display, False);
}

// A terminal (a Wayland client) has the keyboard; the capture bar takes it
// as it opens and, as it closes on Return or on Escape, gives it back: the
// keys typed next are the terminal's.
TEST_F(RunTallyoMutter, KeysTypedAfterTheCaptureBarClosesReachTheTerminal) {
    ASSERT_TRUE(waitUntil([&] { return focused() == user; }, 5000)) << "mutter did not focus the user's window";
    start();
    ListeningTerminal terminal(dir.file("received"));
    ASSERT_TRUE(terminal.started());
    // Mutter gives a new window the keyboard, X's focus leaving the X11
    // window for none.
    ASSERT_TRUE(waitUntil([&] { return focused() != user; }, 10000)) << "mutter did not focus the terminal";
    press("Shift_L");
    type("before");
    press("Return");
    ASSERT_TRUE(waitUntil([&] { return terminal.heard().contains("before"); }, 5000))
        << "the terminal heard: " << terminal.heard().join(", ").toStdString();

    const struct {
        const char* task;
        const char* closeKey;
        const char* after;
    } cases[] = {
        {"buy milk", "Return", "afterreturn"},
        {"tea", "Escape", "afterescape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeKey);
        ASSERT_TRUE(action("quick-capture"));
        Window bar = 0;
        ASSERT_TRUE(waitUntil([&] { return (bar = shown("tallyo quick capture")) != 0; }, 15000))
            << "no capture bar";
        ASSERT_TRUE(waitUntil([&] { return focused() == bar; }, 5000)) << "mutter did not give the bar the keyboard";
        press("Shift_L");
        type(QLatin1StringView(c.task));
        press(c.closeKey);
        ASSERT_TRUE(waitUntil([&] { return shown("tallyo quick capture") == 0; }, 10000)) << "the bar stays";
        type(QLatin1StringView(c.after));
        press("Return");
        EXPECT_TRUE(waitUntil([&] { return terminal.heard().contains(QLatin1StringView(c.after)); }, 5000))
            << "the terminal heard: " << terminal.heard().join(", ").toStdString() << "; X's focus is "
            << focused();
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(savedTasks().contains("buy milk")) << "saved: " << savedTasks().join(", ").toStdString();
    EXPECT_FALSE(savedTasks().contains("tea")) << "saved: " << savedTasks().join(", ").toStdString();
}

} // namespace
