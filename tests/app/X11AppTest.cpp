#include "app/AppDelegate.h"

#include "StoreHarness.h"
#include "app/CapturePrivacy.h"
#include "app/NotchController.h"
#include "app/SingleInstance.h"
#include "tool/NotchModel.h"
#include "app/NotchWindow.h"
#include "app/Updater.h"
#include "model/AppData.h"
#include "model/Json.h"
#include "platform/HotKeyCenter.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "services/HotKeys.h"
#include "support/FakeCalendars.h"
#include "support/FakeDesktopEntries.h"
#include "support/FakeDisplayInhibitor.h"
#include "support/FakePasteboard.h"
#include "support/FakePowerEvents.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWindowSharing.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
#include <csignal>

#include "RailSight.h"
#include "support/MotionFrames.h"

#include "DesktopRun.h"
#include "support/X11Client.h"

namespace {

bool onTestDisplay() {
    return hasTestDisplay() && QGuiApplication::platformName() == QStringLiteral("xcb");
}

// The program as it starts on a desktop, in this process: the X server's
// screens, pointer, windows and key grabs, with the store on a temporary file.
class X11AppTest : public ::testing::Test, protected DesktopRun {
protected:
    void SetUp() override {
        if (!onTestDisplay())
            GTEST_SKIP() << "needs the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(x.display);
    }

    void TearDown() override { delegate.reset(); }

    void launch() {
        markOnboarded();
        ASSERT_TRUE(start(desktopServices(Clock::system())));
    }

    QRect rootGeometry(Window w) const {
        XWindowAttributes attributes;
        XGetWindowAttributes(x.display, w, &attributes);
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(x.display, w, x.root, 0, 0, &rootX, &rootY, &child);
        return QRect(rootX, rootY, attributes.width, attributes.height);
    }

    X11Client x;
};

TEST_F(X11AppTest, ThePanelSitsAtTheTopCentreAndAHotKeyReachesItsHandler) {
    launch();
    const Window w = Window(delegate->notch()->panel().winId());
    ASSERT_TRUE(waitUntil([&] { return x.viewable(w); }));

    // The fixture's screen is 1920 × 1080.
    EXPECT_EQ(rootGeometry(w), QRect(240, 0, 1440, 900));
    const auto types = x.longs(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), x.atom("_NET_WM_WINDOW_TYPE_DOCK"));
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(x.hasAtom(w, "_NET_WM_STATE", state)) << state;
    const auto desktop = x.longs(w, "_NET_WM_DESKTOP", XA_CARDINAL);
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop.front() & 0xFFFFFFFF, 0xFFFFFFFFu);
    EXPECT_FALSE(x.takesInput(w));
    EXPECT_TRUE(delegate->notch()->panel().ignoresMouseEvents());

    // Shift-Command-V, the clipboard's combination, typed as Shift-Super-V,
    // with the pointer resting where the open panel will be.
    XTestFakeMotionEvent(x.display, -1, 960, 200, CurrentTime);
    XSync(x.display, False);
    NotchModel& model = *delegate->model();
    x.type({XK_Shift_L, XK_Super_L, XK_v});
    ASSERT_TRUE(waitUntil([&] { return model.expanded(); }));
    EXPECT_EQ(model.tab(), NotchModel::Tab::clipboard);
    waitUntil([] { return false; }, 500);
    ASSERT_TRUE(model.expanded()) << "the pointer over the panel holds it open";
    x.type({XK_Shift_L, XK_Super_L, XK_v});
    EXPECT_TRUE(waitUntil([&] { return !model.expanded(); }, 300));

    // Option-Command-T: the timer's combination.
    x.type({XK_Alt_L, XK_Super_L, XK_t});
    ASSERT_TRUE(waitUntil([&] { return model.toast().has_value(); }));
    EXPECT_EQ(model.toast(), "Nothing to track — Shift+Super+Space adds a task");
}

TEST_F(X11AppTest, ACombinationHeldByAnotherClientIsReportedAndTheOthersWork) {
    ASSERT_TRUE(x.grab(XK_k, ControlMask | Mod1Mask));
    launch();
    EXPECT_EQ(delegate->model()->toast(), "Ctrl+Alt+K is used by another app");
    EXPECT_EQ(hotKeys.registeredIds().size(), 7);
    x.ungrab(XK_k, ControlMask | Mod1Mask);
}

