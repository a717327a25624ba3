#include "StoreHarness.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "support/ListeningTerminal.h"
#include "support/CompositorScreen.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Last: Xlib's macros clash with what comes before.
#include "support/X11Client.h"

namespace {

// The built program on sway, headless (tests/support/with-sway.sh), beside
// two windows of a user's, tiled side by side. Input is made through the
// compositor, as a user's devices make it: a virtual pointer.
class RunTallyoSway : public ::testing::Test {
protected:
    static constexpr int outputWidth = 1512;
    static constexpr int outputHeight = 982;

    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || qEnvironmentVariable("TALLYO_TEST_COMPOSITOR") != u"sway")
            GTEST_SKIP() << "needs TALLYO_BINARY and the sway of tests/support/with-sway.sh";
        ASSERT_TRUE(x.display);
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        AppData data;
        data.settings.onboarded = true;
        QFile f(dir.file("jorv.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json::encodeDocument(toJson(data)));

        pointer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pointer.start(qEnvironmentVariable("TALLYO_TEST_POINTER"),
                      {QString::number(outputWidth), QString::number(outputHeight)});
        ASSERT_TRUE(pointer.waitForStarted(5000));
        ASSERT_TRUE(answered()) << "no virtual pointer";
        // Far from where the notch shows: an earlier test may have left it
        // there.
        moveTo(200, 700);
        // The user's two windows (native Wayland clients, as a terminal is),
        // as sway tiles them: left and right halves.
        for (const char* name : {"one", "two"}) {
            auto* window = new QProcess();
            windows.emplace_back(window);
            window->setProcessChannelMode(QProcess::SeparateChannels);
            window->start("stdbuf", {"-oL", "weston-eventdemo", QStringLiteral("--title=%1").arg(name),
                                     "--no-border", "--log-button", "--log-key", "--log-focus"});
            ASSERT_TRUE(window->waitForStarted(5000));
            ASSERT_TRUE(waitUntil([&] { return placed(window->processId()).isValid(); }, 10000))
                << name << " did not show";
        }
        ASSERT_TRUE(waitUntil(
            [&] {
                if (placed(windows[0]->processId()).x() > placed(windows[1]->processId()).x())
                    std::swap(windows[0], windows[1]);
                const QRect l = placed(windows[0]->processId());
                const QRect r = placed(windows[1]->processId());
                return l.right() < outputWidth / 2 && r.left() >= outputWidth / 2 &&
                       l.height() > outputHeight / 2;
            },
            10000))
            << "the two windows are not side by side: " << placed(windows[0]->processId()).x() << ", "
            << placed(windows[1]->processId()).x() << ", height " << placed(windows[0]->processId()).height();
        left = windows[0].get();
        right = windows[1].get();
    }
    void TearDown() override {
        if (HasFailure())
            shoot("failed");
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        for (QProcess* device : {&pointer, &keyboard}) {
            if (device->state() == QProcess::NotRunning)
                continue;
            device->closeWriteChannel();
            if (!device->waitForFinished(3000))
                device->kill();
        }
        for (const auto& window : windows) {
            window->terminate();
            if (!window->waitForFinished(3000))
                window->kill();
        }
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
        // The notch drawn at the top centre.
        ASSERT_TRUE(waitUntil([&] { return darkAt(outputWidth / 2, 8); }, 30000)) << "no notch drawn";
    }
    bool action(const char* name) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.start(binary, {"--action", name});
        return command.waitForFinished(20000) && command.exitStatus() == QProcess::NormalExit &&
               command.exitCode() == 0;
    }

    // Where sway shows the window of process `pid`; empty while it is not.
    static QRect placed(qint64 pid) {
        return rectOf(node([&](const QJsonObject& n) {
            return n.value("pid").toInteger() == pid && n.value("visible").toBool();
        }));
    }
    static QRect rectOf(const QJsonObject& node) {
        const QJsonObject r = node.value("rect").toObject();
        return {r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                r.value("height").toInt()};
    }
    // The first node of sway's tree that `match` takes; empty for none.
    static QJsonObject node(const std::function<bool(const QJsonObject&)>& match) {
        QProcess tree;
        tree.start("swaymsg", {"-r", "-t", "get_tree"});
        if (!tree.waitForFinished(5000))
            return {};
        return find(QJsonDocument::fromJson(tree.readAllStandardOutput()).object(), match);
    }
    static QJsonObject find(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match) {
        if (match(node))
            return node;
        for (const char* list : {"nodes", "floating_nodes"}) {
            for (const QJsonValue child : node.value(list).toArray()) {
                const QJsonObject found = find(child.toObject(), match);
                if (!found.isEmpty())
                    return found;
            }
        }
        return {};
    }
    static QJsonObject named(const QString& name) {
        return node([&](const QJsonObject& n) { return n.value("name").toString() == name; });
    }
    void click(int px, int py) { send(QStringLiteral("click %1 %2").arg(px).arg(py)); }
    // Whether a click at (px, py) of the output reaches `window`.
    bool clickReaches(QProcess* window, int px, int py) {
        window->readAllStandardOutput();
        send(QStringLiteral("click %1 %2").arg(px).arg(py));
        QByteArray heard;
        return waitUntil(
            [&] {
                heard += window->readAllStandardOutput();
                return heard.contains("pressed");
            },
            3000);
    }

    void send(const QString& line) { tell(pointer, line); }
    void moveTo(int px, int py) {
        send(QStringLiteral("move %1 %2").arg(px).arg(py));
        at = QPoint(px, py);
    }
    // There in short steps, as a hand moves: XWayland may add a long jump's
    // relative motion to its absolute one and see the pointer far beyond.
    void glideTo(int px, int py) {
        const QPoint from = at;
        const int steps = std::max(1, std::max(std::abs(px - from.x()), std::abs(py - from.y())) / 10);
        for (int i = 1; i <= steps; ++i)
            moveTo(from.x() + (px - from.x()) * i / steps, from.y() + (py - from.y()) * i / steps);
    }
    static void tell(QProcess& device, const QString& line) {
        device.write((line + u'\n').toUtf8());
        ASSERT_TRUE(answered(device)) << line.toStdString();
    }
    bool answered() { return answered(pointer); }
    static bool answered(QProcess& device) {
        return waitUntil(
            [&] {
                device.waitForReadyRead(10);
                return device.canReadLine() && device.readLine() == "ok\n";
            },
            5000);
    }