// A pointer that comes to rest on the collapsed notch opens it, right after
// the start while the program waits for the pointer to move, and again after
// Escape closed the panel: moved there by a hand, and put there by another
// program (xdotool, a remote desktop), which sends no device event.
TEST_F(X11AppTest, ARestOnTheNotchOpensItAfterTheStartAndAfterEscape) {
    x.moveTo(200, 1000);
    launch();
    NotchController& notch = *delegate->notch();
    NotchModel& model = *delegate->model();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(notch.panel().winId())); }));

    const auto restOnTheNotch = [&](bool warped) {
        // Right after the resting program's slow look (on the multiples of
        // its interval on the monotonic clock), so that the look cannot be
        // what finds the pointer.
        waitUntil([] {
            const qint64 phase = QDeadlineTimer::current(Qt::PreciseTimer).deadline() %
                                 NotchController::restIntervalMs;
            return phase > 250 && phase < 450;
        }, NotchController::restIntervalMs + 500);
        if (warped) {
            XWarpPointer(x.display, None, x.root, 0, 0, 0, 0, 960, 1);
            XSync(x.display, False);
        } else {
            // Across the screen to the top centre, as a hand moves it.
            for (int step = 1; step <= 10; ++step)
                x.moveTo(200 + 76 * step, 1000 - 100 * step);
            x.moveTo(960, 1);
        }
        // The rest the Part allows for is 0.15 to 0.2 s; a second is plenty.
        return waitUntil([&] { return model.expanded(); }, 1000);
    };
    const auto closeWithEscape = [&] {
        x.moveTo(960, 300);
        if (!waitUntil([&] { return model.expanded(); }, 500))
            return false;
        x.type({XK_Escape});
        // Escape reaches the panel only while it has the keyboard; without
        // a window manager it may not, and the panel closes as Escape would.
        if (!waitUntil([&] { return !model.expanded(); }, 500))
            model.collapse();
        x.moveTo(200, 1000);
        return !model.expanded();
    };
    for (const bool warped : {false, true}) {
        SCOPED_TRACE(warped ? "put there" : "moved there");
        // Still and far away: the program waits for the pointer to move.
        ASSERT_TRUE(waitUntil([&] { return notch.resting(); }, 3000));
        EXPECT_TRUE(restOnTheNotch(warped)) << "after the start";
        ASSERT_TRUE(closeWithEscape());
        ASSERT_TRUE(waitUntil([&] { return notch.resting(); }, 3000));
        EXPECT_TRUE(restOnTheNotch(warped)) << "after Escape";
        ASSERT_TRUE(closeWithEscape());
    }
}

// The open panel is built anew each time it opens. A tool picked far down
// the rail, after paging to it, used to be out of sight below the arrow when
// the pointer opened the panel again: the new rail stood at its top.
TEST_F(X11AppTest, APanelOpenedAgainShowsTheSelectedToolsButton) {
    x.moveTo(200, 1000);
    launch();
    NotchController& notch = *delegate->notch();
    NotchModel& model = *delegate->model();
    ASSERT_TRUE(waitUntil([&] { return x.viewable(Window(notch.panel().winId())); }));
    const auto openByHover = [&]() -> TabRail* {
        x.moveTo(960, 300);
        x.moveTo(960, 1);
        if (!waitUntil([&] { return model.expanded(); }, 3000))
            return nullptr;
        TabRail* shown = nullptr;
        waitUntil([&] {
            for (TabRail* r : notch.panel().findChildren<TabRail*>())
                if (r->isVisible() && !r->buttons().isEmpty())
                    shown = r;
            return shown != nullptr;
        });
        // Over the panel, which stays open under the pointer.
        x.moveTo(960, 300);
        return shown;
    };
    QPointer<TabRail> rail = openByHover();
    ASSERT_TRUE(rail);
    ASSERT_TRUE(rail->arrowShown(false)) << "the tools fit: nothing to page to";
    TabButton* displays = railButtonFor(*rail, NotchModel::Tab::displays);
    ASSERT_TRUE(displays);
    for (int page = 0; page < 10 && !railButtonInSight(*rail, displays); ++page) {
        RailArrow* down = rail->arrow(false);
        const QPoint pill = down->mapToGlobal(down->pillRect().center().toPoint());
        x.click(pill.x(), pill.y());
        waitUntil([&] { return !motionframes::running(rail->scrollMotion()); }, 3000);
        waitUntil([] { return false; }, 100);
    }
    ASSERT_TRUE(railButtonInSight(*rail, displays));
    const QPoint at = displays->mapToGlobal(displays->rect().center());
    x.click(at.x(), at.y());
    ASSERT_TRUE(waitUntil([&] { return model.tab() == NotchModel::Tab::displays; }));

    // Away it closes; back over the notch it opens on Displays.
    x.moveTo(200, 1000);
    ASSERT_TRUE(waitUntil([&] { return !model.expanded(); }, 3000));
    ASSERT_TRUE(waitUntil([&] { return rail.isNull(); }, 3000)) << "the panel's views were kept";
    rail = openByHover();
    ASSERT_TRUE(rail);
    EXPECT_EQ(model.tab(), NotchModel::Tab::displays);
    displays = railButtonFor(*rail, NotchModel::Tab::displays);
    ASSERT_TRUE(displays);
    EXPECT_TRUE(waitUntil([&] { return railButtonInSight(*rail, displays); }, 2000))
        << "the selected tool is out of sight; the rail stands at " << rail->scrollOffset();
}