    // The seat's keyboard, there from now on as a user's is (one that comes
    // later makes sway give the keys to its focused window again).
    void plugKeyboard() {
        keyboard.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyboard.start(qEnvironmentVariable("TALLYO_TEST_KEYBOARD"), {});
        ASSERT_TRUE(keyboard.waitForStarted(5000));
        ASSERT_TRUE(answered(keyboard)) << "no virtual keyboard";
    }
    void type(const QString& text) { tell(keyboard, QStringLiteral("type ") + text); }
    void press(const char* key) { tell(keyboard, QStringLiteral("key ") + QLatin1StringView(key)); }
    // The user's window sway has focused; null for none.
    QProcess* focusedWindow() const {
        const qint64 pid =
            node([](const QJsonObject& n) { return n.value("focused").toBool() && n.contains("pid"); })
                .value("pid")
                .toInteger();
        for (const auto& window : windows)
            if (window->processId() == pid)
                return window.get();
        return nullptr;
    }
    // Whether the letter typed now reaches `window`.
    bool typingReaches(QProcess* window, char letter) {
        if (!window)
            return false;
        window->readAllStandardOutput();
        type(QString(QLatin1Char(letter)));
        const QByteArray heard = QStringLiteral("unicode: %1, state: pressed").arg(int(letter)).toLatin1();
        QByteArray log;
        return waitUntil(
            [&] {
                log += window->readAllStandardOutput();
                return log.contains(heard);
            },
            3000);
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
    // keyboard leaves `user`, the user's window that had it.
    void clickIntoTheTodayField(QProcess* user) {
        user->readAllStandardOutput();
        ASSERT_NO_FATAL_FAILURE(clickTheTodayField());
        // The compositor moves the keyboard a moment after the click.
        QByteArray heard;
        ASSERT_TRUE(waitUntil(
            [&] {
                heard += user->readAllStandardOutput();
                return heard.contains("focus lost");
            },
            5000))
            << "the user's window kept the keyboard: " << heard.constData();
    }
    void clickTheTodayField() {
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
            << "the panel did not come to rest: " << frame.width() << "x" << frame.height();
        const QPoint field(frame.left() + frame.width() / 3, frame.bottom() - 70);
        glideTo(field.x(), field.y());
        ASSERT_TRUE(waitUntil([&] { return xPointer() == field; }, 5000))
            << "XWayland did not see the pointer come";
        send("press");
        send("release");
    }
    // Whether the program holds the keyboard (its one-pixel window is shown).
    bool keyboardHeld() const {
        const std::vector<Window> tops = x.children(x.root);
        return std::any_of(tops.begin(), tops.end(),
                           [&](Window top) { return titled(top, "tallyo keyboard") && x.viewable(top); });
    }
    // Whether X stacks a window of the program's that covers `at` above
    // `other`: XWayland gives a click to the window X stacks on top.
    bool stackedAbove(Window other, QPoint at) const {
        const std::vector<Window> tops = x.children(x.root);
        const auto below = std::find(tops.begin(), tops.end(), other);
        return std::any_of(below, tops.end(), [&](Window top) {
            XWindowAttributes a;
            return titled(top, "tallyo") && x.viewable(top) && XGetWindowAttributes(x.display, top, &a) &&
                   QRect(a.x, a.y, a.width, a.height).contains(at);
        });
    }
    bool titled(Window window, const char* title) const {
        char* name = nullptr;
        const bool same = XFetchName(x.display, window, &name) && name && QByteArray(name) == title;
        if (name)
            XFree(name);
        return same;
    }

    // Where XWayland has the pointer.
    QPoint xPointer() const { return pointerOn(x.display); }
    // Where XWayland has the panel's window (cut to what it draws); empty
    // while it is not shown.
    QRect panelWindow() const {
        QRect largest;
        for (const Window top : x.children(x.root)) {
            XWindowAttributes a;
            if (!titled(top, "tallyo") || !x.viewable(top) || !XGetWindowAttributes(x.display, top, &a))
                continue;
            const QRect r(a.x, a.y, a.width, a.height);
            if (r.width() * r.height() > largest.width() * largest.height())
                largest = r;
        }
        return largest;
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

    // What sway shows.
    QImage screen() const { return compositorScreen(); }
    bool darkAt(int px, int py) const {
        const QImage image = screen();
        if (image.isNull())
            return false;
        const QColor c = image.pixelColor(px, py);
        // The panel's black, darker than the windows' dark grey.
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
        const QString out = QStringLiteral(TALLYO_TEST_OUTPUT_DIR "/sway");
        QDir().mkpath(out);
        screen().save(out + "/" + name + ".png");
    }

    QString binary;
    TempDir dir;
    QProcess program;
    QProcess pointer;
    QPoint at; // where the pointer was sent last
    QProcess keyboard;
    QProcessEnvironment env;
    X11Client x; // XWayland
    std::vector<std::unique_ptr<QProcess>> windows;
    QProcess* left = nullptr;
    QProcess* right = nullptr;
};

// The notch's clear window lets the user's windows below have their clicks,
// collapsed and open.
TEST_F(RunTallyoSway, ClicksUnderTheClearWindowReachTheUsersWindows) {
    start();
    moveTo(outputWidth / 2, 700);
    shoot("collapsed");
    // Below the panel's frame, where no window of ours ever was.
    ASSERT_TRUE(clickReaches(left, 378, 960)) << "the user's window hears no click";
    EXPECT_TRUE(clickReaches(left, 378, 491)) << "the collapsed notch's window took the click";
    EXPECT_TRUE(clickReaches(right, 1100, 150)) << "the collapsed notch's window took the click";

    ASSERT_TRUE(action("clipboard"));
    ASSERT_TRUE(waitUntil([&] { return panelOpen(); }, 15000)) << "the action did not open the panel";
    shoot("open");
    EXPECT_TRUE(clickReaches(left, 60, 700)) << "the open panel's window took a click beside it";
}

// The windows of ours that sway manages float where the program puts them,
// with nothing of sway's around them: neither tiled among the user's
// windows nor framed. The bar's window is its card alone, so a click below
// the card reaches the user's window.
TEST_F(RunTallyoSway, TheCaptureBarFloatsUnframedWhereItIsPut) {
    start();
    ASSERT_TRUE(action("quick-capture"));
    QJsonObject bar;
    ASSERT_TRUE(waitUntil([&] { return !(bar = named("tallyo quick capture")).isEmpty(); }, 15000))
        << "no capture bar";
    shoot("capture-bar");
    EXPECT_EQ(bar.value("type").toString().toStdString(), "floating_con");
    EXPECT_TRUE(bar.value("border").toString() == "none" || bar.value("border").toString() == "csd")
        << bar.value("border").toString().toStdString();
    // Centred across, the card's size; sway centres a floating window up
    // and down too.
    const QRect r = rectOf(bar);
    EXPECT_EQ(r.width(), 600) << r.width() << "x" << r.height();
    EXPECT_LT(r.height(), 400) << r.width() << "x" << r.height();
    EXPECT_EQ(r.x(), outputWidth / 2 - 300);
    EXPECT_GE(r.y(), 153);
    EXPECT_LE(r.y(), (outputHeight - r.height()) / 2);
    // The user's windows keep their halves.
    EXPECT_EQ(placed(left->processId()).width(), outputWidth / 2);
    // Below the card, inside the bar's whole frame (640 x 600 from y 153 or
    // lower).
    EXPECT_LT(r.bottom(), 700);
    EXPECT_TRUE(clickReaches(left, 500, 700)) << "the capture bar's clear part took the click";
}

// XWayland keeps the last position it saw once the pointer is over a window
// of another program's: the panel closes on the pointer leaving it, however
// far it jumped.
TEST_F(RunTallyoSway, ThePanelClosesWhenThePointerJumpsAway) {
    start();
    ASSERT_TRUE(hoverOpen()) << "hover did not open the panel";
    shoot("hover-open");
    moveTo(200, 700);
    EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "the panel stays open";
    EXPECT_TRUE(hoverOpen()) << "hover did not open the panel again";
}

// The keyboard stays with the user's window while the notch and the cat
// show; a click into the open panel's field takes it there, and closing the
// panel gives it back.
TEST_F(RunTallyoSway, ATaskTypedIntoTheOpenPanelIsSaved) {
    plugKeyboard();
    start();
    QProcess* user = focusedWindow();
    ASSERT_TRUE(user) << "sway has no window of the user's focused";
    EXPECT_TRUE(typingReaches(user, 'a')) << "the notch took the keyboard by showing";

    ASSERT_NO_FATAL_FAILURE(clickIntoTheTodayField(user));
    type("buy milk");
    shoot("typed");
    press("Return");
    EXPECT_TRUE(waitUntil([&] { return savedTasks().contains("buy milk"); }, 10000))
        << "saved: " << savedTasks().join(", ").toStdString();

    press("Escape");
    ASSERT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "Escape did not close the panel";
    user = focusedWindow();
    EXPECT_TRUE(typingReaches(user, 'z')) << "the keyboard did not come back to the user's window";
}

// A keymap without the keys of the hot keys (as a virtual keyboard's is) is
// no conflict with another program: nothing is said, and the keys are
// grabbed once a keymap has them again.
TEST_F(RunTallyoSway, AKeymapWithoutTheHotKeysKeysShowsNoConflict) {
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

// A click back into the terminal that had the keyboard, which the compositor
// still counts as focused, gives it the keys again and closes the panel:
// what is typed next is the terminal's, not a task.
TEST_F(RunTallyoSway, AClickBackIntoTheTerminalGivesItTheKeys) {
    plugKeyboard();
    start();
    const QString received = dir.file("received");
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    terminal.start(
        "foot", {"--title=terminal", "sh", "-c", QStringLiteral("read l; echo \"$l\" > '%1'").arg(received)});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    const auto closeTerminal = qScopeGuard([&] {
        terminal.kill();
        terminal.waitForFinished(3000);
    });
    QRect r;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QJsonObject shown = node([&](const QJsonObject& n) {
                return n.value("pid").toInteger() == terminal.processId() && n.value("focused").toBool();
            });
            r = rectOf(shown);
            return !shown.isEmpty() && r.height() > outputHeight / 2;
        },
        10000))
        << "the terminal did not show focused";

    ASSERT_NO_FATAL_FAILURE(clickTheTodayField());
    ASSERT_TRUE(waitUntil([&] { return keyboardHeld(); }, 5000)) << "the field did not take the keyboard";
    // Low in the terminal, clear of the panel.
    const QPoint inTerminal(r.center().x(), r.bottom() - 60);
    glideTo(inTerminal.x(), inTerminal.y());
    send("press");
    send("release");
    EXPECT_TRUE(waitUntil([&] { return !keyboardHeld(); }, 5000)) << "the program kept the keyboard";
    EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "the panel stays open";
    type("ls -la");
    shoot("typed-into-terminal");
    press("Return");
    QByteArray heard;
    EXPECT_TRUE(waitUntil(
        [&] {
            QFile f(received);
            heard = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return !heard.isEmpty();
        },
        5000))
        << "the terminal heard nothing";
    EXPECT_EQ(heard.toStdString(), "ls -la\n");
    EXPECT_FALSE(savedTasks().contains("ls -la")) << "the typing was saved as a task";
}

// An X11 window the user opens or clicks goes on top of X's stack, where
// XWayland looks for the window under the pointer, though the compositor
// shows the notch above it: the notch stays above it in X too, so each
// click on the notch opens the panel and none reaches the window below.
TEST_F(RunTallyoSway, ClicksOnTheNotchAfterOneIntoAnX11WindowReachTheNotch) {
    AppData data;
    data.settings.onboarded = true;
    // Only a click opens the panel, and no cat comes to restack the notch.
    data.settings.hoverToExpand = false;
    data.settings.showJorv = false;
    dir.write("jorv.json", json::encodeDocument(toJson(data)));
    start();
    // Of a fixed size, so sway floats it, in the output's middle: across
    // the notch's place, as a large window of the user's.
    const Window other = XCreateSimpleWindow(x.display, x.root, 0, 0, 1000, outputHeight, 0, 0,
                                             WhitePixel(x.display, DefaultScreen(x.display)));
    XSelectInput(x.display, other, ButtonPressMask);
    XSizeHints size{};
    size.flags = PMinSize | PMaxSize;
    size.min_width = size.max_width = 1000;
    size.min_height = size.max_height = outputHeight;
    XSetWMNormalHints(x.display, other, &size);
    XMapWindow(x.display, other);
    XSync(x.display, False);
    XWindowAttributes a{};
    ASSERT_TRUE(waitUntil(
        [&] {
            return x.viewable(other) && XGetWindowAttributes(x.display, other, &a) && a.x < outputWidth / 2 - 100 &&
                   a.x + a.width > outputWidth / 2 + 100 && a.y <= 4;
        },
        10000))
        << "the X11 window is at " << a.x << "," << a.y << " " << a.width << "x" << a.height;
    XEvent event;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Into the user's window beside it, then back into the X11 window:
        // sway focuses each in turn.
        glideTo(100, 600);
        ASSERT_TRUE(clickReaches(left, 100, 600)) << "the user's window heard no click";
        glideTo(400, 600);
        while (XCheckTypedWindowEvent(x.display, other, ButtonPress, &event)) {
        }
        click(400, 600);
        ASSERT_TRUE(x.receives(other, ButtonPress, 3000)) << "the X11 window heard no click";
        const QPoint notch(outputWidth / 2, 8);
        glideTo(notch.x(), notch.y());
        ASSERT_TRUE(waitUntil([&] { return stackedAbove(other, notch); }, 5000))
            << "X stacks the X11 window above the notch";
        ASSERT_TRUE(waitUntil([&] { return xPointer() == notch; }, 5000)) << "XWayland did not see the pointer come";
        // A hand comes to rest before it clicks.
        QThread::msleep(600);
        click(notch.x(), notch.y());
        EXPECT_FALSE(x.receives(other, ButtonPress, 1000)) << "the click on the notch reached the window below";
        EXPECT_TRUE(waitUntil([&] { return panelOpen(); }, 3000)) << "the click did not open the panel";
        if (i == 0)
            shoot("open-over-x11-window");
        glideTo(400, 600);
        ASSERT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "the panel stays open";
    }
    XDestroyWindow(x.display, other);
    XSync(x.display, False);
}