// The same start on a desktop whose windows openbox manages.
class X11WmAppTest : public X11AppTest {
protected:
    void SetUp() override {
        if (!hasTestWindowManager())
            GTEST_SKIP() << "needs the openbox of tests/support/xvfb.sh --wm";
        X11AppTest::SetUp();
    }
};

TEST_F(X11WmAppTest, AClickBesideTheNotchReachesTheWindowBelowRightAfterStart) {
    const Window below = x.window(0, 0, 1920, 1080, 4242, "below", ButtonPressMask);
    ASSERT_TRUE(waitUntil([&] { return x.viewable(below); }));
    x.moveTo(200, 1000);
    launch();
    const Window panel = Window(delegate->notch()->panel().winId());
    ASSERT_TRUE(waitUntil([&] { return x.viewable(panel); }));
    waitUntil([] { return false; }, 300);
    ASSERT_GT(x.stackIndex(panel), x.stackIndex(below));

    // Top centre, under the collapsed notch, within the panel's area.
    x.click(960, 300);
    EXPECT_TRUE(x.receives(below, ButtonPress));
    EXPECT_FALSE(delegate->model()->expanded());
}

TEST_F(X11WmAppTest, APanelOpenedByAHotKeyStaysOpenUntilEscape) {
    // Another application has the keyboard; the pointer rests far away.
    const Window editor = x.window(100, 500, 800, 400, 4242, "editor");
    ASSERT_TRUE(waitUntil([&] { return x.viewable(editor); }));
    x.activate(editor);
    x.moveTo(200, 1000);
    launch();
    NotchModel& model = *delegate->model();
    ASSERT_TRUE(waitUntil([&] {
        const auto active = x.longs(x.root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && active.front() == editor;
    }));

    // Shift-Super-V: the clipboard's combination.
    x.type({XK_Shift_L, XK_Super_L, XK_v});
    ASSERT_TRUE(waitUntil([&] { return model.expanded(); }));
    EXPECT_EQ(model.tab(), NotchModel::Tab::clipboard);
    waitUntil([] { return false; }, 2000);
    ASSERT_TRUE(model.expanded()) << "closed although the pointer never came";

    x.type({XK_Escape});
    EXPECT_TRUE(waitUntil([&] { return !model.expanded(); }, 1000)) << "Escape did not reach the panel";
    // The keyboard goes back to the editor.
    EXPECT_TRUE(waitUntil([&] {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(x.display, &focused, &revert);
        return x.topLevel(focused) == x.topLevel(editor);
    }));
}

// The built program, started as `make run` starts it, with its data file in a
// temporary folder holding a task that it resumes, so a timer runs while it
// is up.
class RunTallyo : public ::testing::Test {
protected:
    void SetUp() override {
        binary = qEnvironmentVariable("TALLYO_BINARY");
        if (binary.isEmpty() || !hasTestDisplay())
            GTEST_SKIP() << "needs TALLYO_BINARY and the Xvfb of tests/support/xvfb.sh";
        ASSERT_TRUE(QDir().mkpath(dir.file("run")));
        QFile::setPermissions(dir.file("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        AppData data;
        const JorvTask task = JorvTask::make("Write the report", now.addDays(-1), now.addDays(-1));
        data.tasks = {task};
        data.settings.resumeLastTask = true;
        data.settings.lastTaskID = task.id;
        data.settings.onboarded = true;
        written = json::encodeDocument(toJson(data));
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(written);
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QString dataFile() const { return dir.file("jorv.json"); }

    void start(const QString& display = {}, const QList<std::pair<QString, QString>>& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dataFile());
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM"); // the program chooses xcb itself
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(channels);
        program.start(binary, {});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    // The program writes its data file once it has loaded it.
    bool startedUp() const {
        QFile f(dataFile());
        return f.open(QIODevice::ReadOnly) && f.readAll() != written;
    }

    // The saved task's one entry, which must be closed.
    void expectClosedEntryOfAtLeast(qint64 seconds) const {
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const AppData saved = fromJson<AppData>(json::decodeDocument(f.readAll()));
        ASSERT_EQ(saved.tasks.size(), 1);
        ASSERT_EQ(saved.tasks[0].entries.size(), 1);
        const TimeEntry& entry = saved.tasks[0].entries[0];
        ASSERT_TRUE(entry.end) << "the running entry was closed at quit";
        EXPECT_GE(entry.start.secsTo(*entry.end), seconds);
    }

    QString binary;
    TempDir dir;
    QByteArray written;
    QProcess program;
    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel; // of the program started
};

TEST_F(RunTallyo, StartsStaysUpAndQuitsCleanlyOnSigterm) {
    X11Client x;
    ASSERT_TRUE(x.display);
    start();
    const auto pid = static_cast<unsigned long>(program.processId());

    // Its panel appears on the screen.
    auto panelShown = [&] {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        bool found = false;
        if (XQueryTree(x.display, x.root, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                const auto pids = x.longs(children[i], "_NET_WM_PID", XA_CARDINAL);
                XWindowAttributes attributes;
                found = !pids.empty() && pids.front() == pid &&
                        XGetWindowAttributes(x.display, children[i], &attributes) &&
                        attributes.map_state == IsViewable && attributes.width == 1440;
            }
            if (children)
                XFree(children);
        }
        return found;
    };
    ASSERT_TRUE(waitUntil(panelShown, 20000));
    // It stays up.
    waitUntil([] { return false; }, 2500);
    ASSERT_EQ(program.state(), QProcess::Running);

    // A second start with the same data file hands over and leaves.
    QProcess second;
    second.setProcessEnvironment(program.processEnvironment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(binary, {dir.file("team.n2n")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_EQ(program.state(), QProcess::Running);

    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    expectClosedEntryOfAtLeast(2);
}

// A second login or `sudo -u` has another runtime folder and cannot reach the
// running copy's socket; it used to run beside it on the same data file and
// write its older state over the first one's.
TEST_F(RunTallyo, ACopyFromAnotherSessionOnTheSameDataFileRefusesToRun) {
    start();
    ASSERT_TRUE(waitUntil([&] { return startedUp(); }, 20000));
    ASSERT_TRUE(QDir().mkpath(dir.file("other-run")));
    QFile::setPermissions(dir.file("other-run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = program.processEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.file("other-run"));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const QByteArray err = second.readAllStandardError();
    EXPECT_TRUE(err.startsWith("tallyo: another copy of tallyo")) << err.constData();
    EXPECT_EQ(err.count('\n'), 1) << "one line, and no false one after it: " << err.constData();
    ASSERT_EQ(program.state(), QProcess::Running);
}

// A second start run by a file manager or a script with no X server at hand
// (DISPLAY unset, or naming a display that is gone) hands its file to the
// running copy over the socket, which needs no display.
TEST_F(RunTallyo, AStartWithoutADisplayStillHandsItsFileToTheRunningCopy) {
    start();
    ASSERT_TRUE(waitUntil([&] { return startedUp(); }, 20000));
    for (const QString& display : {QString(), QStringLiteral(":987")}) {
        SCOPED_TRACE(display.toStdString());
        QProcessEnvironment env = program.processEnvironment();
        env.remove("DISPLAY");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(binary, {dir.file("team.n2n")});
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(second.readAllStandardError(), QByteArray());
    }
    ASSERT_EQ(program.state(), QProcess::Running);
}

// Connections to the running copy's socket that send nothing used to hold
// the few places it reads at once for 10 s each, so the user's own command
// waited behind them.
TEST_F(RunTallyo, IdleConnectionsDoNotKeepAnActionWaiting) {
    start();
    ASSERT_TRUE(waitUntil([&] { return startedUp(); }, 20000));
    const SingleInstance probe(dataFile(), dir.file("run"));
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < SingleInstance::maxConnections; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(probe.socketPath());
        ASSERT_TRUE(socket->waitForConnected(2000));
        idle.push_back(std::move(socket));
    }
    // The running copy has taken them.
    waitUntil([] { return false; }, 300);
    QProcess action;
    action.setProcessEnvironment(program.processEnvironment());
    QElapsedTimer took;
    took.start();
    action.start(binary, {"--action", "toggle-timer"});
    ASSERT_TRUE(action.waitForFinished(20000));
    EXPECT_EQ(action.exitCode(), 0) << action.readAllStandardError().constData();
    EXPECT_LT(took.elapsed(), 1500) << "the action waited behind the idle connections";
    ASSERT_EQ(program.state(), QProcess::Running);
}

// The top-level window of process `pid` titled `title` that shows; 0 for none.
Window shownWindowOf(const X11Client& x, qint64 pid, const char* title) {
    for (const Window w : x.children(x.root)) {
        const auto pids = x.longs(w, "_NET_WM_PID", XA_CARDINAL);
        char* name = nullptr;
        const bool titled = XFetchName(x.display, w, &name) && name && std::strcmp(name, title) == 0;
        if (name)
            XFree(name);
        if (titled && !pids.empty() && pids.front() == static_cast<unsigned long>(pid) && x.viewable(w))
            return w;
    }
    return 0;
}

// Closes a message box of the program with Return, as its user would.
void closeMessageBox(const X11Client& x, Window box, const QProcess& program) {
    for (int attempt = 0; attempt < 5 && program.state() != QProcess::NotRunning; ++attempt) {
        XSetInputFocus(x.display, box, RevertToParent, CurrentTime);
        XSync(x.display, False);
        waitUntil([] { return false; }, 300);
        x.type({XK_Return});
        waitUntil([&] { return program.state() == QProcess::NotRunning; }, 2000);
    }
}

// The lock beside the data file planted as a link (or anything that is not
// a plain file) used to be reported, and the copy ran without it, so a copy
// of another session ran beside it. Started from the menu or at login
// nobody reads the line on stderr, so a window says it too, naming the
// folder and the reason, and the program ends once it is closed.
TEST_F(RunTallyo, ALockThatCannotBeTakenKeepsEveryCopyFromRunning) {
    X11Client x;
    ASSERT_TRUE(x.display);
    ASSERT_TRUE(QFile(dir.file("elsewhere")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dataFile() + ".lock"));
    ASSERT_TRUE(QDir().mkpath(dir.file("other-run")));
    QFile::setPermissions(dir.file("other-run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* runtime : {"run", "other-run"}) {
        SCOPED_TRACE(runtime);
        channels = QProcess::SeparateChannels;
        start({}, {{"XDG_RUNTIME_DIR", dir.file(runtime)}});
        Window box = 0;
        ASSERT_TRUE(waitUntil([&] {
            box = shownWindowOf(x, program.processId(), "tallyo cannot start");
            return box != 0 || program.state() == QProcess::NotRunning;
        }, 20000));
        ASSERT_NE(box, Window(0)) << "it ended without a word on screen";
        EXPECT_FALSE(startedUp()) << "the data file was touched while the window shows";
        EXPECT_EQ(program.state(), QProcess::Running) << "it ends only when the window is closed";
        closeMessageBox(x, box, program);
        ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(20000))
            << "it ran without the lock";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        const QByteArray err = program.readAllStandardError();
        const QByteArray line =
            "tallyo: cannot lock " + QFile::encodeName(dataFile()) + ".lock (it is a symbolic link)";
        EXPECT_TRUE(err.startsWith(line))
            << err.constData();
        EXPECT_EQ(err.count('\n'), 1) << err.constData();
    }
    EXPECT_FALSE(startedUp()) << "the data file was not touched";
}

// The platform is named to Qt by the program itself: one set in the session
// for other programs (QT_QPA_PLATFORM=wayland on sway) used to abort it,
// and the one it set for itself was inherited by every program it started.
TEST_F(RunTallyo, ThePlatformIsChosenWithoutTheEnvironmentThatLaunchedProgramsGet) {
    // An application of the capture bar's list that writes down what it got.
    const QString script = dir.file("envdump.sh");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nenv > \"$0.env.tmp\" && mv \"$0.env.tmp\" \"$0.env\"\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(dir.file("data/applications")));
    {
        QFile f(dir.file("data/applications/envdump.desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\nName=Envdump\nExec=" + QFile::encodeName(script) + "\n");
    }
    const struct {
        const char* name;
        QList<std::pair<QString, QString>> extra;
        std::optional<QString> inherited;
    } cases[] = {
        {"unset", {}, std::nullopt},
        {"wayland", {{"QT_QPA_PLATFORM", "wayland"}}, QStringLiteral("wayland")},
    };
    X11Client x;
    ASSERT_TRUE(x.display);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(script + ".env");
        QList<std::pair<QString, QString>> extra = c.extra;
        extra.append({"XDG_DATA_HOME", dir.file("data")});
        start({}, extra);
        ASSERT_TRUE(waitUntil([&] { return startedUp() || program.state() != QProcess::Running; }, 20000));
        ASSERT_EQ(program.state(), QProcess::Running) << "it did not start";
        // Open the bar, type the application's name and Return.
        bool launched = false;
        for (int attempt = 0; attempt < 4 && !launched; ++attempt) {
            QProcess action;
            action.setProcessEnvironment(program.processEnvironment());
            action.start(binary, {"--action", "quick-capture"});
            ASSERT_TRUE(action.waitForFinished(20000));
            waitUntil([] { return false; }, 1500);
            for (const KeySym key : {XK_e, XK_n, XK_v, XK_d, XK_u, XK_m, XK_p})
                x.type({key});
            waitUntil([] { return false; }, 500);
            x.type({XK_Return});
            launched = waitUntil([&] { return QFileInfo::exists(script + ".env"); }, 5000);
            if (!launched)
                x.type({XK_Escape});
        }
        ASSERT_TRUE(launched) << "the application was never started";
        QFile f(script + ".env");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        std::optional<QString> platform;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("QT_QPA_PLATFORM="))
                platform = QString::fromUtf8(line.mid(16));
        }
        EXPECT_EQ(platform, c.inherited);
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// A desktop's own shortcut runs `tallyo --action NAME`, which the running
// copy performs as if its hot key had been pressed.
TEST_F(RunTallyo, AnActionCommandReachesTheRunningCopy) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JORV_DATA", dataFile());
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.insert("XDG_RUNTIME_DIR", dir.file("run"));
    auto runAction = [&](const QStringList& arguments, QByteArray* err = nullptr) {
        QProcess command;
        command.setProcessEnvironment(env);
        command.start(binary, arguments);
        EXPECT_TRUE(command.waitForFinished(20000));
        if (err)
            *err = command.readAllStandardError();
        return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    };

    // No running copy yet: said so, and nothing is started.
    QByteArray err;
    EXPECT_EQ(runAction({"--action", "toggle-timer"}, &err), 1);
    EXPECT_TRUE(err.contains("not running")) << err.constData();
    EXPECT_EQ(QFile(dataFile()).size(), written.size()) << "the data file was not touched";

    start();
    ASSERT_TRUE(waitUntil([&] { return startedUp(); }, 20000));
    // An unknown name lists the names, and changes nothing.
    EXPECT_EQ(runAction({"--action", "toggle-everything"}, &err), 2);
    for (const char* name : {"toggle-timer", "quick-capture", "clipboard", "passwords", "keep-awake",
                             "record", "transcribe", "backdrop"})
        EXPECT_TRUE(err.contains(name)) << name << " in: " << err.constData();
    EXPECT_EQ(runAction({"--action"}, &err), 2);

    // The resumed timer stops, then starts again: two entries (each kept
    // entry lasts some seconds).
    waitUntil([] { return false; }, 2500);
    EXPECT_EQ(runAction({"--action", "toggle-timer"}), 0);
    EXPECT_EQ(runAction({"--action=toggle-timer"}), 0);
    waitUntil([] { return false; }, 2500);
    ASSERT_EQ(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    QFile f(dataFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const AppData saved = fromJson<AppData>(json::decodeDocument(f.readAll()));
    ASSERT_EQ(saved.tasks.size(), 1);
    ASSERT_EQ(saved.tasks[0].entries.size(), 2);
    EXPECT_TRUE(saved.tasks[0].entries[0].end);
}

TEST_F(RunTallyo, TheUnregisterArgumentRemovesTheLoginItemAndStartsNothing) {
    ASSERT_TRUE(QDir().mkpath(dir.file("config/autostart")));
    {
        QFile entry(dir.file("config/autostart/tallyo.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // Ours: only an entry the program wrote is removed.
        entry.write("[Desktop Entry]\nType=Application\nExec=tallyo\nX-tallyo-LoginItem=true\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JORV_DATA", dir.file("untouched/jorv.json"));
    env.insert("XDG_CONFIG_HOME", dir.file("config"));
    env.remove("DISPLAY"); // needs no display
    program.setProcessEnvironment(env);
    program.start(binary, {"a.n2n", "--unregister-login-item"});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(dir.file("config/autostart/tallyo.desktop")));
    // No migration, no store, no panel.
    EXPECT_FALSE(QFile::exists(dir.file("config/app.tallyo.mac.conf")));
    EXPECT_FALSE(QFile::exists(dir.file("config/tallyo/tallyo.conf")));
    EXPECT_FALSE(QFile::exists(dir.file("untouched")));
}

// The settings of an earlier version: moved over on the first start, or,
// when they cannot be read, kept where they are and told of once.
TEST_F(RunTallyo, EarlierSettingsAreMovedOnceOrKeptAndToldOnce) {
    auto runOnce = [this] {
        {
            QFile f(dataFile()); // as the fixture wrote it, so a start shows by rewriting it
            f.open(QIODevice::WriteOnly);
            f.write(written);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JORV_DATA", dataFile());
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.remove("QT_QPA_PLATFORM");
        QProcess copy;
        copy.setProcessEnvironment(env);
        copy.start(binary, {});
        EXPECT_TRUE(copy.waitForStarted(10000));
        EXPECT_TRUE(waitUntil([this] { return startedUp(); }, 30000));
        ::kill(pid_t(copy.processId()), SIGTERM);
        EXPECT_TRUE(copy.waitForFinished(20000));
        return QString::fromUtf8(copy.readAllStandardError());
    };
    const QString notice = QStringLiteral("was kept at ");

    // Readable: moved whole, the earlier file renamed, nothing to tell.
    ASSERT_TRUE(QDir().mkpath(dir.file("config")));
    dir.write("config/app.tallyo.mac.conf", "[General]\nn2nRelay=wss://relay.example/n2n\n");
    EXPECT_FALSE(runOnce().contains(notice));
    EXPECT_TRUE(QFile::exists(dir.file("config/app.tallyo.mac.conf.migrated")));
    EXPECT_TRUE(dir.read("config/tallyo/tallyo.conf").contains("n2nRelay=wss://relay.example/n2n"));

    // Unreadable (a folder in its place): kept, told once with its place.
    ASSERT_TRUE(QFile::remove(dir.file("config/tallyo/tallyo.conf")));
    ASSERT_TRUE(QDir().mkpath(dir.file("config/app.tallyo.mac.conf")));
    const QString first = runOnce();
    EXPECT_EQ(first.count(notice), 1) << first.toStdString();
    EXPECT_TRUE(first.contains(notice + dir.file("config/app.tallyo.mac.conf"))) << first.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("config/app.tallyo.mac.conf")).isDir());
    EXPECT_FALSE(runOnce().contains(notice));
    EXPECT_TRUE(QFileInfo(dir.file("config/app.tallyo.mac.conf")).isDir());
}

// At a logout the X server may end before the program is asked to quit.
TEST_F(RunTallyo, TheRunningTimeSurvivesTheDisplayGoingAway) {
    // A display of its own, since it is ended under the program.
    QProcess server;
    server.start("bash", {"-c", "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>\"$1\"", "xvfb",
                          dir.file("display")});
    ASSERT_TRUE(server.waitForStarted(5000));
    QByteArray number;
    ASSERT_TRUE(waitUntil([&] {
        QFile f(dir.file("display"));
        number = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        return !number.isEmpty();
    }));
    start(":" + QString::fromLatin1(number));
    ASSERT_TRUE(waitUntil([&] { return startedUp(); }, 20000));
    waitUntil([] { return false; }, 2500);
    ASSERT_EQ(program.state(), QProcess::Running);

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(10000));
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "left by exit(), not by a crash";
    expectClosedEntryOfAtLeast(2);
}

} // namespace