// An X11 window the compositor gives the keyboard to while a field of the
// panel has it hears its keys: the panel lets them go.
TEST_F(RunTallyoSway, AnX11WindowFocusedWhileThePanelHasTheKeyboardHearsItsKeys) {
    plugKeyboard();
    start();
    QProcess* user = focusedWindow();
    ASSERT_TRUE(user) << "sway has no window of the user's focused";
    ASSERT_NO_FATAL_FAILURE(clickIntoTheTodayField(user));
    // A window of another X11 program's, which sway focuses as it shows.
    const Window other = x.window(100, 100, 300, 200, 1, "other", KeyPressMask | FocusChangeMask);
    ASSERT_TRUE(waitUntil(
        [&] {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(x.display, &focused, &revert);
            return focused == other;
        },
        10000))
        << "sway did not focus the X11 window";
    shoot("x11-focused");
    type("k");
    EXPECT_TRUE(x.receives(other, KeyPress, 3000)) << "the panel kept the X11 window's keys";
    XDestroyWindow(x.display, other);
    XSync(x.display, False);
}

// While a field of the panel has the keyboard, a click anywhere in the
// user's windows ends typing: low in them, and just under the open panel in
// the output's middle, where sway floats the window that holds the
// keyboard. Each time the panel closes and the word typed next is that
// window's, not a task. Focus moves by clicks only, as many set sway.
TEST_F(RunTallyoSway, AClickAnywhereInTheUsersWindowsEndsTyping) {
    // The program's windows come and go while they are looked at.
    auto* lenient = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const auto strictAgain = qScopeGuard([lenient] { XSetErrorHandler(lenient); });
    ASSERT_EQ(QProcess::execute("swaymsg", {"focus_follows_mouse", "no"}), 0);
    const auto followAgain = qScopeGuard([] { QProcess::execute("swaymsg", {"focus_follows_mouse", "yes"}); });
    // A terminal (a Wayland client) on the left half and an X11 window on
    // the right one, nothing else.
    for (const auto& window : windows) {
        window->terminate();
        window->waitForFinished(3000);
    }
    plugKeyboard();
    start();
    ListeningTerminal terminal(dir.file("received"));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(waitUntil([&] { return placed(terminal.processId()).isValid(); }, 10000)) << "no terminal";
    const Window other = x.window(0, 0, 400, 400, 1, "other", KeyPressMask);
    XSetWindowBackground(x.display, other, WhitePixel(x.display, DefaultScreen(x.display)));
    XClearWindow(x.display, other);
    XSync(x.display, False);
    const auto closeOther = qScopeGuard([&] {
        XDestroyWindow(x.display, other);
        XSync(x.display, False);
    });
    const auto otherPlaced = [&] {
        return rectOf(node([&](const QJsonObject& n) { return Window(n.value("window").toInteger()) == other; }));
    };
    QRect foot;
    QRect x11;
    ASSERT_TRUE(waitUntil(
        [&] {
            foot = placed(terminal.processId());
            x11 = otherPlaced();
            return foot.right() < outputWidth / 2 && x11.left() >= outputWidth / 2 &&
                   foot.height() > outputHeight / 2 && x11.height() > outputHeight / 2;
        },
        10000))
        << "the terminal and the X11 window are not side by side";

    // The words the X11 window heard, line by line.
    QString x11Typed;
    const auto x11Heard = [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(x.display, other, KeyPress, &event)) {
            char text[8] = {};
            KeySym sym = 0;
            if (XLookupString(&event.xkey, text, sizeof text - 1, &sym, nullptr) > 0 && text[0] >= ' ')
                x11Typed += QLatin1StringView(text);
        }
        return x11Typed;
    };

    enum Place { low, underThePanel };
    const struct {
        const char* word;
        bool inTerminal;
        Place place;
    } cases[] = {
        {"footlow", true, low},
        {"xlow", false, low},
        {"footmiddle", true, underThePanel},
        {"xmiddle", false, underThePanel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // Under load the panel can look at rest before it is: the field is
        // looked for again when a click missed it.
        bool held = false;
        for (int click = 0; click < 3 && !held; ++click) {
            ASSERT_NO_FATAL_FAILURE(clickTheTodayField());
            held = waitUntil([&] { return keyboardHeld(); }, 3000);
        }
        ASSERT_TRUE(held) << "the field did not take the keyboard";
        const QRect panel = panelWindow();
        // Sway floats the holder in the output's middle as it maps; once it
        // has the keyboard it is moved under the panel, out of the clicks.
        waitUntil(
            [&] {
                const QJsonObject holder = named("tallyo keyboard");
                return holder.isEmpty() || rectOf(holder).bottom() <= panel.bottom() + 4;
            },
            5000);
        const QRect window = c.inTerminal ? foot : x11;
        QPoint target(window.center().x(), window.bottom() - 60);
        if (c.place == underThePanel) {
            // Just under the panel, beside the output's middle line.
            target = QPoint(outputWidth / 2 + (c.inTerminal ? -16 : 16), std::max(panel.bottom() + 12, 480));
            const QJsonObject holder = named("tallyo keyboard");
            if (!holder.isEmpty()) {
                const QRect held = rectOf(holder);
                if (held.bottom() > panel.bottom() + 4)
                    target.setY(std::max(held.center().y(), panel.bottom() + 8));
            }
        }
        ASSERT_TRUE(window.contains(target)) << target.x() << "," << target.y();
        glideTo(target.x(), target.y());
        const bool shown = c.place == underThePanel && c.inTerminal;
        if (shown)
            shoot("before-click-under-the-panel");
        send("press");
        send("release");
        EXPECT_TRUE(waitUntil([&] { return !keyboardHeld(); }, 5000)) << "the program kept the keyboard";
        EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }, 10000)) << "the panel stays open";
        x11Heard();
        x11Typed.clear();
        type(QLatin1StringView(c.word));
        press("Return");
        if (c.inTerminal)
            EXPECT_TRUE(waitUntil([&] { return terminal.heard().contains(QLatin1StringView(c.word)); }, 5000))
                << "the terminal heard: " << terminal.heard().join(", ").toStdString();
        else
            EXPECT_TRUE(waitUntil([&] { return x11Heard() == QLatin1StringView(c.word); }, 5000))
                << "the X11 window heard: " << x11Typed.toStdString();
        EXPECT_FALSE(savedTasks().contains(QLatin1StringView(c.word))) << "the typing was saved as a task";
        if (shown)
            shoot("typed-after-click-under-the-panel");
        if (HasFailure())
            return;
    }
}

} // namespace
